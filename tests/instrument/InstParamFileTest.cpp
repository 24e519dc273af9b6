/*
 * Checks how the instrument parameter file class names sections, reads and writes files, and
 * formats report lines, partly through a small derived host. The mode tests turn ion mode,
 * polarity and a second-set flag into a parameter mode number, from there into section delimiters,
 * and back again. These mappings depend on process-wide state, namely two static source options
 * and a value in shared memory, so their fixture resets all three around each test. The readback
 * tests likewise load a process-wide property directory and empty it afterwards.
 */
#include "InstFilesTestUtil.h"

#include <ionwright/definitions/MSDefinitions.h>
#include <ionwright/instrument/InstParamFile.h>
#include <ionwright/outside/ResourceModule.h>
#include <ionwright/outside/Trace.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>
#include <ionwright/platform/MessageBox.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Reaches the protected parts, and counts the defaults that a derived class applies.
class HostParamFile : public CInstParamFile {
public:
    using CInstParamFile::CInstParamFile;
    using CInstParamFile::GetParamModeDelimiters;
    // Only counts, so a test can see whether a read got as far as applying defaults: a successful
    // read adds one, a failed open adds none.
    void SetDefaults() override { ++defaults; }
    int defaults = 0;
};

// Sets the current multiple ion mode in the acquisition interface share for one test.
void setShareMultipleIonMode(int32_t mode) {
    // The share takes raw bytes, so the mode has to stay a 32-bit integer. A failed assertion
    // leaves only this helper; the calling test carries on with the old mode.
    ASSERT_EQ(CAcquisitionInterfaceShare::SetDataArea(63, &mode, int(sizeof mode)), 1);
}

// Holds the three inputs that change the mode mapping at neutral values. A NanoFlow option or
// share value left behind would change what ion mode 0 maps to in the next test.
class ParamModes : public ::testing::Test {
protected:
    void SetUp() override {
        setShareMultipleIonMode(0);
        CInstParamFile::SetNanoFlowMode(false);
        CInstParamFile::SetQuilletMode(false);
    }
    // The same reset runs again because the options and the share outlive the fixture object.
    void TearDown() override { SetUp(); }
};

TEST_F(ParamModes, SectionDelimitersOfEveryMode) {
    // The index is the mode number: 0 is ES+, 5 is LDI-, 16 is ICP+ without a negative partner, 27
    // and 28 are NanoFlow. A nullptr marks a mode that has no section.
    const char* sections[31] = {
        "ES+",   "ES-",   "APCI+", "APCI-",     "LDI+",      "LDI-",  "EI+",   "EI-",
        "CI+",   "CI-",   "FI+",   "FI-",       "FAB+",      "FAB-",  "FD+",   "FD-",
        "ICP+",  "APPI+", "APPI-", nullptr,     nullptr,     nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, "NanoFlow+", "NanoFlow-", nullptr, nullptr};
    HostParamFile f;
    // Modes 31 to 61 are the second set, and none of them has delimiters.
    for (int m = 0; m <= 61; ++m) {
        // The marker text proves that a mode without a section leaves both outputs untouched
        // instead of clearing them.
        CString start = "unchanged", end = "unchanged";
        f.GetParamModeDelimiters(ParameterModes(m), start, end);
        const char* s = m < 31 ? sections[m] : nullptr;
        if (s) {
            EXPECT_EQ(start, std::string(s) + "Settings") << m;
            EXPECT_EQ(end, std::string("EndOf") + s + "Settings") << m;
        } else {
            EXPECT_EQ(start, "unchanged") << m;
            EXPECT_EQ(end, "unchanged") << m;
        }
    }
}

