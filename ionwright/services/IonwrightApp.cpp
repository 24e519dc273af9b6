#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/outside/ResourceModule.h>
#include <ionwright/services/IonwrightApp.h>

IMPLEMENT_DYNAMIC(CIonwrightApp, CWinApp)

namespace {
// Must stay defined above g_started: objects in one source file are initialised in order of
// definition, so InitInstance runs on a constructed object.
CIonwrightApp g_app;
// Construction is the framework's load step; start-up follows at once.
const BOOL g_started = g_app.InitInstance();
} // namespace

CIonwrightApp::CIonwrightApp() : CWinApp("ionwright", false) {}

CIonwrightApp::~CIonwrightApp() = default;

BOOL CIonwrightApp::InitInstance() {
    ionwright::startResourceModule();
    return TRUE;
}

void CIonwrightApp::InitialiseRegistryLocation(const char* productName) {
    initialiseRegistry(productName);
}

namespace ionwright {
CIonwrightApp& libraryApp() {
    return g_app;
}
} // namespace ionwright

extern "C" HRESULT DllGetClassObject(REFCLSID, REFIID, void** object) {
    ionwright::ResourceContextGuard guard;
    if (object)
        *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT DllCanUnloadNow() {
    ionwright::ResourceContextGuard guard;
    return AfxOleCanExitApp() ? S_OK : S_FALSE;
}

extern "C" HRESULT DllRegisterServer() {
    ionwright::ResourceContextGuard guard;
    return S_OK;
}
