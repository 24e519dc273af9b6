// Whole methods: the general section, the function sections and both extension kinds, written
// and read back; hand-written files; failed reads and failed writes.
#include "MethodTestSupport.h"

#include <ionwright/extensions/AutotuneExtension.h>
#include <ionwright/extensions/MRMDaughterSearchExtension.h>
#include <ionwright/extensions/ParameterList.h>
#include <ionwright/extensions/TimedEventsExtension.h>
#include <ionwright/method/BasicAcquisitionExperiment.h>
#include <ionwright/outside/Trace.h>
#include <ionwright/paramfile/ParameterFile.h>
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/registry/Registry.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// gtest builds a new fixture for each test, so no two share a folder. dir is initialised from
// scratch_, which therefore has to stay declared first.
class ExperimentFile : public ::testing::Test {
protected:
    iwtest::Scratch scratch_;
    std::string dir = scratch_.dir();
};

// Derives the settings from the type, so functions that get mixed up in the file are noticed. Type
// 2 gets masses 102 to 1002, a scan time of 0.4, negative polarity and ES. The experiment holds
// the function afterwards; the pointer is returned for further settings.
CAcquisitionFunction* addFunction(CAcquisitionExperiment& e, int type, double start, double end,
                                  int channels) {
    CAcquisitionFunction* f = e.CreateFunction(FunctionType(type));
    f->SetStartTime(start);
    f->SetEndTime(end);
    f->SetStartMass(100.0 + type);
    f->SetEndMass(1000.0 + type);
    f->SetScanTime(0.2 + 0.1 * type);
    f->SetPolarity(type % 2 ? POLARITY_POSITIVE : POLARITY_NEGATIVE);
    f->SetIonMode(type == 3 ? ION_MODE_APPI : ION_MODE_ES);
    // The number of channels is set before the loop below writes to them by index.
    f->SetNumChannels(unsigned(channels));
    for (int c = 0; c < channels; ++c) {
        // Channels differ from each other as well: channel 1 gets mass 160.75, daughter mass
        // 76.125, dwell time 0.04 and flag 1.
        f->SetSirMass(c, 150.25 + 10.5 * c);
        f->SetMRMDaughterMass(c, 75.125 + c);
        f->GetSirStruct()[c].m_flDwellTime = 0.02 * (c + 1);
        f->GetSirStruct()[c].m_bChannelFlag = uint8_t(c % 2);
    }
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with a
    // return type does not allow.
    EXPECT_GT(e.InsertFunction(f), 0);
    return f;
}

// Fills the general section, the optional text, both extension kinds and three functions. A failed
// Init ends this helper but not the test that called it.
void buildMethod(CBasicAcquisitionExperiment& e) {
    ASSERT_EQ(e.Init(), 1);
    e.SetExperimentName("Round trip");
    e.SetVersion("2.5");
    e.SetRunTime(42.5);
    // Analog channels count from 1. Setting the first and the last of the eight shows a loop that
    // stops short or starts late.
    e.SetAnalogChannel(1, "UV 254 nm", 1);
    e.SetAnalogChannel(8, "Pressure", 0);
    e.SetMUXAnalogOffset(3, 1.25);
    e.SetSecondFile("second.raw", 1);
    e.SetNegCalibrationFilename("neg.cal");
    e.SetNegCalibrationEnabled(1);
    // This index counts from 0, while the file counts from 1: the values appear there as Solvent
    // Delay A2 and its companions.
    e.SetSolventDelay(1, 1.5, 2.5);
    e.SetSolventDelayTemp(1, 35.0);
    e.SetDivertValveControl(1);
    e.SetReferenceRepeatFrequency(10.0);
    e.SetReferenceConeVoltage(40.0);
    e.SetReferenceScanTime(0.75);
    e.SetReferenceCentroidAverage(3);
    e.SetReferenceSetMass(556.2771);
    e.SetReferenceCollisionEnergy(6.0);
    e.SetPositivePolarity(0);
    e.SetWMode(1);
    e.SetDREMode(1);
    e.SetOptionalText("Prepared by the night shift");

    // The raw pointer is used to fill the extension; the counted pointer made below takes over
    // ownership.
    auto* events = new CTimedEventsExtension;
    events->setFlowRate(12.5);
    events->setSwState(2, "Position B");
    // The comma in the name is deliberate. Commas also separate the values of an entry, so the
    // name has to be protected when written and restored when read.
    events->getEvents().push_back({1.5, "Valve, main", "Waste"});
    events->getEvents().push_back({3.0, "Valve, main", "Source"});
    e.SetExperimentExtension(CountedPointer<CExperimentExtension>(events));

    // Start times 0, 2 and 5 rise with the type, so the functions are numbered 1, 2, 3 as
    // inserted. GetFunction(3) further down relies on that.
    addFunction(e, 1, 0.0, 10.0, 0);
    CAcquisitionFunction* sir = addFunction(e, 2, 2.0, 8.0, 4);
    addFunction(e, 3, 5.0, 20.0, 32 - 1);
    CParameterList list;
    CParameterList::Parameter p;
    p.Name("Cone, first");
    p.Property("CONE");
    p.Value(25.0);
    list.Add(p);
    sir->SetFunctionExtension(
        CountedPointer<CFunctionExtension>(new CAutotuneExtension(2, 0.5, 1.5, 2.5, list)));
    // Eight different numbers, so two values swapped between export and import would show.
    auto* search = new CMRMDaughterSearchExtension(1, 2, 3, 4, 5, 6, 7, 8);
    search->AddIgnoreMass(44);
    e.GetFunction(3)->SetFunctionExtension(CountedPointer<CFunctionExtension>(search));
}

