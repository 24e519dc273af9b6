/*
 * Checks what an acquisition experiment tells a data-file writer about itself. A test fills a
 * SimulatedAcquisitionExperiment after Init, opens a writer and runs ConfigureDataFile or one of
 * its parts; it then compares the calls logged by RecordingWriter, or reads the result back.
 * ConfigureDataFile sends the header values first, then the analog channels, then the functions
 * one by one, and gives up at the first function that fails. The last test needs no file: it
 * copies calibration coefficients between two record layouts.
 */
#include "DataFileSupport.h"

#include <ionwright/outside/rawdata/RawDataReader.h>
#include <ionwright/paramfile/ParameterFile.h>
#include <ionwright/services/MethodEditorClient.h>

#include <gmock/gmock.h>

#include <cstring>

using ionwright::SimulatedAcquisitionExperiment;
using ionwright::SimulatedAcquisitionFunction;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Replaces the lock mass hook with one that only notes the function it was given, so a test can
// count how often ConfigureDataFile picked one. The pointers are not owned.
class LockMassExperiment : public SimulatedAcquisitionExperiment {
public:
    std::vector<CGenDataFileFunction*> modified;

protected:
    void ModifyLockMassFunction(CGenDataFileFunction* f) override { modified.push_back(f); }
};

// Adds one function with the given polarity and returns it, so the caller can go on setting it up
// after it has joined the experiment. The tests never delete it.
SimulatedAcquisitionFunction* addFunction(CAcquisitionExperiment& e, Polarity polarity,
                                          InstrumentIonMode mode = InstrumentIonMode(0)) {
    auto* f = new SimulatedAcquisitionFunction(e.GetParamFile(), true);
    f->SetFunctionType(FunctionType(1));
    f->SetPolarity(polarity);
    f->SetIonMode(mode);
    e.AddFunction(f, 1);
    return f;
}

// Functions are numbered from 1, and both lookups return 0 for success. One that cannot be fetched
// adds no flag, so the vector comes out shorter and the comparison fails.
std::vector<int> lockMassFlags(CGenDataFile& w) {
    std::vector<int> flags;
    for (int n = 1; n <= w.GetNumFunctions(); ++n) {
        CGenDataFileFunctionHandle h;
        CGenDataFileFunction* f = nullptr;
        if (w.GetFunctionHandle(n, h) == 0 && h.GetFunction(f) == 0)
            flags.push_back(f->GetLockMass());
    }
    return flags;
}

class DataFileDescription : public IsolatedTest {};

} // namespace

