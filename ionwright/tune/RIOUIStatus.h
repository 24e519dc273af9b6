#pragma once
// Bindings of statuses: a status box, a status-bar pane, the vacuum status dialog items, a
// lamp and a bit register lit by the status value.
#include <ionwright/outside/property/Update.h>
#include <ionwright/tune/RIOUIBinding.h>

#include <string>

class CBitRegisterCtrl;
class CEditCtl;
class CLampCtl;
class CStatusBar;

class CRIOUIStatus : public CInstMonStatusUpdate {
    DECLARE_DYNAMIC(CRIOUIStatus)
public:
    CRIOUIStatus(CInstMonClient* client, CWnd* parent, RIOPropertyTag* status);
    int Create(CEditCtl* edit);
    void DoUpdate() override;
    CEditCtl* GetEdit() const { return m_pEdit; }

protected:
    CEditCtl* m_pEdit = nullptr;
};

class CRIOUIStatusBar : public CInstMonStatusUpdate {
    DECLARE_DYNAMIC(CRIOUIStatusBar)
public:
    CRIOUIStatusBar(CInstMonClient* client, CWnd* parent, RIOPropertyTag* status);
    int Create(CStatusBar* bar, int pane);
    void DoUpdate() override;

protected:
    CStatusBar* m_pBar = nullptr;
    int m_nPane = 0;
};

// A status whose message is "text,lamp state,unused,check state": the text goes to a text
// item, the lamp state to a lamp item and the check state to a check button.
class CRIOUIVacuumStatus : public CInstMonStatusUpdate {
    DECLARE_DYNAMIC(CRIOUIVacuumStatus)
public:
    CRIOUIVacuumStatus(CInstMonClient* client, CWnd* parent, RIOPropertyTag* status);
    virtual int Create(HWND dialog, UINT checkId, UINT textId, UINT lampId);
    void DoUpdate() override;

protected:
    HWND m_hDialog = nullptr;
    UINT m_nCheckId = 0;
    UINT m_nTextId = 0;
    UINT m_nLampId = 0;
};

class CRIOUILampStatus : public CInstMonStatusUpdate {
    DECLARE_DYNAMIC(CRIOUILampStatus)
public:
    CRIOUILampStatus(CInstMonClient* client, CWnd* parent, RIOPropertyTag* status);
    int Create(CLampCtl* lamp);
    void DoUpdate() override;

protected:
    CLampCtl* m_pLamp = nullptr;
};

class CRIOUIBitRegisterStatus : public CInstMonStatusUpdate {
    DECLARE_DYNAMIC(CRIOUIBitRegisterStatus)
public:
    CRIOUIBitRegisterStatus(CInstMonClient* client, CWnd* parent, RIOPropertyTag* status);
    int Create(CBitRegisterCtrl* reg);
    void DoUpdate() override;

protected:
    CBitRegisterCtrl* m_pRegister = nullptr;
};

namespace ionwright {
// A status message split as the vacuum status reads it: the text before the first comma and
// up to three integers after it (count says how many were read).
struct StatusMessageParts {
    std::string text;
    int values[3] = {0, 0, 0};
    int count = 0;
};
StatusMessageParts splitStatusMessage(const char* message);
} // namespace ionwright