TEST_F(ParamModes, IonModeAndPolarityChooseTheMode) {
    struct Case {
        int ionMode, positive, negative;
    };
    // Each row gives an ion mode and its expected mode for positive and for negative. The order is
    // not regular: ion mode 4 gives 10 and 11, but 5 gives 8 and 9. Ion mode 8 gives 16 for both
    // polarities, and 7, 13 and -4 fall back to 0.
    const Case cases[] = {{0, 0, 1},    {1, 2, 3},    {2, 4, 5},    {3, 6, 7},   {4, 10, 11},
                          {5, 8, 9},    {6, 12, 13},  {7, 0, 0},    {8, 16, 16}, {9, 14, 15},
                          {10, 17, 18}, {11, 21, 22}, {12, 27, 28}, {13, 0, 0},  {-4, 0, 0}};
    for (const Case& c : cases) {
        for (int second : {0, 1}) {
            // The second set lies 31 above the first, so ion mode 1 with positive polarity is 2 in
            // the first set and 33 in the second.
            int offset = second ? 31 : 0;
            // Passes multiple ion mode 0 explicitly, so the value in the share plays no part here.
            auto mode = [&](int polarity) {
                return int(CInstParamFile::ConvertIonModeAndPolarityToParamMode(
                    InstrumentIonMode(c.ionMode), polarity, second, MultipleIonMode(0)));
            };
            EXPECT_EQ(mode(1), c.positive + offset) << c.ionMode;
            EXPECT_EQ(mode(0), c.negative + offset) << c.ionMode;
            EXPECT_EQ(mode(2), c.negative + offset) << "only 1 is positive";
            EXPECT_EQ(mode(-1), c.negative + offset);
        }
    }
    // Any second-set flag other than 1 is the first set.
    EXPECT_EQ(CInstParamFile::ConvertIonModeAndPolarityToParamMode(InstrumentIonMode(1), 1, 2,
                                                                   MultipleIonMode(0)),
              2);
}

TEST_F(ParamModes, SourceOptionsChangeWhatElectrosprayMapsTo) {
    HostParamFile f;
    CInstParamFile::SetNanoFlowMode(true);
    EXPECT_TRUE(CInstParamFile::GetNanoFlowMode());
    // Multiple ion mode -1 asks for the current one from the share, which the fixture has set to
    // 0.
    EXPECT_EQ(CInstParamFile::ConvertIonModeAndPolarityToParamMode(InstrumentIonMode(0), 1, 0,
                                                                   MultipleIonMode(-1)),
              27);
    EXPECT_EQ(f.GetParamModeAsString(InstrumentIonMode(0), 1, 0), "NanoFlow+Settings");
    EXPECT_EQ(f.GetParamModeAsString(InstrumentIonMode(0), 0, 0), "NanoFlow-Settings");
    // NanoFlow is still on at this point, so the results below also show that the Quillet option
    // takes precedence over it.
    CInstParamFile::SetQuilletMode(true);
    EXPECT_TRUE(CInstParamFile::GetQuilletMode());
    EXPECT_EQ(CInstParamFile::ConvertIonModeAndPolarityToParamMode(InstrumentIonMode(0), 0, 1,
                                                                   MultipleIonMode(-1)),
              30 + 31);
    // The Quillet mode has no section name, so the string is empty although the conversion itself
    // succeeds.
    EXPECT_EQ(f.GetParamModeAsString(InstrumentIonMode(0), 1, 0), "");
    // Other ion modes ignore the source options.
    EXPECT_EQ(f.GetParamModeAsString(InstrumentIonMode(8), 0, 0), "ICP+Settings");
}

TEST_F(ParamModes, TheShareDecidesWhenAskedForTheCurrentMultipleIonMode) {
    HostParamFile f;
    EXPECT_EQ(f.GetParamModeAsString(InstrumentIonMode(1), 1, 0), "APCI+Settings");
    setShareMultipleIonMode(1);
    // With 1 in the share the ion mode no longer matters: 0, 3 and 10 all give 25 for positive and
    // 26 for negative, plus 31 for the second set.
    for (int ion : {0, 3, 10}) {
        EXPECT_EQ(CInstParamFile::ConvertIonModeAndPolarityToParamMode(InstrumentIonMode(ion), 1, 0,
                                                                       MultipleIonMode(-1)),
                  25);
        EXPECT_EQ(CInstParamFile::ConvertIonModeAndPolarityToParamMode(InstrumentIonMode(ion), 0, 1,
                                                                       MultipleIonMode(-1)),
                  26 + 31);
    }
    // The same call returned APCI+Settings before the share changed. It now lands on a mode
    // without a section.
    EXPECT_EQ(f.GetParamModeAsString(InstrumentIonMode(1), 1, 0), "");
    setShareMultipleIonMode(2);
    // Share value 2 selects the pair 23 and 24, and negative polarity in the first set gives 24.
    EXPECT_EQ(CInstParamFile::ConvertIonModeAndPolarityToParamMode(InstrumentIonMode(0), 0, 0,
                                                                   MultipleIonMode(-1)),
              24);
    // A mode given by the caller wins over the share.
    EXPECT_EQ(CInstParamFile::ConvertIonModeAndPolarityToParamMode(InstrumentIonMode(3), 1, 0,
                                                                   MultipleIonMode(0)),
              6);
    EXPECT_EQ(CInstParamFile::ConvertIonModeAndPolarityToParamMode(InstrumentIonMode(3), 1, 0,
                                                                   MultipleIonMode(1)),
              25);
}