TEST_F(DataFileDescription, ConfigureDataFileMakesItsCallsInOrder) {
    SimulatedAcquisitionExperiment e;
    e.Init();
    // Every slot gets its own text, so a logged call shows which slot it came from: SetJobCode T4
    // is slot 4.
    for (int n = 1; n <= 20; ++n)
        e.SetSampleText(n, CString("T") + CString(std::to_string(n)));
    e.SetTimeOffset(1.5f);
    e.SetSecondFile("second.raw", 1);
    e.AddListValue(4);
    e.AddListValue(6);
    e.SetAnalogChannel(2, "Flow", 1);
    addFunction(e, Polarity(1));
    addFunction(e, Polarity(1));

    RecordingWriter w;
    ASSERT_EQ(w.Open(path("order.raw").c_str()), 0);
    EXPECT_TRUE(e.ConfigureDataFile(&w, 1, false));

    // The order is part of the check and does not follow the slot numbers: slot 4 is sent first,
    // slot 1 seventh.
    const std::vector<std::string> header = {"SetJobCode T4",
                                             "SetTaskCode T5",
                                             "SetUserName T8",
                                             "SetInstrument T7",
                                             "SetConditions T2",
                                             "SetLaboratoryName T6",
                                             "SetSampleDescription T1",
                                             "SetSubmitter T3",
                                             "SetSampleID T9",
                                             "SetBottleNumber T10",
                                             "SetPlateDesc T11",
                                             "SetSolventDelay 1.500000",
                                             "SetCalMS1Static T12",
                                             "SetCalMS1Dynamic T13",
                                             "SetCalMS2Static T14",
                                             "SetCalMS2Dynamic T15",
                                             "SetCalMS1StaticParams T16",
                                             "SetCalMS1DynamicParams T17",
                                             "SetCalMS2StaticParams T18",
                                             "SetCalMS2DynamicParams T19",
                                             "SetAssociatedDatafile second.raw",
                                             "SetFluxtrainFunction 0 4",
                                             "SetFluxtrainFunction 1 6",
                                             "SetCalibrationFile T20"};
    // The two extra entries are the date and the time. Stopping here on a short log keeps the
    // slices below inside the vector.
    ASSERT_GE(w.calls.size(), header.size() + 2);
    EXPECT_THAT(std::vector<std::string>(w.calls.begin(), w.calls.begin() + long(header.size())),
                ElementsAreArray(header));
    EXPECT_THAT(w.calls[header.size()],
                ::testing::MatchesRegex("SetAcquiredDate [0-9]{2}-[A-Z][a-z]{2}-[0-9]{4}"));
    EXPECT_THAT(w.calls[header.size() + 1],
                ::testing::MatchesRegex("SetAcquiredTime [0-9]{2}:[0-9]{2}:[0-9]{2}"));
    // The experiment's date becomes the time of the run.
    EXPECT_FALSE(e.GetDate().IsEmpty());

    // All eight offsets are sent although no channel was given one, and channel 2 is described as
    // number 1 because it is the first enabled one. With lock mass off, no function is fetched
    // back from the writer.
    std::vector<std::string> rest(w.calls.begin() + long(header.size()) + 2, w.calls.end());
    EXPECT_THAT(rest,
                ElementsAre("SetAnalogSample 0", "SetAnalogOffset 0 0", "SetAnalogOffset 1 0",
                            "SetAnalogOffset 2 0", "SetAnalogOffset 3 0", "SetAnalogOffset 4 0",
                            "SetAnalogOffset 5 0", "SetAnalogOffset 6 0", "SetAnalogOffset 7 0",
                            "DescribeAnalogChannel 1 Flow 1 1", "AddFunction", "AddFunction"));
    w.Close();

    // What the writer made of it.
    ionwright::RawDataReader r;
    ASSERT_TRUE(r.open(path("order.raw"))) << r.error();
    EXPECT_EQ(r.headerValue("SampleID"), "T9");
    EXPECT_EQ(r.headerValue("Fluxtrain Func List"), "4,6");
    EXPECT_EQ(r.headerValue("Solvent Delay"), "1.500000");
    EXPECT_EQ(r.functions().size(), 2u);
}

TEST_F(DataFileDescription, LockMassGoesToTheFirstFunctionOfEachPolarity) {
    struct Case {
        std::vector<int> polarities;
        bool lockMass;
        std::vector<int> expected;
        size_t modified;
    };
    // In the first row function 1 is the first with polarity 1 and function 2 the first with
    // polarity 0, so both are flagged and passed to the hook; function 3 repeats polarity 0 and
    // stays at 0. With lockMass false nothing is flagged.
    const Case cases[] = {
        {{1, 0, 0}, true, {1, 1, 0}, 2},
        {{0, 0, 1, 0}, true, {1, 0, 1, 0}, 2},
        {{1, 1}, true, {1, 0}, 1},
        {{1, 0}, false, {0, 0}, 0},
    };
    int i = 0;
    for (const auto& c : cases) {
        LockMassExperiment e;
        e.Init();
        for (int p : c.polarities)
            addFunction(e, Polarity(p));
        CGenDataFile w;
        ASSERT_EQ(w.Open(path("lock" + std::to_string(i++) + ".raw").c_str()), 0);
        EXPECT_TRUE(e.ConfigureDataFile(&w, 1, c.lockMass));
        EXPECT_EQ(lockMassFlags(w), c.expected);
        EXPECT_EQ(e.modified.size(), c.modified);
    }
}

