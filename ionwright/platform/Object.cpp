/*
 * Answers kind-of questions by walking chains of class descriptors, and keeps a locked map from
 * class names to descriptors for creation by name. Registrars fill the map, FromName reads it, and
 * CreateObject calls the factory of the descriptor found.
 */
#include <ionwright/platform/Object.h>

#include <map>
#include <mutex>
#include <string>

namespace {
struct ClassTable {
    std::mutex mutex;
    std::map<std::string, const CRuntimeClass*> byName;
};
ClassTable& classTable() {
    // Built on first use, so registrars that run during static initialisation of other source
    // files find a constructed table.
    static ClassTable table;
    return table;
}
} // namespace

const CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* rc) const {
    return GetRuntimeClass()->IsDerivedFrom(rc);
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    // Descriptors are compared by address, starting with this one, so a class counts as derived
    // from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base) return TRUE;
    return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* className) {
    auto& t = classTable();
    std::lock_guard lock(t.mutex);
    auto it = t.byName.find(className ? className : "");
    return it == t.byName.end() ? nullptr : it->second;
}

CObject* CRuntimeClass::CreateObject(const char* className) {
    const CRuntimeClass* rc = FromName(className);
    return rc ? rc->CreateObject() : nullptr;
}

ionwright::detail::RuntimeClassRegistrar::RuntimeClassRegistrar(const CRuntimeClass* rc) {
    auto& t = classTable();
    std::lock_guard lock(t.mutex);
    t.byName[rc->m_lpszClassName] = rc;
}