TEST_F(ParamModes, ModesConvertBack) {
    // The way back is not a full inverse. Mode 16 comes from ion mode 8 but returns 0, and 21, 22,
    // 27 and 28 return 0 as well, while 23 and 24 return 1.
    const int ionModes[31] = {0, 0,  1,  1, 2, 2, 3, 3, 5, 5, 4, 4, 6, 6, 9, 9,
                              0, 10, 10, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0};
    const bool negative[31] = {false, true,  false, true,  false, true,  false, true,
                               false, true,  false, true,  false, true,  false, true,
                               false, false, true,  false, false, false, false, false,
                               true,  false, true,  false, true,  false, false};
    for (int m = 0; m <= 61; ++m) {
        ParameterModes mode = ParameterModes(m);
        // Nothing above 28 is decoded, so those modes report ion mode 0 and positive polarity, the
        // whole second set included.
        int ion = m <= 28 ? ionModes[m] : 0;
        EXPECT_EQ(int(CInstParamFile::ConvertToIonMode(mode)), ion) << m;
        bool positive = !(m <= 28 && negative[m]);
        EXPECT_EQ(CInstParamFile::IsPositive(mode), positive) << m;
        EXPECT_EQ(int(CInstParamFile::ConvertToPolarity(mode)), positive ? 1 : 0) << m;
        // Matches the forward direction, where share value 2 leads to 23 or 24 and share value 1
        // to 25 or 26.
        int multiple = (m == 23 || m == 24) ? 2 : (m == 25 || m == 26) ? 1 : 0;
        EXPECT_EQ(int(CInstParamFile::ConvertToMultipleIonMode(mode)), multiple) << m;
    }
    // The second set of APcI+ keeps its polarity but not its ion mode.
    EXPECT_TRUE(CInstParamFile::IsPositive(ParameterModes(33)));
    // 33 is 2 + 31. Positive is the answer for every mode above 28, so a negative mode of the
    // second set reads back as positive too.
    EXPECT_EQ(int(CInstParamFile::ConvertToIonMode(ParameterModes(33))), 0);
    EXPECT_TRUE(CInstParamFile::IsPositive(ParameterModes(-5)));

    HostParamFile f;
    for (int r : {-1, 0, 1, 2, 3, 4, 1000})
        EXPECT_EQ(int(f.GetPolarityRelation(r)), r >= 1 && r <= 3 ? r : 0) << r;
}

TEST(InstParamFile, StartsOnTheDefaultFileUnmodified) {
    CInstParamFile f;
    EXPECT_EQ(f.fileName(), CMSDefinitions::GetDefaultInstParamFilepath());
    EXPECT_EQ(f.IsModified(), 0);
    f.SetModified(1);
    EXPECT_EQ(f.IsModified(), 1);
    EXPECT_EQ(f.GetAnalyserParamStrings(ParameterModes(0), ',', 0), nullptr);
    // This overload takes the mode by value and returns 0 in the base class, so the file need not
    // exist. The next test uses the overload that takes a pointer.
    EXPECT_EQ(f.ReadParameters(CString("whatever"), ParameterModes(0)), 0);
}

