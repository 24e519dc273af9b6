/*
 * Checks the library's start-up: its application object is separate from the process's own, its
 * component entry points offer no class and follow the lock count, and the installed version
 * selects the settings key.
 */
#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/services/IonwrightApp.h>

#include "common/RegistrySandbox.h"

#include <gtest/gtest.h>

namespace {

TEST(LibraryStartUp, TheLibraryHasItsOwnApplicationObject) {
    CIonwrightApp& app = ionwright::libraryApp();
    EXPECT_TRUE(app.IsKindOf(RUNTIME_CLASS(CWinApp)));
    EXPECT_NE(AfxGetApp(), static_cast<CWinApp*>(&app));
    EXPECT_TRUE(app.InitInstance());
}

TEST(LibraryStartUp, ComponentEntryPoints) {
    const CLSID anyClass{0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    const IID anyInterface{0x00000001, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    // Starts as a non-null pointer, so the null check below proves that the failed call cleared
    // it.
    void* object = &object;
    EXPECT_EQ(DllGetClassObject(anyClass, anyInterface, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(DllRegisterServer(), S_OK);

    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    AfxOleLockApp();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    AfxOleUnlockApp();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    AfxOleUnlockApp(); // one too many leaves the count at zero
    // Had the extra unlock taken the count to -1, this lock would only bring it back to 0 and the
    // answer would be S_OK.
    AfxOleLockApp();
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    AfxOleUnlockApp();
}

using RegistryLocation = iwtest::RegistrySandbox;

TEST_F(RegistryLocation, ChoosesTheApplicationDataKey) {
    iwtest::writeString(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Tuner", "LAST_VERSION_INSTALLED",
                        "V2.0");
    // The version stored above becomes the last part of the key.
    CIonwrightApp::InitialiseRegistryLocation("Tuner");
    EXPECT_STREQ(userSettingsKey(), "Software\\Dravix\\Tuner\\V2.0");
}

} // namespace