TEST_F(DataFileDescription, AFunctionThatCannotDescribeItselfFailsTheConfiguration) {
    // The base function does not describe itself; lock mass must not hide that.
    SimulatedAcquisitionExperiment e;
    e.Init();
    addFunction(e, Polarity(1));
    auto* plain = new CAcquisitionFunction(e.GetParamFile(), true);
    e.AddFunction(plain, 1);
    addFunction(e, Polarity(0));
    RecordingWriter w;
    ASSERT_EQ(w.Open(path("fail.raw").c_str()), 0);
    EXPECT_FALSE(e.ConfigureDataFile(&w, 1, true));
    // Functions after the failing one are not described.
    EXPECT_EQ(w.named("AddFunction").size(), 1u);
    // The result is the same without lock mass, and a null writer also gives false.
    EXPECT_FALSE(e.ConfigureDataFile(&w, 1, false));
    EXPECT_FALSE(e.ConfigureDataFile(nullptr, 1, false));
}

TEST_F(DataFileDescription, AnalogOffsetsFollowTheSimultaneousSamples) {
    struct Case {
        int simultaneous;
        int enabled;
        int sample;
        std::vector<std::string> offsets;
        std::string selector;
    };
    // With two simultaneous samples four offsets are sent instead of eight, and the value matches
    // the channel numbered like the sample: sample 2 gets 0.1 * 2 = 0.2. Six enabled channels put
    // it in the first two places, three enabled channels put sample 1's 0.1 in the first place
    // only, and the rest are 0. With one sample each channel's own offset goes out, enabled or
    // not, and the selector is 0 even though sample 2 was asked for.
    const Case cases[] = {
        {2,
         6,
         2,
         {"SetAnalogOffset 0 0.2", "SetAnalogOffset 1 0.2", "SetAnalogOffset 2 0",
          "SetAnalogOffset 3 0"},
         "SetAnalogSample 2"},
        {2,
         3,
         1,
         {"SetAnalogOffset 0 0.1", "SetAnalogOffset 1 0", "SetAnalogOffset 2 0",
          "SetAnalogOffset 3 0"},
         "SetAnalogSample 1"},
        {1,
         2,
         2,
         {"SetAnalogOffset 0 0.1", "SetAnalogOffset 1 0.2", "SetAnalogOffset 2 0.3",
          "SetAnalogOffset 3 0.4", "SetAnalogOffset 4 0.5", "SetAnalogOffset 5 0.6",
          "SetAnalogOffset 6 0.7", "SetAnalogOffset 7 0.8"},
         "SetAnalogSample 0"},
    };
    int i = 0;
    for (const auto& c : cases) {
        {
            // The setting has to be stored before the experiment below is created; the braces end
            // the client's life first.
            CMethodEditorClient store(-1, 0);
            ASSERT_EQ(store.SetProfileInt("Instrument", "Simultaneous Samples", c.simultaneous), 1);
        }
        SimulatedAcquisitionExperiment e;
        e.Init();
        for (int ch = 1; ch <= 8; ++ch) {
            // Channels count from 1 here and from 0 in the writer, so channel 1 shows up as
            // SetAnalogOffset 0 0.1.
            e.SetMUXAnalogOffset(ch, 0.1 * ch);
            e.SetAnalogChannel(ch, CString("Channel ") + CString(std::to_string(ch)),
                               ch <= c.enabled ? 1 : 0);
        }
        RecordingWriter w;
        ASSERT_EQ(w.Open(path("analog" + std::to_string(i++) + ".raw").c_str()), 0);
        e.ConfigureDataFileAnalogs(&w, c.sample);
        EXPECT_EQ(w.named("SetAnalogOffset"), c.offsets);
        EXPECT_EQ(w.named("SetAnalogSample"), std::vector<std::string>{c.selector});
        auto described = w.named("DescribeAnalogChannel");
        ASSERT_EQ(described.size(), size_t(c.enabled));
        EXPECT_EQ(described.back(), "DescribeAnalogChannel " + std::to_string(c.enabled) +
                                        " Channel " + std::to_string(c.enabled) + " " +
                                        std::to_string(c.enabled) + " " +
                                        std::to_string(c.enabled));
    }
}