TEST(InstParamFile, ReadParametersAppliesTheDefaultsAndKeepsTheName) {
    std::string dir = iwtest::scratch().dir().string();
    iwtest::writeFile(dir + "/tune.ipr",
                      iwtest::crlf("ES+Settings\nCapillary,3.0\nEndOfES+Settings\n"));
    HostParamFile f;
    int defaultsAtStart = f.defaults; // the constructor applies only the base defaults
    // A virtual call made while the base class is being constructed runs the base version, so the
    // override cannot have counted yet.
    EXPECT_EQ(defaultsAtStart, 0);
    ParameterModes mode = ParameterModes(5);
    ASSERT_EQ(f.ReadParameters(CString(dir + "/tune.ipr"), &mode), 1);
    EXPECT_EQ(f.defaults, 1);
    EXPECT_EQ(f.fileName(), CString(dir + "/tune.ipr"));
    // Mode 5 is LDI-, which the file does not contain. The read still succeeds and leaves the
    // caller's mode alone.
    EXPECT_EQ(int(mode), 5);
    EXPECT_FALSE(f.IsOpen());

    // An empty name reads the current file again.
    ASSERT_EQ(f.ReadParameters(CString(), &mode), 1);
    EXPECT_EQ(f.defaults, 2);

    ionwright::MessageBoxRecorder boxes;
    EXPECT_EQ(f.ReadParameters(CString(dir + "/absent.ipr"), &mode), 0);
    // A failed read applies no defaults and does not take over the new name, so the object still
    // refers to the last file it read.
    EXPECT_EQ(f.defaults, 2);
    EXPECT_EQ(f.fileName(), CString(dir + "/tune.ipr"));
}

TEST(InstParamFile, WriteParametersLeavesAnEmptyFile) {
    std::string dir = iwtest::scratch().dir().string();
    // Starts with content, so that an empty file afterwards proves the write truncated it.
    iwtest::writeFile(dir + "/old.ipr", "ES+Settings\nEndOfES+Settings\n");
    CInstParamFile f;
    ASSERT_EQ(f.WriteParameters(CString(dir + "/old.ipr")), 1);
    EXPECT_EQ(iwtest::readFile(dir + "/old.ipr"), "");
    EXPECT_EQ(f.fileName(), CString(dir + "/old.ipr"));
    // An empty name means the current file, which the first write has set.
    ASSERT_EQ(f.WriteParameters(CString()), 1);
    EXPECT_TRUE(std::filesystem::exists(dir + "/old.ipr"));

    ionwright::MessageBoxRecorder boxes;
    EXPECT_EQ(f.WriteParameters(CString(dir + "/no/folder/x.ipr")), 0);
    EXPECT_EQ(f.fileName(), CString(dir + "/old.ipr"));
}

class ReportLines : public ::testing::Test {
protected:
    // Expected lines are built from the loaded resource text, so a reworded label does not break
    // the tests.
    std::string label(UINT id) { return ionwright::loadStringResource(id); }
    CInstParamFile f;
    char text[8] = "units";
};

TEST_F(ReportLines, EveryFormOfMakeParamString) {
    const UINT id = 24010;
    const std::string l = label(id);
    // A missing resource would give an empty label on both sides of the comparisons and go
    // unnoticed.
    ASSERT_FALSE(l.empty());
    // The trailing unsigned number is the count of decimals and applies to both values. Its type
    // matters, since it helps to select the overload.
    EXPECT_EQ(f.MakeParamString(id, ':', 30.0, ' ', 35.0, 1u), l + ":30.0 35.0");
    EXPECT_EQ(f.MakeParamString(id, ':', 2.5, ' ', text, 2u), l + ":2.50 units");
    char format[] = "%.3e";
    // A format string in place of the decimals is applied to each value separately.
    EXPECT_EQ(f.MakeParamString(id, '=', 1500.0, '/', 0.25, format), l + "=1.500e+03/2.500e-01");
    EXPECT_EQ(f.MakeParamString(id, '\t', 3.14159, 3u), l + "\t3.142");
    EXPECT_EQ(f.MakeParamString(id, '-', "on"), l + "-on");
    // The number before the character is a repeat count: four dots and then 7 without decimals. A
    // count of 0 leaves the character out.
    EXPECT_EQ(f.MakeParamString(id, 4u, '.', 7.0, 0u), l + "....7");
    EXPECT_EQ(f.MakeParamString(id, 0u, '.', "off"), l + "off");
    EXPECT_EQ(f.MakeParamString(CString("Cone"), ':', 1.0, ',', 2.0, "%.1f"), "Cone:1.0,2.0");
    EXPECT_EQ(f.MakeParamString(CString("Cone"), ':', 12.345, 1u), "Cone:12.3");
}