// The first argument is the expected function, the second the one read back. Doubles are compared
// with the few units of rounding that EXPECT_DOUBLE_EQ allows.
void expectSameFunction(CAcquisitionFunction& a, CAcquisitionFunction& b) {
    EXPECT_EQ(b.GetFunctionType(), a.GetFunctionType());
    EXPECT_EQ(b.GetIonMode(), a.GetIonMode());
    EXPECT_EQ(b.GetPolarity(), a.GetPolarity());
    EXPECT_DOUBLE_EQ(b.GetStartMass(), a.GetStartMass());
    EXPECT_DOUBLE_EQ(b.GetEndMass(), a.GetEndMass());
    EXPECT_DOUBLE_EQ(b.GetStartTime(), a.GetStartTime());
    EXPECT_DOUBLE_EQ(b.GetEndTime(), a.GetEndTime());
    EXPECT_DOUBLE_EQ(b.GetScanTime(), a.GetScanTime());
    EXPECT_DOUBLE_EQ(b.GetCycleTime(), a.GetCycleTime());
    // Fatal, because the loop indexes both channel arrays up to the count of a.
    ASSERT_EQ(b.GetNumChannels(), a.GetNumChannels());
    for (int c = 0; c < a.GetNumChannels(); ++c) {
        EXPECT_DOUBLE_EQ(b.GetSirStruct()[c].m_flMass, a.GetSirStruct()[c].m_flMass);
        EXPECT_DOUBLE_EQ(b.GetSirStruct()[c].m_flDaughterMass,
                         a.GetSirStruct()[c].m_flDaughterMass);
        EXPECT_DOUBLE_EQ(b.GetSirStruct()[c].m_flDwellTime, a.GetSirStruct()[c].m_flDwellTime);
        EXPECT_EQ(b.GetSirStruct()[c].m_bChannelFlag, a.GetSirStruct()[c].m_bChannelFlag);
    }
    CountedPointer<CFunctionExtension> x = a.GetFunctionExtension(), y = b.GetFunctionExtension();
    // Either both functions have an extension or neither has; after this, testing x is enough
    // before using y.
    ASSERT_EQ(bool(x), bool(y));
    if (x) {
        EXPECT_EQ(y->GetTypeID(), x->GetTypeID());
        // Comparing the exported text covers whatever an extension writes, without knowing its
        // type here.
        EXPECT_EQ(y->Export(), x->Export());
    }
}

TEST_F(ExperimentFile, MethodWithFunctionsChannelsAndExtensionsReadsBackEqual) {
    CBasicAcquisitionExperiment a;
    buildMethod(a);
    CString path(dir + "/method.exp");
    ASSERT_EQ(a.Save(path), 1);
    // The date was not set by buildMethod; Save fills it in.
    EXPECT_FALSE(a.GetDate().IsEmpty());

    CBasicAcquisitionExperiment b;
    ASSERT_EQ(b.Read(path), 1);
    // The message is built only if the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(b.GetReadIssues().empty()) << b.GetReadIssues().front().entry;
    EXPECT_EQ(b.GetFilePath(), path);
    EXPECT_EQ(b.GetExperimentName(), "Round trip");
    EXPECT_EQ(b.GetDate(), a.GetDate());
    EXPECT_EQ(b.GetVersion(), "2.5");
    EXPECT_DOUBLE_EQ(b.GetRunTime(), 42.5);
    // Goes over all eight channels, so those left at their defaults are compared too.
    for (int c = 1; c <= 8; ++c) {
        EXPECT_EQ(b.GetAnalogChannelDescription(c), a.GetAnalogChannelDescription(c)) << c;
        EXPECT_EQ(b.GetAnalogChannelEnabled(c), a.GetAnalogChannelEnabled(c)) << c;
        EXPECT_DOUBLE_EQ(b.GetMUXAnalogOffset(c), a.GetMUXAnalogOffset(c)) << c;
    }
    EXPECT_EQ(b.GetSecondFile(), "second.raw");
    EXPECT_EQ(b.GetSecondFileFlag(), 1);
    EXPECT_EQ(b.GetNegCalibrationFilename(), "neg.cal");
    EXPECT_EQ(b.GetNegCalibrationEnabled(), 1);
    for (int p = 0; p < 4; ++p) {
        EXPECT_DOUBLE_EQ(b.GetSolventDelayValueA(p), a.GetSolventDelayValueA(p));
        EXPECT_DOUBLE_EQ(b.GetSolventDelayValueB(p), a.GetSolventDelayValueB(p));
        EXPECT_DOUBLE_EQ(b.GetSolventDelayTemp(p), a.GetSolventDelayTemp(p));
    }
    EXPECT_EQ(b.GetDivertValveControl(), 1);
    EXPECT_DOUBLE_EQ(b.GetReferenceRepeatFrequency(), 10.0);
    EXPECT_DOUBLE_EQ(b.GetReferenceConeVoltage(), 40.0);
    EXPECT_DOUBLE_EQ(b.GetReferenceScanTime(), 0.75);
    EXPECT_EQ(b.GetReferenceCentroidAverage(), 3);
    EXPECT_DOUBLE_EQ(b.GetReferenceSetMass(), 556.2771);
    EXPECT_DOUBLE_EQ(b.GetReferenceCollisionEnergy(), 6.0);
    EXPECT_EQ(b.GetPositivePolarity(), 0);
    EXPECT_EQ(b.GetWMode(), 1);
    EXPECT_EQ(b.GetDREMode(), 1);
    EXPECT_EQ(b.GetOptionalText(), "Prepared by the night shift");

    CountedPointer<CExperimentExtension> ea = a.GetExperimentExtension(),
                                         eb = b.GetExperimentExtension();
    ASSERT_TRUE(eb);
    EXPECT_EQ(eb->GetTypeID(), "TIMED_EVENTS_EXTENSION");
    EXPECT_EQ(eb->Export(), ea->Export());
    // The extension must belong to the experiment that read it, since other code reaches the
    // experiment through this link.
    EXPECT_EQ(eb->GetParent(), &b);
    auto* events = dynamic_cast<CTimedEventsExtension*>(eb.get());
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->getEvents().size(), 2u);
    // The comma inside the name has survived writing and reading.
    EXPECT_EQ(events->getEvents()[0].name, "Valve, main");

    // Fatal, because the loop below follows the pointers of three functions.
    ASSERT_EQ(b.GetFunctionCount(), 3);
    for (unsigned int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(b.GetFunction(n)->GetFunctionNumber(), n);
        EXPECT_EQ(b.GetFunction(n)->GetExperiment(), &b);
        EXPECT_EQ(b.GetFunctionType(n), a.GetFunctionType(n));
        // The type is known in two places, to the experiment and to the function itself, and the
        // two must agree.
        EXPECT_EQ(b.GetFunctionType(n), b.GetFunction(n)->GetFunctionType());
        expectSameFunction(*a.GetFunction(n), *b.GetFunction(n));
    }

    // Saving what was read writes the same method again.
    CString again(dir + "/again.exp");
    ASSERT_EQ(b.Save(again), 1);
    std::string first = iwtest::readFile(path.str()), second = iwtest::readFile(again.str());
    // The two saves may fall at different times, so the date is taken out before comparing. The
    // entry is erased up to its newline, which stays; a text without the entry comes back
    // unchanged.
    auto dropDate = [](std::string s) {
        size_t at = s.find("Date Saved,");
        return at == std::string::npos ? s : s.erase(at, s.find('\n', at) - at);
    };
    EXPECT_EQ(dropDate(first), dropDate(second));

    // Reading the experiment's own path again works although a read resets that path first.
    ASSERT_EQ(b.Read(const_cast<CString&>(b.GetFilePath())), 1);
    // Saving to the second file made it the experiment's path, so that is the file just read
    // again.
    EXPECT_EQ(b.GetFilePath(), again);
    EXPECT_EQ(b.GetFunctionCount(), 3);
}

