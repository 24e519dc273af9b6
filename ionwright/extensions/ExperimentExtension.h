#pragma once
// The base of the typed add-on that an experiment may carry, and the factory that rebuilds it
// from the general section of a method file.
#include <ionwright/extensions/CommaString.h>
#include <ionwright/extensions/CountedPointer.h>

#include <string>

class CAcquisitionExperiment;

class CExperimentExtension : public CCountedClass {
public:
    CExperimentExtension() = default;
    ~CExperimentExtension() override = default;

    virtual std::string GetTypeID() const = 0;
    virtual void DoImport(CCommaString& data) = 0;
    virtual void DoExport(CCommaString& data) const = 0;

    void SetParentExperiment(CAcquisitionExperiment* experiment) { m_pParent = experiment; }
    CAcquisitionExperiment* GetParent() const { return m_pParent; }

    // The fields of the type; any failure is rethrown as std::runtime_error naming the type.
    std::string Export() const;
    void Import(const std::string& data);

    static const char* NullReferenceMessage() {
        return "CExperimentExtension - null experiment extension followed.";
    }

private:
    CAcquisitionExperiment* m_pParent = nullptr;
};

// A host replaces the registered factory
// (CAcquisitionExperiment::RegisterExperimentExtensionFactory) with a derived one whose
// GenerateExtension knows further types.
class CExperimentExtensionFactory {
public:
    CExperimentExtensionFactory() = default;
    CExperimentExtensionFactory(const CExperimentExtensionFactory&) = default;
    CExperimentExtensionFactory& operator=(const CExperimentExtensionFactory&) = default;
    virtual ~CExperimentExtensionFactory() = default;

    // The new extension with its data imported, or null for an unknown type.
    CountedPointer<CExperimentExtension> Create(const std::string& typeId, const std::string& data);

protected:
    virtual CountedPointer<CExperimentExtension> GenerateExtension(const std::string& typeId);
};
