/*
 * Gives function extensions their identifiers, their common text fields and a lookup across the
 * process. Constructing one draws a number from a counter and enters the object in a locked map;
 * destroying it takes the entry out. Import may change the identifier but not the map key, so
 * FindFunctionExtension goes by the number drawn at construction.
 */
#include <ionwright/extensions/FunctionExtension.h>

#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>

namespace {

// Live function extensions by the identifier they took at construction. The counts of the
// extensions change atomically, so the last holder may let go on any thread; the map is locked.
struct Registry {
    std::mutex lock;
    std::map<uint32_t, CFunctionExtension*> byId;
    Registry() { gone = false; }
    ~Registry() { gone = true; }
    // Extensions that outlive the registry at unload must not touch it.
    static inline bool gone = false;
};

// The map is built on first use, so an extension constructed during static initialisation of
// another source file finds it ready.
Registry& registry() {
    static Registry r;
    return r;
}

std::atomic<uint32_t> g_lastFunctionID{0};

} // namespace

unsigned long GetUniqueFunctionID() {
    // fetch_add returns the old value, so the first call gives 1. After 4294967295 the 32-bit sum
    // wraps to 0.
    return g_lastFunctionID.fetch_add(1) + 1;
}

CFunctionExtension* FindFunctionExtension(unsigned long id) {
    // Where unsigned long has 64 bits, the cast below would turn 4294967297 into 1 and find
    // another object, so larger values are refused first.
    if (id <= std::numeric_limits<uint32_t>::max() && !Registry::gone) {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        auto it = r.byId.find(uint32_t(id));
        if (it != r.byId.end())
            return it->second;
    }
    throw 0;
}

// Members are initialised in declaration order, so m_nFunctionID must stay declared before
// m_nRegistryKey, which copies it.
CFunctionExtension::CFunctionExtension()
    : m_nFunctionID(uint32_t(GetUniqueFunctionID())), m_nRegistryKey(m_nFunctionID) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.byId[m_nRegistryKey] = this;
}

CFunctionExtension::~CFunctionExtension() {
    if (Registry::gone)
        return;
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.byId.find(m_nRegistryKey);
    // Finding the key is not enough: the entry must also point to this object, or a later
    // extension would lose its registration.
    if (it != r.byId.end() && it->second == this) {
        r.byId.erase(it);
        return;
    }
    // A later extension took over our key (the counter wrapped); we are in the map nowhere else.
    for (it = r.byId.begin(); it != r.byId.end(); ++it) {
        if (it->second == this) {
            r.byId.erase(it);
            return;
        }
    }
}

bool CFunctionExtension::ApplyCalibration(const std::string&) {
    return true;
}

bool CFunctionExtension::ApplyCalibration(RawCalibInfo*) {
    return true;
}

void CFunctionExtension::SetParentFunction(CAcquisitionFunction* f, int index) {
    if (index < 0 || index >= kMaxParentFunctions)
        return;
    m_pParentFunctions[index] = f;
    ++m_nNumParentFunctions;
}

CAcquisitionFunction* CFunctionExtension::GetIndexedParent(int index) const {
    return index >= 0 && index < kMaxParentFunctions ? m_pParentFunctions[index] : nullptr;
}

std::string CFunctionExtension::Export() const {
    try {
        CCommaString out;
        out << static_cast<unsigned long>(m_nFunctionID) << m_nDiscardScanCount
            << m_nScansToCombine;
        DoExport(out);
        return out.Exported();
    } catch (...) {
        throw std::runtime_error("Failed to export data for function extension type " +
                                 GetTypeID());
    }
}

void CFunctionExtension::Import(const std::string& data) {
    try {
        CCommaString in(data);
        unsigned long id = 0;
        in >> id;
        m_nFunctionID = uint32_t(id);
        in >> m_nDiscardScanCount >> m_nScansToCombine;
        // The type's own fields come from what the three reads above left over. If this throws,
        // the common fields keep their newly read values.
        DoImport(in);
    } catch (...) {
        throw std::runtime_error("Failed to import data for function extension type " +
                                 GetTypeID());
    }
}

CountedPointer<CFunctionExtension> CFunctionExtensionFactory::Create(const std::string& typeId,
                                                                     const std::string& data) {
    CountedPointer<CFunctionExtension> extension = GenerateExtension(typeId);
    if (extension)
        extension->Import(data);
    return extension;
}
