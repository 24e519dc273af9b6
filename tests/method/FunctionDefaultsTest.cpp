// The user's defaults: what the defaults dialog stores, and what a sparse section reads.
// One test, because the defaults store is shared by every test of this binary.
#include "MethodTestSupport.h"

#include <ionwright/method/AcquisitionFunction.h>
#include <ionwright/method/AcquisitionFunctionSetupDialog.h>
#include <ionwright/paramfile/ParameterFile.h>
#include <ionwright/services/MethodEditorClient.h>

#include <gtest/gtest.h>

using method_test::ExposedFunction;

namespace {

// Both helpers below use this one section name, so the checks and the restore reach the same
// entries.
const char* const kKey = "CAcquisitionFunction";

// Opens a fresh client for each lookup, so the text comes from the store and not from the function
// under test. A key that was not stored gives "absent", which none of the checks below expects.
CString stored(const char* value) {
    CMethodEditorClient store(-1, 0);
    return store.GetProfileString(kKey, value, "absent");
}

// Writes the ten entries back as text, with three decimals for the masses and times. It has to run
// before h is built, because h is expected to show 100.000 and 1000000 again.
void restoreHardDefaults() {
    CMethodEditorClient store(-1, 0);
    store.SetProfileString(kKey, "m_flStartMass", "100.000");
    store.SetProfileString(kKey, "m_flEndMass", "1500.000");
    store.SetProfileString(kKey, "m_flStartTime", "0.000");
    store.SetProfileString(kKey, "m_flEndTime", "60.000");
    store.SetProfileString(kKey, "m_flScanTime", "0.500");
    store.SetProfileString(kKey, "m_flInterScanTime", "0.100");
    store.SetProfileString(kKey, "m_szIonMode", "ES+");
    store.SetProfileString(kKey, "m_szDataFormat", "Continuum");
    store.SetProfileString(kKey, "m_nScansToSum", "1000000");
    store.SetProfileString(kKey, "m_nRepeats", "1");
}

// The presenter is static and outlasts the test, so the destructor clears it on any way out,
// including the early return of a failed ASSERT.
struct PresenterGuard {
    ~PresenterGuard() { CAcquisitionFunctionSetupDialog::SetPresenter(nullptr); }
};

TEST(FunctionDefaults, SetupStoresTheDefaultsThatSparseSectionsRead) {
    PresenterGuard guard;
    ExposedFunction f(nullptr, true);
    f.SetEndMass(900.0);
    f.setScansToSum(12);

    // Cancel and any other end change nothing.
    bool shown = false;
    CAcquisitionFunctionSetupDialog::SetPresenter([&](CAcquisitionFunctionSetupDialog& d) {
        shown = true;
        EXPECT_DOUBLE_EQ(d.m_flEndMass, 900.0);
        EXPECT_EQ(d.m_strIonMode, "ES+");
        EXPECT_EQ(d.m_strDataFormat, "Continuum");
        d.m_flEndMass = 1.0;
        return IDCANCEL;
    });
    // Cancel gives 0, and the 1.0 written into the dialog is dropped.
    EXPECT_EQ(f.Setup(nullptr), 0);
    EXPECT_TRUE(shown);
    CAcquisitionFunctionSetupDialog::SetPresenter([](CAcquisitionFunctionSetupDialog& d) {
        d.m_flEndMass = 1.0;
        return IDABORT;
    });
    // A result of 1 does not mean that the edits were taken: IDABORT gives 1 as well, yet the end
    // mass stays 900.
    EXPECT_EQ(f.Setup(nullptr), 1);
    EXPECT_DOUBLE_EQ(f.GetEndMass(), 900.0);
    // Without a presenter there is no one to answer: the dialog ends as cancelled.
    CAcquisitionFunctionSetupDialog::SetPresenter(nullptr);
    EXPECT_EQ(f.Setup(nullptr), 0);

    CAcquisitionFunctionSetupDialog::SetPresenter([](CAcquisitionFunctionSetupDialog& d) {
        d.m_flStartMass = 150.0;
        // Four decimals on purpose: the function keeps 0.1234 exactly, while the stored text is
        // cut to "0.123", which is what g reads later.
        d.m_flScanTime = 0.1234;
        d.m_flInterScanTime = 0.02;
        d.m_strDataFormat = "Centroid";
        return IDOK;
    });
    ASSERT_EQ(f.Setup(nullptr), 1);
    EXPECT_DOUBLE_EQ(f.GetScanTime(), 0.1234);
    EXPECT_DOUBLE_EQ(f.GetStartMass(), 150.0);
    EXPECT_EQ(f.dataFormat(), DataFormat(1));
    EXPECT_EQ(stored("m_flScanTime"), "0.123");
    EXPECT_EQ(stored("m_flStartMass"), "150.000");
    // The presenter left the end mass and the scans to sum alone, so 900.000 and 12 show that OK
    // stores the function's own values too, not just the edited ones.
    EXPECT_EQ(stored("m_flEndMass"), "900.000");
    EXPECT_EQ(stored("m_flInterScanTime"), "0.020");
    EXPECT_EQ(stored("m_szIonMode"), "ES+");
    EXPECT_EQ(stored("m_szDataFormat"), "Centroid");
    EXPECT_EQ(stored("m_nScansToSum"), "12");

    // A section holding only its type takes every other value from those defaults.
    std::string path = iwtest::scratch().path("sparse.exp");
    iwtest::writeFile(path, "FUNCTION 1\nFunction Type,Scan Type 3\n");
    CString name(path);
    CParameterFile in(true);
    ExposedFunction g(&in, true);
    EXPECT_EQ(g.Read(name, 1, false), 1);
    EXPECT_EQ(g.GetFunctionType(), FunctionType(3));
    EXPECT_DOUBLE_EQ(g.GetStartMass(), 150.0);
    EXPECT_DOUBLE_EQ(g.GetEndMass(), 900.0);
    EXPECT_DOUBLE_EQ(g.GetScanTime(), 0.123);
    EXPECT_DOUBLE_EQ(g.interScanDelay(), 0.02);
    EXPECT_EQ(g.dataFormat(), DataFormat(1));
    EXPECT_EQ(g.scansToSum(), 12u);
    // The single stored text "ES+" supplies both the ion mode and the positive polarity.
    EXPECT_EQ(g.GetIonMode(), ION_MODE_ES);
    EXPECT_EQ(g.GetPolarity(), POLARITY_POSITIVE);

    restoreHardDefaults();
    ExposedFunction h(nullptr, false);
    EXPECT_DOUBLE_EQ(h.GetStartMass(), 100.0);
    EXPECT_EQ(h.scansToSum(), 1000000u);
}

} // namespace
