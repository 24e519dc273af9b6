// A function's own section: writing, reading back, hand-written sections and extension entries.
#include "MethodTestSupport.h"

#include <ionwright/extensions/AutotuneExtension.h>
#include <ionwright/extensions/RioOptimiseExtension.h>
#include <ionwright/method/AcquisitionFunction.h>
#include <ionwright/paramfile/ParameterFile.h>
#include <ionwright/platform/MessageBox.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

using method_test::ExposedFunction;

namespace {

// GoogleTest builds a new fixture for each test, so each one gets its own Scratch. The tests write
// a section into its directory, by Save or by hand, and then check the text or what Read makes of
// it.
class FunctionFile : public ::testing::Test {
protected:
    // A file that exists, so that a function saved on its own can append to it.
    CString emptyFile(const char* name) {
        std::string path = dir + "/" + name;
        iwtest::writeFile(path, "");
        return CString(path);
    }
    // Must stay declared before dir, whose initialiser calls scratch_.dir(); members are built in
    // the order of declaration.
    iwtest::Scratch scratch_;
    std::string dir = scratch_.dir();
};

// Gives the function values that the round trip can recognise. It has to return void, because the
// ASSERT macros inside it leave with a plain return.
void fillEveryField(ExposedFunction& f) {
    f.SetFunctionType(FunctionType(17));
    f.setDataFormat(DataFormat(1));
    f.SetIonMode(ION_MODE_APPI);
    f.SetPolarity(POLARITY_NEGATIVE);
    f.setTuneFile("c:\\orbanta\\mine.ipr");
    f.SetStartMass(50.5);
    f.SetEndMass(1234.5);
    f.SetStartTime(1.25);
    f.SetEndTime(7.5);
    f.SetScanTime(0.35);
    // This delay comes back through interScanDelay as 0.015, apart from the 0.005 that the loop
    // below puts into each channel's record.
    f.SetChannelDelay(0, 0.015);
    f.setScansToSum(25);
    f.setSecondaryNumber(3);
    f.SetResolution(20000.0);
    f.SetPrimaryLockSpan(1.5);
    f.SetSecondaryLockSpan(2.5);
    f.SetLockMassThreshold(250.0);
    f.setLockStep(0.05);
    f.SetFunctionOn(0);
    f.SetFunctionExclusive(1);
    f.SetPeakDisplayTuneMode(1);
    f.SetSirMode(SIRModeType(1));
    f.SetFastLockOn(0);
    f.SetWMode(2);
    // The count is set before the loop, which fills records 0 to 2.
    ASSERT_EQ(f.SetNumChannels(3), 1);
    const double masses[] = {195.0877, 304.1543, 609.2807};
    const double daughters[] = {110.0712, 0.0, 371.2};
    for (int c = 0; c < 3; ++c) {
        ASSERT_TRUE(f.SetSirMass(c, masses[c]));
        ASSERT_EQ(f.SetMRMDaughterMass(c, daughters[c]), 1.0);
        // Dwell times become 0.05, 0.10 and 0.15, so records that were swapped or copied from one
        // another would show. The flag below is set for index 1 only, which the file calls Channel
        // Flag2.
        f.GetSirStruct()[c].m_flDwellTime = 0.05 * (c + 1);
        f.GetSirStruct()[c].m_flDelayTime = 0.005;
        f.GetSirStruct()[c].m_bChannelFlag = uint8_t(c == 1);
    }
    // Each mark goes to a different channel, so that mixed-up columns are noticed. Indexes start
    // at 0 here and at 1 in the file: index 2 becomes "Use As Lock Mass3", index 1 "Use Sample
    // List2", and index 0 of the second list "Use Sample List_21".
    f.SetUseAsLockMass(2, true);
    f.SetUseSampleList1(1, true);
    f.SetUseSampleList2(0, true);
    f.SetFunctionExtension(CountedPointer<CFunctionExtension>(
        new CRioOptimiseExtension("CAPILLARY", 1.5, 3.5, 0.25, 3, true)));
    // Not stored: these come back as constructed.
    f.SetDREMode(1);
    f.SetUseProbeRampMethod(1);
    f.SetProbeRampMethod("ramp.prm");
}

// Writes with f and reads with g, each with its own CParameterFile, so the file is the only thing
// that links them. A new stored field needs a value in fillEveryField and a check here.
TEST_F(FunctionFile, EveryStoredFieldReadsBackEqual) {
    CString path = emptyFile("one.exp");
    CParameterFile out(true);
    ExposedFunction f(&out, true);
    fillEveryField(f);
    ASSERT_EQ(f.Save(path, 1), 1);

    CParameterFile in(true);
    ExposedFunction g(&in, true);
    ASSERT_EQ(g.Read(path, 1, false), 1);
    EXPECT_EQ(g.GetFunctionNumber(), 1u);
    EXPECT_EQ(g.GetFunctionType(), FunctionType(17));
    EXPECT_EQ(g.dataFormat(), DataFormat(1));
    EXPECT_EQ(g.GetIonMode(), ION_MODE_APPI);
    EXPECT_EQ(g.GetPolarity(), POLARITY_NEGATIVE);
    EXPECT_EQ(g.tuneFile(), "c:\\orbanta\\mine.ipr");
    EXPECT_DOUBLE_EQ(g.GetStartMass(), 50.5);
    EXPECT_DOUBLE_EQ(g.GetEndMass(), 1234.5);
    EXPECT_DOUBLE_EQ(g.GetStartTime(), 1.25);
    EXPECT_DOUBLE_EQ(g.GetEndTime(), 7.5);
    EXPECT_DOUBLE_EQ(g.GetScanTime(), 0.35);
    EXPECT_DOUBLE_EQ(g.interScanDelay(), 0.015);
    EXPECT_EQ(g.scansToSum(), 25u);
    EXPECT_EQ(g.secondaryNumber(), 3);
    EXPECT_DOUBLE_EQ(g.GetResolution(), 20000.0);
    EXPECT_DOUBLE_EQ(g.GetPrimaryLockSpan(), 1.5);
    EXPECT_DOUBLE_EQ(g.GetSecondaryLockSpan(), 2.5);
    EXPECT_DOUBLE_EQ(g.GetLockMassThreshold(), 250.0);
    EXPECT_DOUBLE_EQ(g.GetLockStep(), 0.05);
    EXPECT_EQ(g.isFunctionOn(), 0);
    EXPECT_EQ(g.isFunctionExclusive(), 1);
    EXPECT_EQ(g.isPeakDisplayTuneMode(), 1);
    EXPECT_EQ(g.GetSirMode(), SIRModeType(1));
    EXPECT_EQ(g.GetFastLockOn(), 0);
    EXPECT_EQ(g.GetWMode(), 2);
    ASSERT_EQ(g.GetNumChannels(), 3);
    for (int c = 0; c < 3; ++c) {
        // Channels are compared with f's records instead of repeated literals. The trace adds the
        // channel index to any failure message.
        const sSIRMassType& a = f.GetSirStruct()[c];
        const sSIRMassType& b = g.GetSirStruct()[c];
        SCOPED_TRACE(c);
        EXPECT_DOUBLE_EQ(b.m_flMass, a.m_flMass);
        EXPECT_DOUBLE_EQ(b.m_flDaughterMass, a.m_flDaughterMass);
        EXPECT_DOUBLE_EQ(b.m_flDwellTime, a.m_flDwellTime);
        EXPECT_DOUBLE_EQ(b.m_flDelayTime, a.m_flDelayTime);
        EXPECT_EQ(b.m_bChannelFlag, a.m_bChannelFlag);
        EXPECT_EQ(b.m_bUseAsLockMass, a.m_bUseAsLockMass);
        EXPECT_EQ(b.m_bUseSampleList1, a.m_bUseSampleList1);
        EXPECT_EQ(b.m_bUseSampleList2, a.m_bUseSampleList2);
    }
    CountedPointer<CFunctionExtension> ext = g.GetFunctionExtension();
    ASSERT_TRUE(ext);
    EXPECT_EQ(ext->GetTypeID(), "RIO_OPTIMIZE_EXTENSION");
    EXPECT_EQ(ext->Export(), f.GetFunctionExtension()->Export());
    // The extension that Read creates must point at the function that read it, not at f, which
    // wrote it.
    EXPECT_EQ(ext->GetParent(), &g);
    // f had 1, 1 and "ramp.prm" here. Seeing 0, 0 and an empty text in g confirms that these three
    // do not travel through the file.
    EXPECT_EQ(g.GetDREMode(), 0);
    EXPECT_EQ(g.UseProbeRampMethod(), 0);
    EXPECT_TRUE(g.GetProbeRampMethod().IsEmpty());
    EXPECT_FALSE(g.Describe().IsEmpty());
}

TEST_F(FunctionFile, SectionLayoutAndChannelMassText) {
    CString path = emptyFile("layout.exp");
    CParameterFile out(true);
    ExposedFunction f(&out, true);
    fillEveryField(f);
    // Saved as number 4 although the file holds no other section, so the heading takes its number
    // from the argument and not from a count of sections.
    ASSERT_EQ(f.Save(path, 4), 1);
    std::string text = iwtest::readFile(path.str());
    // An empty line, then the numbered heading, then the entries in their fixed order.
    EXPECT_EQ(text.rfind("\nFUNCTION 4\nFunction Type,", 0), 0u) << text;
    // The number at the end of a key is the channel, counted from 1. "Channel Mass_2_1" is
    // therefore the daughter mass of channel 1, and "Use Sample List_21" is the second list's mark
    // for channel 1.
    for (const char* line :
         {"Channel Mass1,195.0877\n", "Channel Mass_2_1,110.0712\n", "Channel Flag2,1\n",
          "Use Sample List_21,1\n", "Use Sample List2,1\n", "Use As Lock Mass3,1\n",
          "Number Of Channels,3\n", "FunctionExtension,RIO_OPTIMIZE_EXTENSION\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // These four comparisons pin the order of the blocks: the count, the channel entries, the
    // single settings after them, then the extension's type and last its data.
    EXPECT_LT(text.find("Number Of Channels,"), text.find("Channel Mass1,"));
    EXPECT_LT(text.find("Use Sample List_23,"), text.find("Fast Lock,"));
    EXPECT_LT(text.find("W Mode,"), text.find("FunctionExtension,"));
    EXPECT_LT(text.find("FunctionExtension,"), text.find("FunctionExtensionData,"));
}

// The channel flag is a yes or no: any set byte is written as 1, as it reads back.
TEST_F(FunctionFile, ChannelFlagIsWrittenAsZeroOrOne) {
    CString path = emptyFile("flag.exp");
    CParameterFile out(true);
    ExposedFunction f(&out, true);
    ASSERT_EQ(f.SetNumChannels(3), 1);
    f.GetSirStruct()[0].m_bChannelFlag = 2;
    f.GetSirStruct()[1].m_bChannelFlag = 255;
    f.GetSirStruct()[2].m_bChannelFlag = 0;
    ASSERT_EQ(f.Save(path, 1), 1);
    std::string text = iwtest::readFile(path.str());
    // The newlines on both sides make each match a whole line, so a flag written as 255 or 2 could
    // not pass for 1.
    for (const char* line : {"\nChannel Flag1,1\n", "\nChannel Flag2,1\n", "\nChannel Flag3,0\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

// Save appends to a file and does not create one: for a missing path it returns 0 and leaves
// nothing behind. This is why the other tests that save start from emptyFile.
TEST_F(FunctionFile, SavingAloneNeedsAnExistingFileAndSaysSo) {
    std::string path = dir + "/absent.exp";
    CString name(path);
    CParameterFile out(true);
    // Turns message boxes off for this parameter file, as the failed Save is expected here.
    out.setMessageBoxesEnabled(0);
    ExposedFunction f(&out, true);
    EXPECT_EQ(f.Save(name, 1), 0);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// With a null parameter file, Save and Read each show one box but still return 1, so a caller
// cannot tell from the result that nothing was done.
TEST_F(FunctionFile, NoParameterFileShowsTheBoxAndReadsNothing) {
    ionwright::MessageBoxRecorder boxes;
    CString path = emptyFile("none.exp");
    ExposedFunction f(nullptr, true);
    f.SetStartMass(321.0);
    EXPECT_EQ(f.Save(path, 1), 1);
    EXPECT_EQ(f.Read(path, 1, false), 1);
    // Read must not even reset the fields to defaults in this case: the 321 set above survives.
    EXPECT_DOUBLE_EQ(f.GetStartMass(), 321.0);
    EXPECT_EQ(iwtest::readFile(path.str()), "");
    auto shown = boxes.shown();
    // An ASSERT, because the lines below index both entries. The boxes are recorded in call order,
    // Save first and Read second.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Function error");
    EXPECT_EQ(shown[1].caption, "Function Read Error");
    EXPECT_NE(shown[0].text.find(path.str()), std::string::npos);
    // Masks the style so that all the bits of 0x10030 must be set, while other bits are free to
    // differ.
    EXPECT_EQ(shown[0].style & 0x10030u, 0x10030u);
}

// A section written by hand with Windows line ends, a three-digit exponent and only some keys.
TEST_F(FunctionFile, HandWrittenSectionReads) {
    std::string path = dir + "/hand.exp";
    // The second section carries a Start Mass of 999 to show that reading stops at the end of
    // section 1, where the value is 1e+002, that is 100.
    iwtest::writeFile(path, "FUNCTION 1\r\n"
                            "Function Type,Scan Type 2\r\n"
                            "Ion Mode,Electrospray\r\n"
                            "Polarity,Negative\r\n"
                            "Start Mass,1e+002\r\n"
                            "End Mass,1.5e+003\r\n"
                            "Number Of Channels,2\r\n"
                            "Channel Mass1,556.2771\r\n"
                            "Channel Mass2,1.2e+003\r\n"
                            "Use Sample List_22,1\r\n"
                            "\r\n"
                            "FUNCTION 2\r\n"
                            "Start Mass,999\r\n");
    CString name(path);
    CParameterFile in(true);
    ExposedFunction f(&in, true);
    ASSERT_EQ(f.Read(name, 1, false), 1);
    EXPECT_EQ(f.GetFunctionType(), FunctionType(2));
    EXPECT_EQ(f.GetPolarity(), POLARITY_NEGATIVE);
    EXPECT_DOUBLE_EQ(f.GetStartMass(), 100.0);
    EXPECT_DOUBLE_EQ(f.GetEndMass(), 1500.0);
    ASSERT_EQ(f.GetNumChannels(), 2);
    EXPECT_DOUBLE_EQ(f.GetSirStruct()[0].m_flMass, 556.2771);
    EXPECT_DOUBLE_EQ(f.GetSirStruct()[1].m_flMass, 1200.0);
    // "Use Sample List_22" means list 2, channel 2, hence index 1. Channel 1 has no such key and
    // stays false.
    EXPECT_TRUE(f.UseSampleList2(1));
    EXPECT_FALSE(f.UseSampleList2(0));
}

// A host function whose defaults are negative.
class NegativeByDefault : public ExposedFunction {
public:
    using ExposedFunction::ExposedFunction;
    // The base runs first, since the polarity it sets would otherwise replace the negative one.
    // C++ does not call this override while a base constructor is running, so a negative result in
    // the test below means that it ran on the finished object.
    int Initialise(bool hardDefaults, bool second) override {
        ExposedFunction::Initialise(hardDefaults, second);
        SetPolarity(POLARITY_NEGATIVE);
        return 1;
    }
};

TEST_F(FunctionFile, UnknownTextsKeepTheField) {
    std::string path = dir + "/unknown.exp";
    iwtest::writeFile(path, "FUNCTION 1\n"
                            "Function Type,No Such Scan\n"
                            "Polarity,Sideways\n"
                            "SIR Mode,Turbo\n"
                            "Start Mass,lots\n");
    CString name(path);
    CParameterFile in(true);
    NegativeByDefault f(&in, true);
    // Set before the read: the unknown text "Turbo" must leave this value in place, so it is still
    // 1 afterwards.
    f.SetSirMode(SIRModeType(1));
    ASSERT_EQ(f.Read(name, 1, false), 1);
    EXPECT_EQ(f.GetFunctionType(), FunctionType(0));
    // An unknown polarity text keeps the default instead of forcing positive.
    EXPECT_EQ(f.GetPolarity(), POLARITY_NEGATIVE);
    EXPECT_EQ(f.GetSirMode(), SIRModeType(1));
    EXPECT_EQ(f.GetNumChannels(), 0);
}

TEST_F(FunctionFile, ChannelCountAboveTheTableIsClamped) {
    // Channel n gets mass 100 + n, so a mass tells which record it came from. The table holds 32
    // records, and the last of them, index 31, must hold 132.
    std::string text = "FUNCTION 1\nNumber Of Channels,40\n";
    for (int n = 1; n <= 40; ++n)
        text += "Channel Mass" + std::to_string(n) + "," + std::to_string(100 + n) + "\n";
    std::string path = dir + "/forty.exp";
    iwtest::writeFile(path, text);
    CString name(path);
    CParameterFile in(true);
    ExposedFunction f(&in, true);
    ASSERT_EQ(f.Read(name, 1, false), 1);
    EXPECT_EQ(f.GetNumChannels(), 32);
    EXPECT_DOUBLE_EQ(f.GetSirStruct()[31].m_flMass, 132.0);
}

// Without a count in the section the count held before the read is used, and a count field that
// a derived class set beyond the table still reads only the table's records.
TEST_F(FunctionFile, AHeldCountBeyondTheTableReadsOnlyTheTable) {
    std::string text = "FUNCTION 1\n";
    for (int n = 1; n <= 40; ++n)
        text += "Channel Mass" + std::to_string(n) + "," + std::to_string(100 + n) + "\n";
    std::string path = dir + "/nocount.exp";
    iwtest::writeFile(path, text);
    CString name(path);
    CParameterFile in(true);
    ExposedFunction f(&in, true);
    // Puts 40 straight into the count field. The section has no count of its own, so Read meets
    // this value and has to limit its loop to the 32 records itself.
    f.forceChannelCount(40);
    f.setPrecursor(7.5); // the fields after the table
    ASSERT_EQ(f.SetResolution(2500.0), 1);
    ASSERT_EQ(f.Read(name, 1, false), 1);
    EXPECT_DOUBLE_EQ(f.GetSirStruct()[31].m_flMass, 132.0);
    // These two fields act as markers behind the table. The section names neither, so a 33rd
    // record written past the end, with mass 133, could show up as a changed value here.
    EXPECT_DOUBLE_EQ(f.GetPrecursor(), 7.5);
    EXPECT_DOUBLE_EQ(f.GetResolution(), 2500.0);
}

// Runs one read for each kind of extension entry. The first two cases must end without an
// extension, and the third must create one that exports the same data text it was given.
TEST_F(FunctionFile, ExtensionEntries) {
    struct Case {
        const char* type;
        const char* data;
        const char* expectType; // empty: no extension afterwards
    };
    // "RESOULTION" is the spelling the type itself reports through GetTypeID, as the check below
    // shows. Files carry the same text, so correcting it on one side only would break the match.
    const Case cases[] = {
        {"MCP_CHECK_EXTENSION", "1,0,0,0.15,0.3,a,b,0,0,100,5400,0,0,0,0", ""},
        {"NO_SUCH_EXTENSION", "1,2,3", ""},
        {"RESOULTION_CHECK_EXTENSION", "7,2,3,1500", "RESOULTION_CHECK_EXTENSION"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        std::string path = dir + "/ext.exp";
        iwtest::writeFile(path, std::string("FUNCTION 1\nFunctionExtension,") + c.type +
                                    "\nFunctionExtensionData," + c.data + "\n");
        CString name(path);
        CParameterFile in(true);
        ExposedFunction f(&in, true);
        // An extension held before the read is let go when the file names another or none.
        CountedPointer<CFunctionExtension> before(new CRioOptimiseExtension);
        f.SetFunctionExtension(before);
        // One reference is held by before and one by f. After the read only the local one is left,
        // so the count falls from 2 to 1 whether or not a new extension took its place.
        ASSERT_EQ(before->GetReferenceCount(), 2);
        ASSERT_EQ(f.Read(name, 1, false), 1);
        EXPECT_EQ(before->GetReferenceCount(), 1);
        CountedPointer<CFunctionExtension> after = f.GetFunctionExtension();
        // Tests the first character: an empty expectType starts with the terminating zero and
        // selects the branch without an extension.
        if (*c.expectType) {
            ASSERT_TRUE(after);
            EXPECT_EQ(after->GetTypeID(), c.expectType);
            EXPECT_EQ(after->Export(), c.data);
        } else {
            EXPECT_FALSE(after);
        }
    }
}

// Three values are too few for this type. Read does not turn the failed import into a return code:
// the exception passes through it to the caller.
TEST_F(FunctionFile, ShortExtensionDataFailsNamingTheType) {
    std::string path = dir + "/short.exp";
    iwtest::writeFile(path, "FUNCTION 1\nFunctionExtension,AUTOTUNE_EXTENSION\n"
                            "FunctionExtensionData,5,0,0\n");
    CString name(path);
    CParameterFile in(true);
    ExposedFunction f(&in, true);
    try {
        f.Read(name, 1, false);
        // Reached only if Read returns normally. Without it, a read that accepted the short data
        // would let the test pass unnoticed.
        FAIL() << "the import error should reach the caller";
    } catch (const std::runtime_error& e) {
        // The whole message is compared, so the type name at its end is part of what callers can
        // rely on.
        EXPECT_STREQ(e.what(), "Failed to import data for function extension type "
                               "AUTOTUNE_EXTENSION");
    }
}

} // namespace
