/*
 * Checks the printed method report of an acquisition experiment: the general page, the page of a
 * single function, and the builder that makes one labelled line. Tests create a
 * CBasicAcquisitionExperiment, call Init, change settings and then compare whole pages, so a line
 * added, dropped or moved in the report breaks them. The helpers turn the report's line array into
 * strings and blank the date, which differs from run to run. Paging is driven by a counter that
 * the caller holds and GetPrintContents moves on, so those calls depend on their order.
 */
#include <ionwright/extensions/TimedEventsExtension.h>
#include <ionwright/method/AcquisitionExperiment.h>
#include <ionwright/method/BasicAcquisitionExperiment.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

class OtherExtension : public CExperimentExtension {
public:
    std::string GetTypeID() const override { return "OTHER_EXTENSION"; }
    void DoImport(CCommaString&) override {}
    void DoExport(CCommaString&) const override {}
};

// A null array and an empty one both come back as an empty vector, so a caller that must tell them
// apart has to test the pointer itself, as the paging test does.
std::vector<std::string> page(CArray<CString, CString>* lines) {
    std::vector<std::string> out;
    if (lines)
        for (const auto& l : *lines)
            out.push_back(l.str());
    return out;
}

// Experiment page lines with the date line's value blanked (it is the time of the last save).
std::vector<std::string> experimentPage(CAcquisitionExperiment& e) {
    auto lines = page(e.GetExperimentParamStrings('\t'));
    // With start position 0, rfind can match only at the very beginning, so this is a prefix test;
    // a first line of another kind is left alone and shows up in the comparison.
    if (!lines.empty() && lines[0].rfind("Date\t", 0) == 0)
        lines[0] = "Date\t";
    return lines;
}

// The experiment keeps this very object, so settings changed through the returned pointer after
// AddFunction still reach the report: the paging test sets the start mass that way and finds it in
// the title.
CAcquisitionFunction* function(CAcquisitionExperiment& e, double start, double end) {
    auto* f = new CAcquisitionFunction(e.GetParamFile(), true);
    f->SetFunctionType(FunctionType(1));
    f->SetStartTime(start);
    f->SetEndTime(end);
    e.AddFunction(f, 1);
    return f;
}

} // namespace

TEST(MethodReport, APlainExperimentPrintsSixLines) {
    CBasicAcquisitionExperiment e;
    e.Init();
    e.SetSampleText(2, "Plasma extract");
    EXPECT_THAT(experimentPage(e),
                ElementsAre("Date\t", "Description\tPlasma extract", "Version\t1.0",
                            "Run Time\t60.0", "Divert Valve\t0", "Number of Functions\t0"));
    EXPECT_EQ(e.GetPrintTitle(), "MS Method Report");
}

TEST(MethodReport, OptionalLinesAppearWhenTheirSettingsAreOn) {
    CBasicAcquisitionExperiment e;
    e.Init();
    e.SetAnalogChannel(3, "UV 254 nm", 1);
    e.SetSecondFile("second.raw", 1);
    e.SetNegCalibrationEnabled(1);
    e.SetNegCalibrationFilename("neg.cal");
    // These four entries show which delays print: (0.0, 2.5) and (1.25, 0.0) appear because one of
    // their times is above zero, while (0.0, 0.0) and (-1.0, -0.5) are left out. The printed
    // number is the index plus one, so index 3 becomes "A 4" and "B 4".
    e.SetSolventDelay(0, 0.0, 2.5);
    e.SetSolventDelayTemp(0, 120.0);
    e.SetSolventDelay(1, 0.0, 0.0);
    e.SetSolventDelay(2, -1.0, -0.5);
    e.SetSolventDelay(3, 1.25, 0.0);
    function(e, 0, 10);
    EXPECT_THAT(experimentPage(e),
                ElementsAre("Date\t", "Description\t", "Version\t1.0", "Run Time\t60.0",
                            "Analog Channel 3\tUV 254 nm", "Second File\tsecond.raw",
                            "Negative Calibration\tneg.cal", "Solvent Delay A 1\t0.0",
                            "Solvent Delay B 1\t2.5", "Solvent Delay Temperature 1\t120.0",
                            "Solvent Delay A 4\t1.2", "Solvent Delay B 4\t0.0",
                            "Solvent Delay Temperature 4\t0.0", "Divert Valve\t0",
                            "Number of Functions\t1"));
}

