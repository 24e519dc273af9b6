/*
 * Gives classes a static descriptor linked to the base class's descriptor, so type tests and
 * creation by name need no C++ RTTI. A DECLARE macro goes inside the class and the matching
 * IMPLEMENT macro into one source file; the dynamic-creation pair adds a factory and a static
 * registrar that enters the class in the name table.
 */
#pragma once
// CObject and run-time class information: class names, IsKindOf and dynamic creation.
#include <ionwright/platform/Win32Types.h>

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    // Null for a class without dynamic creation; CreateObject then returns null.
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    // Finds a class registered for dynamic creation by its name.
    static const CRuntimeClass* FromName(const char* className);
    static CObject* CreateObject(const char* className);
};

namespace ionwright::detail {
struct RuntimeClassRegistrar {
    explicit RuntimeClassRegistrar(const CRuntimeClass* rc);
};
} // namespace ionwright::detail

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* rc) const;
    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// Pastes the names together, so RUNTIME_CLASS(CObject) becomes (&CObject::classCObject); the
// argument must be a plain class name without a namespace.
#define RUNTIME_CLASS(name) (&name::class##name)

// Leaves the access level at public for whatever follows it in the class.
#define DECLARE_DYNAMIC(name)                                                                      \
public:                                                                                            \
    static const CRuntimeClass class##name;                                                        \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(name)                                                                    \
    DECLARE_DYNAMIC(name)                                                                          \
    static CObject* CreateObject();

#define IW_IMPLEMENT_RUNTIMECLASS(name, base, create)                                              \
    const CRuntimeClass name::class##name = {#name, int(sizeof(name)), create, RUNTIME_CLASS(base)}; \
    const CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }

#define IMPLEMENT_DYNAMIC(name, base) IW_IMPLEMENT_RUNTIMECLASS(name, base, nullptr)

// Needs a default constructor, since the factory does a plain new; whoever calls the factory owns
// the object.
#define IMPLEMENT_DYNCREATE(name, base)                                                            \
    CObject* name::CreateObject() { return new name; }                                             \
    IW_IMPLEMENT_RUNTIMECLASS(name, base, name::CreateObject)                                      \
    static const ionwright::detail::RuntimeClassRegistrar iw_register_##name(RUNTIME_CLASS(name));