TEST_F(DataFileDescription, OffsetsAMethodDidNotHoldAreNoOffsets) {
    SimulatedAcquisitionExperiment e;
    e.Init();
    // This value marks an entry the method did not hold. It must reach the writer as 0, not as the
    // marker itself.
    e.SetMUXAnalogOffset(1, CParameterFile::m_dDoubleNotInFile);
    e.SetMUXAnalogOffset(2, 0.5);
    RecordingWriter w;
    ASSERT_EQ(w.Open(path("notinfile.raw").c_str()), 0);
    e.ConfigureDataFileAnalogs(&w, 1);
    auto offsets = w.named("SetAnalogOffset");
    ASSERT_EQ(offsets.size(), 8u);
    EXPECT_EQ(offsets[0], "SetAnalogOffset 0 0");
    EXPECT_EQ(offsets[1], "SetAnalogOffset 1 0.5");
    // The method keeps what it read.
    EXPECT_EQ(e.GetMUXAnalogOffset(1), CParameterFile::m_dDoubleNotInFile);
}

TEST_F(DataFileDescription, OnlyEnabledChannelsAreDescribedAndCountedFromOne) {
    SimulatedAcquisitionExperiment e;
    e.Init();
    e.SetAnalogChannel(3, "UV", 1);
    e.SetAnalogChannel(7, "Pressure", 1);
    RecordingWriter w;
    ASSERT_EQ(w.Open(path("channels.raw").c_str()), 0);
    e.ConfigureDataFileAnalogs(&w, 1);
    EXPECT_THAT(
        w.named("DescribeAnalogChannel"),
        ElementsAre("DescribeAnalogChannel 1 UV 1 1", "DescribeAnalogChannel 2 Pressure 2 2"));
}

TEST_F(DataFileDescription, DataFileFunctionCodes) {
    struct Case {
        int mode, polarity, format;
        int ionCode, formatCode;
        bool formed;
    };
    // In the first four rows the ion code is twice the mode, plus 1 for polarity 0: mode 5 with
    // polarity 1 gives 10, mode 11 with polarity 0 gives 23. Modes 12 and 14 give 0 and still
    // count as formed, while mode 15, mode -1 and polarity 2 give 0 and return false. Formats 0, 1
    // and 2 map to 2, 5 and 6, and 7 also gives 6.
    const Case cases[] = {
        {0, 1, 0, 0, 2, true},   {0, 0, 1, 1, 5, true},  {5, 1, 2, 10, 6, true},
        {11, 0, 0, 23, 2, true}, {12, 1, 0, 0, 2, true}, {14, 0, 7, 0, 6, true},
        {15, 1, 0, 0, 2, false}, {3, 2, 0, 0, 2, false}, {-1, 1, 0, 0, 2, false},
    };
    for (const auto& c : cases) {
        SimulatedAcquisitionExperiment e;
        e.Init();
        auto* f = addFunction(e, Polarity(c.polarity), InstrumentIonMode(c.mode));
        f->SetDataFormat(DataFormat(c.format));
        f->SetStartTime(1.5);
        f->SetEndTime(4.0);
        f->SetScanTime(0.7);
        f->SetChannelDelay(0, 0.03);
        CGenDataFile w;
        ASSERT_EQ(w.Open(path("codes.raw").c_str(), true), 0);
        // The function is added to the file even when the result is false, so it can be fetched
        // and checked in those rows too.
        EXPECT_EQ(f->AddDataFileFunction(&w), c.formed) << c.mode << "/" << c.polarity;
        CGenDataFileFunctionHandle h;
        CGenDataFileFunction* d = nullptr;
        ASSERT_EQ(w.GetFunctionHandle(1, h), 0);
        ASSERT_EQ(h.GetFunction(d), 0);
        EXPECT_EQ(d->GetIonMode(), c.ionCode) << c.mode << "/" << c.polarity;
        EXPECT_EQ(d->GetDataFormat(), c.formatCode);
        // Start and end are converted from minutes to seconds, 1.5 * 60 = 90 and 4 * 60 = 240,
        // while scan time and delay pass unchanged.
        EXPECT_DOUBLE_EQ(d->GetStartTime(), 90.0);
        EXPECT_DOUBLE_EQ(d->GetEndTime(), 240.0);
        EXPECT_DOUBLE_EQ(d->GetScanTime(), 0.7);
        EXPECT_DOUBLE_EQ(d->GetInterScanDelay(), 0.03);
    }
}