TEST(MethodReport, TimedEventsReplaceTheDivertValveLine) {
    CBasicAcquisitionExperiment e;
    e.Init();
    auto* timed = new CTimedEventsExtension;
    // The states are indexed 0 to 3, yet the report labels index 0 "Stop flow" and the rest
    // "Switch 2" to "Switch 4".
    timed->setSwState(0, "Open");
    timed->setSwState(1, "A");
    timed->setSwState(2, "B");
    timed->setSwState(3, "C");
    timed->setInfusion("On");
    timed->setFlowState("LC");
    // The flow rate is printed without decimals, so 10.4 appears as 10.
    timed->setFlowRate(10.4);
    timed->setReservoir("R1");
    timed->setRefill("Auto");
    timed->setAPIProbeDelayTemp(350.0);
    timed->setEventsEnabled(true);
    timed->getEvents().push_back({1.5, "Divert valve", "To waste"});
    e.SetExperimentExtension(CountedPointer<CExperimentExtension>(timed));
    // The unit signs are single bytes, 181 for micro and 176 for degree as in Latin-1, not UTF-8
    // sequences. Building them from numbers keeps the expected text independent of this source's
    // encoding.
    const std::string micro(1, char(181)), degree(1, char(176));
    EXPECT_THAT(experimentPage(e),
                ElementsAre("Date\t", "Description\t", "Version\t1.0", "Run Time\t60.0", "\n",
                            "Timed Events", "Stop flow \tOpen", "Switch 2\tA", "Switch 3\tB",
                            "Switch 4\tC", "Infusion\tOn", "Flow state\tLC",
                            "Flow rate\t10 " + micro + "l/min", "Reservoir\tR1", "Refill\tAuto",
                            "API Probe Delay Temp\t350 " + degree + "C", "\n",
                            "Timed Events On\tYes", "Event 1\t1.50 min Divert valve To waste", "\n",
                            "Number of Functions\t0"));

    // An extension of another type adds no lines, but the Divert Valve line stays away as well; it
    // is expected only in the tests that set no extension.
    e.SetExperimentExtension(CountedPointer<CExperimentExtension>(new OtherExtension));
    auto lines = experimentPage(e);
    EXPECT_THAT(lines, ElementsAre("Date\t", "Description\t", "Version\t1.0", "Run Time\t60.0",
                                   "Number of Functions\t0"));
}

TEST(MethodReport, PagesRunFromTheExperimentThroughEachFunctionAndBackToZero) {
    CBasicAcquisitionExperiment e;
    e.Init();
    function(e, 0, 60)->SetStartMass(100);
    function(e, 2, 5);
    // The counter names the wanted page and receives the next one: 0 gives the experiment page and
    // becomes 1, 1 gives function 1 and becomes 2, and 2 gives function 2 and returns to 0 because
    // no page follows. Starting at 3 or -2, outside the two functions, gives null and also resets
    // it to 0.
    long p = 0;
    // Filled beforehand so that the check below proves the experiment page clears the title.
    CString title = "x";
    auto* lines = e.GetPrintContents(&p, &title);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(p, 1);
    EXPECT_TRUE(title.IsEmpty());
    lines = e.GetPrintContents(&p, &title);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(p, 2);
    // The test sets just the start mass and the times; the end mass of 1500 and the positive
    // polarity in the title are defaults.
    std::string type = CAcquisitionFunction::ConvertTypeToString(FunctionType(1)).str();
    EXPECT_EQ(title.str(),
              "Function 1 : " + type + ", Time 0.00 to 60.00, Mass 100.00 to 1500.00 ES+");
    EXPECT_EQ(lines->GetSize(), 11);
    lines = e.GetPrintContents(&p, &title);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(title.Left(13), "Function 2 : ");
    p = 3;
    EXPECT_EQ(e.GetPrintContents(&p, &title), nullptr);
    EXPECT_EQ(p, 0);
    p = -2;
    EXPECT_EQ(e.GetPrintContents(&p, &title), nullptr);
    EXPECT_EQ(p, 0);
}

