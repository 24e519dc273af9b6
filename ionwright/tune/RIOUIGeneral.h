/*
 * Lets a host react to a property with a plain function instead of its own subclass. The two
 * classes differ in their base, status or readback, and share the same callback contract.
 */
#pragma once
// Bindings that call a function of the host with the watched status or readback.
#include <ionwright/outside/property/Update.h>

// The handle is the watched property; the callback looks up its value itself.
typedef void (*RIOUIGeneralCallback)(void* user, RIOPropertyTag* handle);

class CRIOUIGeneralStatus : public CInstMonStatusUpdate {
    DECLARE_DYNAMIC(CRIOUIGeneralStatus)
public:
    CRIOUIGeneralStatus(CInstMonClient* client, CWnd* parent, RIOPropertyTag* status);
    int Create(RIOUIGeneralCallback callback, void* user);
    void DoUpdate() override;

protected:
    RIOUIGeneralCallback m_pCallback = nullptr;
    // Passed back unchanged and never freed here, so the host must keep it valid.
    void* m_pUser = nullptr;
};

class CRIOUIGeneralReadback : public CInstMonReadbackUpdate {
    DECLARE_DYNAMIC(CRIOUIGeneralReadback)
public:
    CRIOUIGeneralReadback(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback);
    int Create(RIOUIGeneralCallback callback, void* user);
    void DoUpdate() override;

protected:
    RIOUIGeneralCallback m_pCallback = nullptr;
    void* m_pUser = nullptr;
};