TEST(CopyRawCalibCoeffs, CopiesUpToTheOrderAndZeroesTheRest) {
    struct Case {
        int32_t order;
        int32_t type;
        int32_t storedOrder;
        int copied;
        int32_t flag;
    };
    // An order of n means n + 1 coefficients, capped at six: order 7 is stored as 5 with 6 copied,
    // order 2 copies 3, and -1 is kept and copies none. The flag is 1 for type 1 and 0 for the
    // other types tried, 0 and 3.
    const Case cases[] = {{7, 1, 5, 6, 1}, {2, 3, 2, 3, 0}, {0, 1, 0, 1, 1}, {-1, 0, -1, 0, 0}};
    for (const auto& c : cases) {
        RawCalibCoEffs source{};
        source.m_nOrder = c.order;
        for (int i = 0; i < 6; ++i)
            source.m_dCoefficients[i] = 1.5 + i;
        source.m_nType = c.type;
        std::memcpy(source.m_abReference, "ABCDEFGH", 8);
        CGenDataFile::CalibCoefficients target;
        // The filling of -9 makes a coefficient that was left untouched differ from one set to
        // zero.
        for (double& d : target.m_dCoefficients)
            d = -9.0;
        CAcquisitionExperiment::CopyRawCalibCoeffs(source, target);
        EXPECT_EQ(target.m_nOrder, c.storedOrder);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(target.m_dCoefficients[i], i < c.copied ? 1.5 + i : 0.0)
                << c.order << " " << i;
        EXPECT_EQ(target.m_nType, c.flag);
        EXPECT_EQ(std::memcmp(target.m_abReference, "ABCDEFGH", 8), 0);
    }
    // The two layouts at their byte offsets.
    unsigned char bytes[64] = {};
    int32_t order = 1;
    double c0 = 2.25, c1 = -1.0;
    int32_t type = 1;
    std::memcpy(bytes, &order, 4);
    std::memcpy(bytes + 4, &c0, 8);
    std::memcpy(bytes + 12, &c1, 8);
    std::memcpy(bytes + 52, &type, 4);
    std::memcpy(bytes + 56, "12345678", 8);
    RawCalibCoEffs source;
    std::memcpy(&source, bytes, 64);
    CGenDataFile::CalibCoefficients target;
    CAcquisitionExperiment::CopyRawCalibCoeffs(source, target);
    // In the target the doubles start at 8, so the second is at 16, the flag at 56 and the
    // reference at 64, 72 bytes in all. A shifted field in either struct fails here.
    unsigned char out[72];
    std::memcpy(out, &target, 72);
    double got0, got1;
    int32_t gotFlag;
    std::memcpy(&got0, out + 8, 8);
    std::memcpy(&got1, out + 16, 8);
    std::memcpy(&gotFlag, out + 56, 4);
    EXPECT_EQ(got0, 2.25);
    EXPECT_EQ(got1, -1.0);
    EXPECT_EQ(gotFlag, 1);
    EXPECT_EQ(std::memcmp(out + 64, "12345678", 8), 0);
}