TEST(MethodReport, FunctionPageAndParamStrings) {
    CBasicAcquisitionExperiment e;
    e.Init();
    CAcquisitionFunction* f = function(e, 1.25, 7.5);
    f->SetStartMass(50.0);
    f->SetEndMass(800.04);
    f->SetScanTime(0.25);
    auto lines = page(f->GetFunctionParamStrings(':'));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0],
              "Function Type:" + CAcquisitionFunction::ConvertTypeToString(FunctionType(1)).str());
    EXPECT_EQ(lines[1],
              "Data Format:" + CAcquisitionFunction::ConvertTypeToString(DataFormat(0)).str());
    EXPECT_EQ(lines[2],
              "Ion Mode:" + CAcquisitionFunction::ConvertTypeToString(InstrumentIonMode(0)).str());
    EXPECT_EQ(lines[3], "Polarity:" + CAcquisitionFunction::ConvertTypeToString(Polarity(1)).str());
    EXPECT_EQ(lines[4], "Start Mass:50.0");
    EXPECT_EQ(lines[5], "End Mass:800.0");
    // Values are printed with one decimal, and an exact half goes to the even digit: 1.25 gives
    // 1.2 and 0.25 gives 0.2.
    EXPECT_EQ(lines[6], "Start Time:1.2");
    EXPECT_EQ(lines[7], "End Time:7.5");
    EXPECT_EQ(lines[8], "Scan Time:0.2");
    // Neither this value nor the next is set above, so both checks pin defaults.
    EXPECT_EQ(lines[9], "Inter-Scan Delay:0.1");
    EXPECT_EQ(lines[10], "Scans to Sum:1000000");
}

namespace {
// Opens the protected line builders of the base function.
class LineFunction : public CAcquisitionFunction {
public:
    using CAcquisitionFunction::MakeParamString;
};
} // namespace

TEST(MethodReport, MakeParamStringForms) {
    LineFunction f;
    const CString label = "Cone";
    // Argument types and order pick the overload, so the suffix u matters: 3u after the value
    // means three decimals, while a signed 3 between separator and value means three separators.
    // An unsigned count may also stand before the separator, as in 2u, '\t', 4.0, which gives two
    // tabs.
    EXPECT_EQ(f.MakeParamString(label, '\t', CString("30 V")).str(), "Cone\t30 V");
    EXPECT_EQ(f.MakeParamString(label, '\t', 2.25).str(), "Cone\t2.2");
    EXPECT_EQ(f.MakeParamString(label, '\t', 2.25, 3u).str(), "Cone\t2.250");
    EXPECT_EQ(f.MakeParamString(label, '\t', 3, 1.0).str(), "Cone\t\t\t1.0");
    EXPECT_EQ(f.MakeParamString(label, '\t', 2, CString("x")).str(), "Cone\t\tx");
    EXPECT_EQ(f.MakeParamString(label, 2u, '\t', 4.0).str(), "Cone\t\t4.0");
    EXPECT_EQ(f.MakeParamString(label, 2u, '\t', 4.0, 0u).str(), "Cone\t\t4");
    // A number in place of the label is looked up as a text resource, here the one reading "Start
    // Mass".
    EXPECT_EQ(f.MakeParamString(23108u, '=', 7.0).str(), "Start Mass=7.0");
    EXPECT_EQ(f.MakeParamString(23108u, '=', 7.0, 2u).str(), "Start Mass=7.00");
    EXPECT_EQ(f.MakeParamString(23108u, '=', 2, 7.0).str(), "Start Mass==7.0");
    // A count of zero drops the separator, so label and value touch.
    EXPECT_EQ(f.MakeParamString(23108u, '=', 0, CString("v")).str(), "Start Massv");
    EXPECT_EQ(f.MakeParamString(23108u, 1u, '=', 7.0).str(), "Start Mass=7.0");
    EXPECT_EQ(f.MakeParamString(23108u, 3u, '=', 7.0, 1u).str(), "Start Mass===7.0");
    EXPECT_EQ(f.MakeParamString(23108u, '=', CString("v")).str(), "Start Mass=v");
}

TEST(MethodReport, DescribeIsStoredAndUsesTheVirtualTimes) {
    class Shifted : public CAcquisitionFunction {
    public:
        // Just the getter is replaced and the stored start time is untouched, so the 3.00 in the
        // description can come only through the virtual call.
        double GetStartTime() override { return 3.0; }
    };
    Shifted f;
    f.SetFunctionType(FunctionType(1));
    f.SetEndMass(1500.0);
    f.SetStartMass(100.0);
    f.SetPolarity(Polarity(0));
    std::string type = CAcquisitionFunction::ConvertTypeToString(FunctionType(1)).str();
    EXPECT_EQ(f.Describe().str(), type + ", Time 3.00 to 60.00, Mass 100.00 to 1500.00 ES-");
}
