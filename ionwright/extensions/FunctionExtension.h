#pragma once
// The base of the typed add-ons that a function may carry, the factory that rebuilds them from
// a method file, and the process-wide registry that finds a live one by its identifier.
#include <ionwright/extensions/CommaString.h>
#include <ionwright/extensions/CountedPointer.h>

#include <cstdint>
#include <string>

class CAcquisitionFunction;
// A structure of the host's calibration code; the library only passes it through.
struct RawCalibInfo;
class CFunctionExtension;

// The next function identifier: 1, 2, 3 ... in one process.
unsigned long GetUniqueFunctionID();
// The live extension registered under id; throws the integer 0 when there is none.
CFunctionExtension* FindFunctionExtension(unsigned long id);

class CFunctionExtension : public CCountedClass {
public:
    // One extension may be shared by this many functions.
    static constexpr int kMaxParentFunctions = 32;

    // Takes the next identifier and registers the object under it.
    CFunctionExtension();
    ~CFunctionExtension() override;

    virtual std::string GetTypeID() const = 0;
    // Read and write the fields of the type, after the three fields every extension has.
    virtual void DoImport(CCommaString& data) = 0;
    virtual void DoExport(CCommaString& data) const = 0;
    // Hooks for the host's calibration; the base changes nothing and succeeds.
    virtual bool ApplyCalibration(const std::string& calibration);
    virtual bool ApplyCalibration(RawCalibInfo* calibration);

    unsigned long GetFunctionID() const { return m_nFunctionID; }
    void SetDiscardScanCount(unsigned int n) { m_nDiscardScanCount = n; }
    void SetScansToCombine(unsigned int n) { m_nScansToCombine = n; }
    // Our own: what the two setters stored.
    unsigned int GetDiscardScanCount() const { return m_nDiscardScanCount; }
    unsigned int GetScansToCombine() const { return m_nScansToCombine; }

    // Stores f as parent number index and counts one more parent. An index outside
    // 0..kMaxParentFunctions-1 is ignored: nothing is stored and nothing counted.
    void SetParentFunction(CAcquisitionFunction* f, int index);
    CAcquisitionFunction* GetParent() const { return m_pParentFunctions[0]; }
    // Null for an index outside the parent table.
    CAcquisitionFunction* GetIndexedParent(int index) const;
    unsigned int GetNumParentFunctions() const { return m_nNumParentFunctions; }

    // The identifier, discard scan count and scans to combine, then the fields of the type.
    // Any failure is rethrown as std::runtime_error naming the type.
    std::string Export() const;
    void Import(const std::string& data);

    // The error of a null CountedPointer to a function extension.
    static const char* NullReferenceMessage() {
        return "CFunctionExtension::GetFunctionID called on null function extension.  "
               "Did you forget to add your extension to the function?";
    }

protected:
    // For types whose own fields carry the identifier again.
    void SetFunctionID(unsigned long id) { m_nFunctionID = uint32_t(id); }

private:
    uint32_t m_nFunctionID;
    uint32_t m_nDiscardScanCount = 0;
    uint32_t m_nScansToCombine = 0;
    CAcquisitionFunction* m_pParentFunctions[kMaxParentFunctions] = {};
    uint32_t m_nNumParentFunctions = 0;
    // The key the object was registered under (the identifier may change by Import).
    uint32_t m_nRegistryKey;
};

// Rebuilds a function extension from its type identifier and data. A host replaces the
// registered factory (CAcquisitionFunction::RegisterFunctionExtensionFactory) with a derived
// one whose GenerateExtension knows further types.
class CFunctionExtensionFactory {
public:
    CFunctionExtensionFactory() = default;
    CFunctionExtensionFactory(const CFunctionExtensionFactory&) = default;
    CFunctionExtensionFactory& operator=(const CFunctionExtensionFactory&) = default;
    virtual ~CFunctionExtensionFactory() = default;

    // The new extension with its data imported, or null for an unknown type. Import errors
    // propagate.
    CountedPointer<CFunctionExtension> Create(const std::string& typeId, const std::string& data);

protected:
    // A new default extension of the type, or null.
    virtual CountedPointer<CFunctionExtension> GenerateExtension(const std::string& typeId);
};
