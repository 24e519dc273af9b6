#pragma once
// The host application object that the tune interface relies on: the application's instrument
// control and monitor clients, the instrument name and the acquisition limits. A host derives
// its application from it; the library finds it through AfxGetApp() and uses it only when the
// host's application is a CMSApp (ionwright::currentMSApp).
#include <ionwright/platform/windows/framework/Window.h>

#include <memory>

class CInstCtlClient;
class CInstMonClient;
class CMCPConditioningDialog;

class CMSApp : public CWinApp {
    DECLARE_DYNAMIC(CMSApp)
public:
    explicit CMSApp(const char* appName = nullptr);
    ~CMSApp() override;

    virtual CInstCtlClient* GetInstCtlClient() const { return m_pInstCtlClient; }
    virtual CInstMonClient* GetInstMonClient() const { return m_pInstMonClient; }
    virtual CString GetInstrumentName() const { return m_strInstrumentName; }
    void SetInstCtlClient(CInstCtlClient* client) { m_pInstCtlClient = client; }
    void SetInstMonClient(CInstMonClient* client) { m_pInstMonClient = client; }
    void SetInstrumentName(const char* name) { m_strInstrumentName = name; }
    // Makes a control and a monitor client owned by the application (when it has none yet).
    void CreateInstrumentClients();

    // Acquisition limits for the acquisition start dialog: masses in daltons, scan times in
    // seconds. The maximum scan time is offered but the dialog does not use it.
    virtual double GetLowerMassLimit() { return 2.0; }
    virtual double GetUpperMassLimit() { return 2048.0; }
    virtual double GetMaximumScanTime() { return 1000.0; }
    virtual double GetMinimumScanTime() { return 0.001; }
    // Saves the settings of the MCP conditioning dialog; the base keeps nothing.
    virtual void SaveMCPConditioningSettings(CMCPConditioningDialog* /*dialog*/) {}

protected:
    CInstCtlClient* m_pInstCtlClient = nullptr;
    CInstMonClient* m_pInstMonClient = nullptr;
    CString m_strInstrumentName;

private:
    std::unique_ptr<CInstCtlClient> ownedCtl_;
    std::unique_ptr<CInstMonClient> ownedMon_;
};

namespace ionwright {
// The host's application object when it is a CMSApp, else null.
CMSApp* currentMSApp();
} // namespace ionwright
