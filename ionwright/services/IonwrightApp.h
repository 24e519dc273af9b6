#pragma once
// The library's own application object, made when the library loads; it is not the host's
// (AfxGetApp does not return it). Its InitInstance runs at load.
#include <ionwright/platform/Com.h>
#include <ionwright/platform/windows/framework/Window.h>

class CIonwrightApp : public CWinApp {
    DECLARE_DYNAMIC(CIonwrightApp)
public:
    CIonwrightApp();
    ~CIonwrightApp() override;
    // Starts the resource module; the library registers no class factories and hosts no
    // controls that need preparing.
    BOOL InitInstance() override;
    // Chooses the product whose application-data settings the process uses.
    static void InitialiseRegistryLocation(const char* productName);
};

namespace ionwright {
// The one instance, alive while the library is loaded.
CIonwrightApp& libraryApp();
} // namespace ionwright

// The component entry points. The library has no creatable classes, so no class is available.
extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object);
// S_OK when no component object or lock is live, else S_FALSE.
extern "C" HRESULT DllCanUnloadNow();
extern "C" HRESULT DllRegisterServer();
