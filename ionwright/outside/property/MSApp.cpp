/*
 * Gives the application its instrument clients, either supplied by the host or created and owned
 * here, and finds that application for the library.
 */
#include <ionwright/outside/property/InstCtlClient.h>
#include <ionwright/outside/property/InstMonClient.h>
#include <ionwright/outside/property/MSApp.h>

IMPLEMENT_DYNAMIC(CMSApp, CWinApp)

CMSApp::CMSApp(const char* appName) : CWinApp(appName) {}

CMSApp::~CMSApp() {
    // Owned clients are destroyed after this body, so pointers to them are cleared first.
    if (m_pInstCtlClient == ownedCtl_.get())
        m_pInstCtlClient = nullptr;
    if (m_pInstMonClient == ownedMon_.get())
        m_pInstMonClient = nullptr;
}

void CMSApp::CreateInstrumentClients() {
    // A client already set is kept; after a reset to null, this replaces and destroys the earlier
    // owned one.
    if (!m_pInstCtlClient) {
        ownedCtl_ = std::make_unique<CInstCtlClient>();
        m_pInstCtlClient = ownedCtl_.get();
    }
    if (!m_pInstMonClient) {
        ownedMon_ = std::make_unique<CInstMonClient>();
        m_pInstMonClient = ownedMon_.get();
    }
}

CMSApp* ionwright::currentMSApp() {
    CWinApp* app = AfxGetApp();
    return app && app->IsKindOf(RUNTIME_CLASS(CMSApp)) ? static_cast<CMSApp*>(app) : nullptr;
}