TEST_F(ReportLines, AFormatThatDoesNotTakeOneDoubleIsNotTrusted) {
    // A rejected format gives way to plain number text. Passing it on would be undefined
    // behaviour, because printf would read an argument of another type or one that is absent.
    EXPECT_EQ(f.MakeParamString(CString("L"), ':', 1.5, ' ', 2.5, "%s"), "L:1.5 2.5");
    EXPECT_EQ(f.MakeParamString(CString("L"), ':', 1.5, ' ', 2.5, "%f %f"), "L:1.5 2.5");
    // "%Lf" takes a long double, which the value is not.
    EXPECT_EQ(f.MakeParamString(CString("L"), ':', 1.5, ' ', 2.5, "%Lf"), "L:1.5 2.5");
    // In printf the l has no effect on f, so this still takes one double and prints the default
    // six decimals.
    EXPECT_EQ(f.MakeParamString(CString("L"), ':', 1.5, ' ', 2.5, "%lf"), "L:1.500000 2.500000");
    // The doubled percent sign is literal text, not a second conversion. Width 5 pads 1.50 with
    // one space.
    EXPECT_EQ(f.MakeParamString(CString("L"), ':', 1.5, ' ', 2.5, "[%5.2f%%]"),
              "L:[ 1.50%] [ 2.50%]");
}

class Readbacks : public ::testing::Test {
protected:
    void SetUp() override {
        ionwright::InstrumentDefinition def;
        def.name = "InstParamReadbacks";
        ionwright::PropertyDefinition rb;
        rb.symbol = "CAPILLARY_READBACK";
        rb.kind = ionwright::PropertyKind::Readback;
        rb.instanceId = 101;
        rb.maximum = 10;
        rb.value = 2.75;
        def.properties.push_back(rb);
        std::string error;
        ASSERT_TRUE(ionwright::PropertyDirectory::instance().load(def, error, true)) << error;
    }
    void TearDown() override {
        // The directory is a singleton that outlives the test, so both its shared part and its
        // local content have to go.
        ionwright::PropertyDirectory::instance().removeShared();
        ionwright::PropertyDirectory::instance().clear();
    }
};

TEST_F(Readbacks, TheLastTransferOfAKnownSymbol) {
    CInstParamFile f;
    // Starts at a value the property does not have, so 2.75 can only come from the call.
    double v = -1;
    EXPECT_TRUE(f.GetCurrentReadbackValue("CAPILLARY_READBACK", v));
    EXPECT_DOUBLE_EQ(v, 2.75);
}

TEST_F(Readbacks, AnUnknownSymbolGivesZeroAndATraceLine) {
    std::vector<std::string> trace;
    // The sink holds a reference to the local vector, so it has to be replaced before this test
    // returns.
    ionwright::setTraceSink([&](const std::string& line) { trace.push_back(line); });
    CInstParamFile f;
    double v = -1;
    ionwright::setGlobalTraceLevel(1);
    EXPECT_FALSE(f.GetCurrentReadbackValue("NO_SUCH", v));
    // A failed lookup overwrites the caller's -1 with zero instead of leaving it.
    EXPECT_EQ(v, 0.0);
    EXPECT_TRUE(trace.empty());
    // The line is written at trace level 2 but not at level 1, which is why two identical calls
    // give one line in total.
    ionwright::setGlobalTraceLevel(2);
    EXPECT_FALSE(f.GetCurrentReadbackValue("NO_SUCH", v));
    ionwright::setGlobalTraceLevel(0);
    ionwright::setTraceSink({});
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_NE(trace[0].find("CInstParamFile::GetCurrentReadbackValue - NULL property handle for "
                            "symbol NO_SUCH"),
              std::string::npos);
}

} // namespace