// The reference set mass and the mass range keep every digit through a save; the other numbers
// under resource-named keys keep their six-digit form.
TEST_F(ExperimentFile, MassesKeepTheirDigits) {
    // The text is what the file must hold for the mass. Exponents have three digits, as in
    // 2.5e-007. The last mass has twelve digits and is cut to nine, so 123456789012 comes back as
    // 123456789000.
    struct Case {
        double mass;
        const char* text;
        bool exact; // nine significant digits or fewer
    } cases[] = {
        {556.2771, "556.2771", true},     {1221.9906, "1221.9906", true},
        {99999.9999, "99999.9999", true}, {0.0001234, "0.0001234", true},
        {1500.0, "1500", true},           {-42.00005, "-42.00005", true},
        {2.5e-7, "2.5e-007", true},       {123456789012.0, "1.23456789e+011", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CBasicAcquisitionExperiment a;
        ASSERT_EQ(a.Init(), 1);
        a.SetReferenceSetMass(c.mass);
        // A counterexample to the masses: this voltage is expected as 40.1235, and the scan time
        // further down as 0.123457.
        a.SetReferenceConeVoltage(40.1234567);
        CAcquisitionFunction* f = a.CreateFunction(FunctionType(1));
        f->SetStartMass(c.mass);
        f->SetEndMass(c.mass);
        f->SetScanTime(0.1234567);
        ASSERT_GT(a.InsertFunction(f), 0);
        CString path(dir + "/masses.exp");
        ASSERT_EQ(a.Save(path), 1);

        std::string text = iwtest::readFile(path.str());
        // One mass goes into three entries. The newline before the key and the one after the value
        // make sure that the whole line is compared.
        for (const char* key : {"Reference Set Mass", "Start Mass", "End Mass"})
            EXPECT_NE(text.find(std::string("\n") + key + "," + c.text + "\n"), std::string::npos)
                << key;
        EXPECT_NE(text.find("\nReference Cone Voltage,40.1235\n"), std::string::npos);
        EXPECT_NE(text.find("\nScan Time,0.123457\n"), std::string::npos);

        // The expected value is taken from the text and not from the original mass, so the rounded
        // case can be judged by the same comparisons.
        const double back = std::strtod(c.text, nullptr);
        if (c.exact) {
            EXPECT_EQ(back, c.mass);
        }
        CBasicAcquisitionExperiment b;
        ASSERT_EQ(b.Read(path), 1);
        // An exact comparison on purpose: reading must give the very double that strtod makes of
        // the text.
        EXPECT_EQ(b.GetReferenceSetMass(), back);
        ASSERT_EQ(b.GetFunctionCount(), 1);
        EXPECT_EQ(b.GetFunction(1)->GetStartMass(), back);
        EXPECT_EQ(b.GetFunction(1)->GetEndMass(), back);
    }
}

TEST_F(ExperimentFile, LayoutOfTheFile) {
    CBasicAcquisitionExperiment e;
    buildMethod(e);
    CString path(dir + "/layout.exp");
    ASSERT_EQ(e.Save(path), 1);
    std::string text = iwtest::readFile(path.str());
    // rfind with position 0 can match only at the start, so this tests how the file begins.
    EXPECT_EQ(text.rfind("GENERAL INFORMATION\nExperiment Name,Round trip\nDate Saved,", 0), 0u);
    // Listed in the order in which they must appear. Number formats differ between entries: the
    // run time is written as 42.5, but the analog offset as 1.2500 with four fixed decimals.
    std::vector<std::string> inOrder = {
        "\nVersion,2.5\n",
        "\nRun Time,42.5\n",
        "\nAnalog Channel1,UV 254 nm,",
        "\nAnalog Channel8,Pressure,",
        "\nMUXAnalogOffset3,1.2500\n",
        "\nSecond File,second.raw,",
        "\nNegative Calibration File,neg.cal,",
        "\nSolvent Delay A2,1.5000\n",
        "\nSolvent Delay Temperature2,35.0000\n",
        "\nDivert Valve Control,1\n",
        "\nReference Repeat Frequency,10\n",
        "\nDRE Mode,1\n",
        "\nExperimentExtension,TIMED_EVENTS_EXTENSION\n",
        "\nExperimentExtensionData,",
        "\nNumber Of Functions,3\n",
        "\nFunction Types,Scan Type 1,Scan Type 2,Scan Type 3\n",
        "\n\nADDITIONAL INFORMATION\nAdditional Text,Prepared by the night shift\n",
        "\n\nFUNCTION 1\n",
        "\n\nFUNCTION 2\n",
        "\nFunctionExtension,AUTOTUNE_EXTENSION\n",
        "\n\nFUNCTION 3\n",
        "\nFunctionExtension,MRM_DAUGHTER_SEARCH_EXTENSION\n"};
    size_t at = 0;
    for (const std::string& piece : inOrder) {
        size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << piece;
        // Steps over the first character and not the whole piece, because the newline that ends
        // one entry may also be the one that starts the next piece.
        at = found + 1;
    }
    // The file is written with bare newlines, although reading accepts Windows line ends as well.
    EXPECT_EQ(text.find('\r'), std::string::npos);

    // With the optional text at its default there is no second section.
    e.SetOptionalText(CParameterFile::m_strStringNotInFile);
    ASSERT_EQ(e.Save(path), 1);
    EXPECT_EQ(iwtest::readFile(path.str()).find("ADDITIONAL INFORMATION"), std::string::npos);
}

// The layout as a user or another program writes it: Windows line ends, three-digit exponents.
TEST_F(ExperimentFile, HandWrittenMethodReads) {
    std::string path = dir + "/hand.exp";
    // Type 2 is listed before type 1, so a reader that sorts by type instead of keeping the file's
    // order fails below. Many entries are left out on purpose.
    iwtest::writeFile(path, "GENERAL INFORMATION\r\n"
                            "Experiment Name,By hand\r\n"
                            "Run Time,1.2e+001\r\n"
                            "Analog Channel2,Flow,SET\r\n"
                            "Reference Repeat Frequency,1e+001\r\n"
                            "Number Of Functions,2\r\n"
                            "Function Types,Scan Type 2,Scan Type 1\r\n"
                            "\r\n"
                            "FUNCTION 1\r\n"
                            "Function Type,Scan Type 2\r\n"
                            "Start Time,0\r\n"
                            "End Time,5\r\n"
                            "Start Mass,2.5e+002\r\n"
                            "Number Of Channels,1\r\n"
                            "Channel Mass1,556.2771\r\n"
                            "\r\n"
                            "FUNCTION 2\r\n"
                            "Function Type,Scan Type 1\r\n"
                            "Start Time,5\r\n"
                            "End Mass,2e+003\r\n");
    CBasicAcquisitionExperiment e;
    CString name(path);
    ASSERT_EQ(e.Read(name), 1);
    EXPECT_EQ(e.GetExperimentName(), "By hand");
    EXPECT_DOUBLE_EQ(e.GetRunTime(), 12.0);
    EXPECT_EQ(e.GetAnalogChannelDescription(2), "Flow");
    // The word SET after the description switches the channel on.
    EXPECT_EQ(e.GetAnalogChannelEnabled(2), 1);
    EXPECT_DOUBLE_EQ(e.GetReferenceRepeatFrequency(), 10.0);
    ASSERT_EQ(e.GetFunctionCount(), 2);
    EXPECT_EQ(e.GetFunction(1)->GetFunctionType(), FunctionType(2));
    EXPECT_DOUBLE_EQ(e.GetFunction(1)->GetStartMass(), 250.0);
    // Channel Mass1 in the file is index 0 here.
    EXPECT_DOUBLE_EQ(e.GetFunction(1)->GetSirMass(0), 556.2771);
    EXPECT_DOUBLE_EQ(e.GetFunction(2)->GetStartTime(), 5.0);
    EXPECT_DOUBLE_EQ(e.GetFunction(2)->GetEndMass(), 2000.0);
    // What the file does not say is listed by entry name.
    bool listed = false;
    // An absent entry does not make the read fail; it is reported with its section and name.
    // Function 2 has no scan time, so that entry must be among the issues.
    for (const auto& issue : e.GetReadIssues())
        if (issue.section == "FUNCTION 2" && issue.entry == "Scan Time")
            listed = true;
    EXPECT_TRUE(listed);
}

TEST_F(ExperimentFile, FailedReads) {
    struct Case {
        const char* name;
        std::string text;
        // What Read must return, followed by the number of functions the experiment must hold
        // afterwards.
        int result;
        int functionsAfter;
    };
    const std::string general = "GENERAL INFORMATION\nExperiment Name,x\n";
    // The first case has one function that could be read, yet none is kept: a method comes in
    // whole or without functions. A count of zero, or none at all, is still a valid method.
    const Case cases[] = {
        {"fewer types than functions",
         general + "Number Of Functions,2\nFunction Types,Scan Type 1\n"
                   "\nFUNCTION 1\nFunction Type,Scan Type 1\n",
         0, 0},
        {"a type name that is none",
         general + "Number Of Functions,1\nFunction Types,Scan Type 99\n", 0, 0},
        {"no functions and no types", general + "Number Of Functions,0\n", 1, 0},
        {"no count at all", general, 1, 0},
        {"a count above 1024", general + "Number Of Functions,5000\nFunction Types,\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/failed.exp";
        iwtest::writeFile(path, c.text);
        CString name(path);
        CBasicAcquisitionExperiment e;
        EXPECT_EQ(e.Read(name), c.result);
        EXPECT_EQ(e.GetFunctionCount(), c.functionsAfter);
        // The general section is read before the functions, so the name is there even when Read
        // returns 0. A caller has to go by the result and not by the filled fields.
        EXPECT_EQ(e.GetExperimentName(), "x");
    }

    // A base experiment makes no functions: a method with one does not read.
    std::string path = dir + "/one.exp";
    iwtest::writeFile(path, general + "Number Of Functions,1\nFunction Types,Scan Type 1\n"
                                      "\nFUNCTION 1\nFunction Type,Scan Type 1\n");
    CString name(path);
    // Read gets its functions from CreateFunction, which a derived class has to supply.
    CAcquisitionExperiment base;
    EXPECT_EQ(base.Read(name), 0);
    EXPECT_EQ(base.GetFunctionCount(), 0);
    CString absent(dir + "/absent.exp");
    // Keeps the read of an absent file from putting up a message box.
    base.EnableIOWarnings(0);
    EXPECT_EQ(base.Read(absent), 0);
}

TEST_F(ExperimentFile, ExperimentExtensionEntries) {
    // In these cases the read succeeds whatever the extension entries hold; the cases differ in
    // whether an extension is attached and whether its events are on.
    struct Case {
        const char* name;
        std::string lines; // after the general heading
        bool attached;
        bool eventsEnabled;
    };
    // Completes each general section as a method without functions, so the result depends on the
    // extension entries alone.
    const std::string none = "Number Of Functions,0\n";
    const Case cases[] = {
        {"unknown type", "ExperimentExtension,NO_SUCH\nExperimentExtensionData,1\n" + none, false,
         false},
        {"empty type", "ExperimentExtension,\n" + none, false, false},
        {"outside the general section",
         "Number Of Functions,0\n\nFUNCTION 1\nExperimentExtension,TIMED_EVENTS_EXTENSION\n", false,
         false},
        {"no data", "ExperimentExtension,TIMED_EVENTS_EXTENSION\n" + none, true, false},
        {"data cut short",
         "ExperimentExtension,TIMED_EVENTS_EXTENSION\n"
         "ExperimentExtensionData,A,B,C,D,E,LC,5\n" +
             none,
         true, false},
        {"whole data",
         "ExperimentExtension,TIMED_EVENTS_EXTENSION\nExperimentExtensionData,"
         "A,B,C,D,E,LC,5,No Action,No Action,20,1,0\n" +
             none,
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/ext.exp";
        iwtest::writeFile(path, "GENERAL INFORMATION\n" + c.lines);
        CString name(path);
        CBasicAcquisitionExperiment e;
        EXPECT_EQ(e.Read(name), 1);
        CountedPointer<CExperimentExtension> ext = e.GetExperimentExtension();
        // Fatal, so the lines below know that an extension is there in the cases that expect one.
        ASSERT_EQ(bool(ext), c.attached);
        if (!ext)
            continue;
        auto* events = dynamic_cast<CTimedEventsExtension*>(ext.get());
        ASSERT_NE(events, nullptr);
        // A payload that stops early keeps what it read and switches the events off.
        EXPECT_EQ(events->getEventsEnabled(), c.eventsEnabled);
        EXPECT_EQ(ext->GetParent(), &e);
    }
}

TEST_F(ExperimentFile, ReadWarningsGoToTheTrace) {
    std::vector<std::string> lines;
    // The sink refers to a local vector and has to be removed before the test ends.
    ionwright::setTraceSink([&](const std::string& line) { lines.push_back(line); });
    ionwright::setGlobalTraceLevel(2);
    std::string path = dir + "/warn.exp";
    iwtest::writeFile(path, "GENERAL INFORMATION\nNumber Of Functions,1\n");
    CString name(path);
    CBasicAcquisitionExperiment e;
    // EXPECT and not ASSERT: returning here would skip the two lines that restore the level and
    // the sink, and later traces would go to a vector that is gone.
    EXPECT_EQ(e.Read(name), 0);
    ionwright::setGlobalTraceLevel(0);
    ionwright::setTraceSink(nullptr);
    bool entry = false, failed = false;
    for (const std::string& l : lines) {
        // Two kinds of line are wanted, one for a single absent entry and one for the failed read,
        // and both must name the file.
        if (l.find(" Entry : Run Time") != std::string::npos && l.find(path) != std::string::npos)
            entry = true;
        if (l.find("cannot be read") != std::string::npos && l.find(path) != std::string::npos)
            failed = true;
    }
    EXPECT_TRUE(entry);
    EXPECT_TRUE(failed);
}

// A disk that fills up while the method is written: Save says so and the old file survives.
TEST_F(ExperimentFile, SaveReportsAnIncompleteWrite) {
    std::string path = dir + "/full.exp";
    iwtest::writeFile(path, "the previous method\n");
    // A file size limit holds for a whole process. Setting it in a child leaves the test program
    // itself free to write.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process. Once it is ignored, a write beyond the limit
        // returns an error, which Save has to notice.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Hard defaults: the child touches nothing it shares with the parent but the file.
        CBasicAcquisitionExperiment e;
        e.Init();
        // Twenty functions with eight channels each take the method past the limit of 4096 bytes.
        for (int i = 0; i < 20; ++i) {
            auto* f = new CAcquisitionFunction(e.GetParamFile(), true);
            f->SetFunctionType(FunctionType(2));
            f->SetNumChannels(8);
            e.AddFunction(f, 1);
        }
        CString name(path);
        // _exit runs no destructors and no exit handlers, so the child neither cleans up the
        // folder the parent still uses nor reports as a second test run. The result travels in the
        // exit status, 0 for a Save that admitted the failure.
        _exit(e.Save(name) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status to read, so that case fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "Save reported success for a write that failed";
    EXPECT_EQ(iwtest::readFile(path), "the previous method\n");
}

TEST_F(ExperimentFile, SaveNeedsAFileObjectAndAWritableFolder) {
    CBasicAcquisitionExperiment e; // no Init: no parameter file yet
    CString path(dir + "/never.exp");
    // Init makes the parameter file; without it Save returns 0 and does not crash.
    EXPECT_EQ(e.Save(path), 0);
    e.Init();
    e.EnableIOWarnings(0);
    CString nowhere(dir + "/no/such/folder/x.exp");
    // Save does not create folders, so a path through one that does not exist fails.
    EXPECT_EQ(e.Save(nowhere), 0);
}

// The switch holds from the moment it is given, also before the first Init makes the file object.
TEST_F(ExperimentFile, IOWarningsSwitchedBeforeTheFileObjectExists) {
    // Counts the message boxes over the whole test, so the numbers below add up.
    ionwright::MessageBoxRecorder boxes;
    CString absent(dir + "/absent.exp");
    {
        CBasicAcquisitionExperiment e;
        e.EnableIOWarnings(0);
        EXPECT_EQ(e.Read(absent), 0);
        // The read has failed, but quietly.
        EXPECT_EQ(boxes.count(), 0u);
        e.EnableIOWarnings(1);
        EXPECT_EQ(e.Read(absent), 0);
        // The same failure shows exactly one box once warnings are on, so the silence above came
        // from the switch.
        EXPECT_EQ(boxes.count(), 1u);
    }
    CBasicAcquisitionExperiment e;
    e.EnableIOWarnings(0);
    e.Init();
    CString nowhere(dir + "/no/such/folder/x.exp");
    EXPECT_EQ(e.Save(nowhere), 0);
    // Still the one box from before: the switch was given before Init, and the failed save added
    // none.
    EXPECT_EQ(boxes.count(), 1u);
}

// A function that belongs to the experiment but holds another file object still lands in
// the one write.
// A host experiment whose functions hold a file object of their own: each still reads its
// section from the method the experiment opened.
class OwnFileExperiment : public CAcquisitionExperiment {
public:
    // Read calls this for the functions it makes. They get the file object of this class and not
    // the one the experiment reads with.
    CAcquisitionFunction* CreateFunction(FunctionType type) override {
        auto* f = new CAcquisitionFunction(&other, true);
        f->SetFunctionType(type);
        return f;
    }
    CParameterFile other{true};
};

TEST_F(ExperimentFile, FunctionsWithTheirOwnFileObjectReadTheMethod) {
    CBasicAcquisitionExperiment e;
    e.Init();
    auto* f = e.CreateFunction(FunctionType(3));
    f->SetStartMass(321.5);
    f->SetStartTime(2.5);
    ASSERT_EQ(e.AddFunction(f, 1), 1);
    CString path(dir + "/ownread.exp");
    ASSERT_EQ(e.Save(path), 1);

    OwnFileExperiment back;
    ASSERT_EQ(back.Read(path), 1);
    ASSERT_EQ(back.GetFunctionCount(), 1);
    // The values can only have come from the method, although the function holds another file
    // object.
    EXPECT_DOUBLE_EQ(back.GetFunction(1)->GetStartMass(), 321.5);
    EXPECT_DOUBLE_EQ(back.GetFunction(1)->GetStartTime(), 2.5);
    // Reading through the experiment's file must not leave the function attached to it.
    EXPECT_EQ(back.GetFunction(1)->GetParamFile(), &back.other);
}

TEST_F(ExperimentFile, FunctionsWithTheirOwnFileObjectAreSavedWithTheMethod) {
    CBasicAcquisitionExperiment e;
    e.Init();
    // Three situations meet in one save: the experiment's own file object, a separate one, and a
    // function created with none.
    CParameterFile other(true);
    auto* own = new CAcquisitionFunction(&other, true);
    own->SetFunctionType(FunctionType(4));
    auto* none = new CAcquisitionFunction(nullptr, true);
    none->SetFunctionType(FunctionType(5));
    ASSERT_EQ(e.AddFunction(own, 1), 1);
    ASSERT_EQ(e.AddFunction(none, 1), 1);
    // Adding a function without a file object gives it the experiment's.
    EXPECT_EQ(none->GetParamFile(), e.GetParamFile());
    CString path(dir + "/own.exp");
    ASSERT_EQ(e.Save(path), 1);
    // The function is written through the method's file, yet afterwards it holds its own object
    // again.
    EXPECT_EQ(own->GetParamFile(), &other);
    CBasicAcquisitionExperiment back;
    ASSERT_EQ(back.Read(path), 1);
    // Both functions are in the file, in the order in which they were added.
    ASSERT_EQ(back.GetFunctionCount(), 2);
    EXPECT_EQ(back.GetFunction(1)->GetFunctionType(), FunctionType(4));
    EXPECT_EQ(back.GetFunction(2)->GetFunctionType(), FunctionType(5));
}

} // namespace

namespace {

// An extension whose export fails on demand, as one that cannot reach the registry store does.
class FailingExport : public CExperimentExtension {
public:
    std::string GetTypeID() const override { return "FAILING_EXPORT"; }
    // The content is not checked on reading, so there is nothing to take in.
    void DoImport(CCommaString&) override {}
    void DoExport(CCommaString& data) const override {
        // Thrown while the general section is being written, so the save stops with lines already
        // prepared but the method incomplete.
        if (fail)
            throw std::runtime_error("store unusable");
        data << 1.0;
    }
    // Public, so the test can switch between a working and a failing save on the same object.
    bool fail = false;
};

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Counts the entries directly in the folder, subfolders included. A temporary file left beside the
// method would raise the number.
int filesIn(const std::string& dir) {
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

} // namespace

// An exception in the middle of a save leaves the method as it was (also once the experiment
// and its file object are gone), no temporary behind, and nothing for the next save to repeat.
TEST_F(ExperimentFile, AnExceptionDuringSaveLeavesTheMethodWhole) {
    const std::string path = dir + "/kept.exp";
    CString name(path);
    std::string before;
    {
        CBasicAcquisitionExperiment e;
        buildMethod(e);
        // The experiment owns the extension once it is set; the raw pointer is kept to flip the
        // switch and is good as long as the experiment lives. It replaces the timed events from
        // buildMethod.
        auto* ext = new FailingExport;
        e.SetExperimentExtension(CountedPointer<CExperimentExtension>(ext));
        ASSERT_EQ(e.Save(name), 1);
        before = iwtest::readFile(path);
        // Makes sure there is real content to lose; comparing with a nearly empty file would prove
        // little.
        ASSERT_GT(before.size(), 1000u);

        ext->fail = true;
        // With a changed name, any part of the failed save that reached the file makes it differ
        // from the earlier text.
        e.SetExperimentName("Changed");
        EXPECT_THROW(e.Save(name), std::runtime_error);
        EXPECT_EQ(iwtest::readFile(path), before);
        EXPECT_EQ(filesIn(dir), 1);

        ext->fail = false;
        ASSERT_EQ(e.Save(name), 1);
        const std::string again = iwtest::readFile(path);
        // Lines left over from the failed save would be written along with the new ones, and the
        // name would appear twice.
        EXPECT_EQ(occurrences(again, "Changed"), 1);
        EXPECT_EQ(occurrences(again, "FAILING_EXPORT"), 1);
        before = again;

        // Leaves a failed save behind right before the experiment is destroyed, so the destructors
        // must not write out what was pending.
        ext->fail = true;
        EXPECT_THROW(e.Save(name), std::runtime_error);
    } // the file object dies with the experiment, its save unfinished
    EXPECT_EQ(iwtest::readFile(path), before);
    EXPECT_EQ(filesIn(dir), 1);
}

// The same for a function saved on its own into an existing method.
TEST_F(ExperimentFile, AnExceptionDuringAFunctionSaveAppendsNothing) {
    const std::string path = dir + "/append.exp";
    iwtest::writeFile(path, "GENERAL INFORMATION\nName,x\n");
    CParameterFile file(false);
    CAcquisitionFunction f(&file, true);
    f.SetFunctionType(FunctionType(1));
    auto* ext = new CAutotuneExtension(2, 0.5, 1.5, 2.5, CParameterList());
    f.SetFunctionExtension(CountedPointer<CFunctionExtension>(ext));
    CString name(path);
    // A function saved by itself goes into the file named here as section 1, after the entries
    // already there.
    ASSERT_EQ(f.Save(name, 1), 1);
    const std::string once = iwtest::readFile(path);
    // A bad_alloc stands for any exception thrown between the first line and the close.
    struct Throwing : CFunctionExtension {
        std::string GetTypeID() const override { return "THROWING"; }
        void DoImport(CCommaString&) override {}
        void DoExport(CCommaString&) const override { throw std::bad_alloc(); }
    };
    f.SetFunctionExtension(CountedPointer<CFunctionExtension>(new Throwing));
    // Any exception will do; what counts is the state it leaves behind.
    EXPECT_ANY_THROW(f.Save(name, 2));
    // Here the file object outlives the failure, so it can be asked directly: no line may wait for
    // the next save, and the file must be closed.
    EXPECT_EQ(file.pendingLineCount(), 0);
    EXPECT_EQ(file.IsOpen(), 0);
    EXPECT_EQ(iwtest::readFile(path), once);
}

// A file with none of a method's general entries is no method, however it parses.
TEST_F(ExperimentFile, AFileWithoutGeneralEntriesIsNoMethod) {
    // Three kinds of file without a general entry: an empty one, one that parses as names and
    // values, and one of control characters.
    for (const std::string& text :
         {std::string(), std::string("Shopping\nmilk,2\neggs,12\n"), std::string(3000, '\x01')}) {
        const std::string path = dir + "/none.exp";
        iwtest::writeFile(path, text);
        CBasicAcquisitionExperiment e;
        CString name(path);
        EXPECT_EQ(e.Read(name), 0);
        EXPECT_EQ(e.GetFunctionCount(), 0);
        // One issue for the whole file and not one for each absent entry. The assertion is fatal
        // because the next line reads the first element.
        ASSERT_EQ(e.GetReadIssues().size(), 1u);
        EXPECT_NE(e.GetReadIssues()[0].problem.find("not a method"), std::string::npos);
    }
    // One general entry is enough to be a method, if an unusual one.
    const std::string path = dir + "/bare.exp";
    iwtest::writeFile(path, "Experiment Name,Bare\n");
    CBasicAcquisitionExperiment e;
    CString name(path);
    // The result is ignored on purpose. The test is about the name being read without a section
    // heading, and about the kind of issue reported.
    e.Read(name);
    EXPECT_EQ(e.GetExperimentName(), "Bare");
    for (const auto& issue : e.GetReadIssues())
        EXPECT_EQ(issue.problem.find("not a method"), std::string::npos);
}

namespace {

// Points the registry store at another folder for one scope.
struct StoreAt {
    // The variable is changed first and the store reset afterwards, so the next access opens the
    // new folder and does not go on with a store already open.
    explicit StoreAt(const std::string& dir) {
        env.set("IONWRIGHT_REGISTRY_DIR", dir);
        ionwright::resetRegistryStore();
    }
    // The same order on the way back: resetting before the variable is restored could open the
    // temporary folder again.
    ~StoreAt() {
        env.restore();
        ionwright::resetRegistryStore();
    }
    iwtest::ScopedEnv env;
};

} // namespace

// A method reads when the registry store cannot be used: its functions take the hard defaults,
// its timed events read in the common layout, and one trace line says why.
TEST_F(ExperimentFile, AMethodReadsWithoutAUsableRegistryStore) {
    const std::string path = dir + "/method.exp";
    {
        CBasicAcquisitionExperiment e;
        // Written while the usual store still works, so the damage below concerns reading alone.
        buildMethod(e);
        CString name(path);
        ASSERT_EQ(e.Save(name), 1);
    }
    // A function section holding only its type takes every other value from the defaults.
    std::string text = iwtest::readFile(path);
    // The count, the list of types and the section itself have to be changed together, because a
    // count that disagrees with the types makes the read fail. The 21 characters replaced are
    // exactly the searched text.
    text.replace(text.find("Number Of Functions,3"), 21, "Number Of Functions,4");
    const size_t types = text.find("Function Types,");
    // Goes in before the newline that ends the entry, which makes it the fourth type in the list.
    text.insert(text.find('\n', types), ",Scan Type 1");
    text += "\nFUNCTION 4\nFunction Type,Scan Type 1\n";
    iwtest::writeFile(path, text);

    // Gives a plain bool and a reason instead of using assertions, because it also runs in a
    // forked child, where only the exit status reaches the parent. The comma expressions store the
    // reason and then return false.
    auto readBack = [&](std::string& problem) {
        CBasicAcquisitionExperiment e;
        CString name(path);
        if (e.Read(name) != 1 || e.GetFunctionCount() != 4)
            return problem = "not read", false;
        CountedPointer<CExperimentExtension> ext = e.GetExperimentExtension();
        auto* events = dynamic_cast<CTimedEventsExtension*>(ext.get());
        if (!events || events->getEvents().size() != 2)
            return problem = "events lost", false;
        // Section 4 names no masses, so 100 and 1500 can come only from the defaults.
        if (e.GetFunction(4)->GetStartMass() != 100.0 || e.GetFunction(4)->GetEndMass() != 1500.0)
            return problem = "not the hard defaults", false;
        return true;
    };

    const std::string damaged = dir + "/damaged-store";
    std::filesystem::create_directories(damaged);
    // Content that is no database, under the name the store looks for.
    iwtest::writeFile(damaged + "/machine.db", std::string(5000, 'x'));
    std::vector<std::string> lines;
    // The trace level is not raised, so the line has to appear without anyone asking for details.
    ionwright::setTraceSink([&](const std::string& l) { lines.push_back(l); });
    {
        // Ends with the inner block, so the usual store is back before the sink is removed.
        StoreAt store(damaged);
        std::string problem;
        EXPECT_TRUE(readBack(problem)) << problem;
    }
    ionwright::setTraceSink({});
    // Four functions and the timed events are read in this block, but the reason is given once.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("the database is damaged"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("hard defaults"), std::string::npos) << lines[0];

    // A store on a full disk, in a child: no file may grow.
    const std::string full = dir + "/full-store";
    // Stays in force to the end of the test, so the child inherits the setting.
    StoreAt store(full);
    HKEY k = nullptr;
    // Creates the store while files can still grow. The child then meets a store that exists but
    // cannot be written to, which is a different failure from the damaged one.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(k);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As in the save test, a write must fail with an error and not end the child.
        signal(SIGXFSZ, SIG_IGN);
        rlimit none{0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
        std::string problem;
        _exit(readBack(problem) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // Status 0 means the child read all four functions, both events and the default masses.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
