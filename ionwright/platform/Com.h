#pragma once
// The little of the component model that the library's entry points name: class and interface
// identifiers, and the module's count of live objects and locks.
#include <ionwright/platform/Win32Types.h>

#include <cstring>

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
typedef GUID CLSID;
typedef GUID IID;
typedef const GUID& REFGUID;
typedef const CLSID& REFCLSID;
typedef const IID& REFIID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator==(REFGUID a, REFGUID b) {
    return IsEqualGUID(a, b);
}
inline bool operator!=(REFGUID a, REFGUID b) {
    return !IsEqualGUID(a, b);
}

// Every live component object and every lock a client holds on the module counts once.
void AfxOleLockApp();
void AfxOleUnlockApp();
// True when nothing counts: the module may be unloaded.
BOOL AfxOleCanExitApp();
