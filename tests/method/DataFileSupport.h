/*
 * Gives the data-file tests an isolated fixture, a writer that notes what reaches it, and a way to
 * put one made-up scan into the share. SetUp has to run first, because it chooses the share and
 * the registry folder that later calls use. The writer appends to its lists before it passes an
 * operation on, so their order is the order of the calls. A test can then compare the recorded
 * values with the simple number series that publish generates.
 */
#pragma once
// Shared by the data-file tests: a test of its own share and registry, a writer that records
// every call that reaches it (derived from ours, so the file is still written), and publishing.
#include "common/Scratch.h"

#include <ionwright/method/AcquisitionSimulator.h>
#include <ionwright/outside/rawdata/GenDataFile.h>
#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Each test publishes into a share and writes settings of its own: ctest runs tests at once.
class IsolatedTest : public iwtest::ScratchTest {
protected:
    // Suite and test name together make the share name. With the prefix ci in the environment a
    // test Foo.Bar gets ci_Foo_Bar, and with no prefix iwt_Foo_Bar.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        name_ = std::string(info->test_suite_name()) + "_" + info->name();
        const char* prefix = std::getenv("IONWRIGHT_SHM_PREFIX");
        env_.set("IONWRIGHT_SHM_PREFIX", std::string(prefix ? prefix : "iwt") + "_" + name_);
        env_.set("IONWRIGHT_REGISTRY_DIR", path("registry"));
    }
    // Runs after the test body even when a fatal assertion ended it early, so the share does not
    // outlive its test.
    void TearDown() override { ionwright::removeAcquisitionShare(); }

    std::string name_;
    // Refers into a member of the base class. Base members are built first, so the reference is
    // valid from construction on.
    const std::filesystem::path& dir_ = scratch_.dir();
};

// Records each operation with its arguments, then lets our writer do it.
class RecordingWriter : public CGenDataFile {
public:
    // The numbers are copied during the call, so a test can look at them after the caller's
    // buffers are gone. Of the point data only the first mass and intensity are kept; both stay 0
    // for an empty scan.
    struct Scan {
        char store; // 'A' or 'B'
        int function;
        UINT nFlags;
        double low, high, rt;
        int points;
        double firstMass;
        float firstIntensity;
        // Tells whether the optional last array was passed at all; its contents are not recorded.
        bool extra;
        unsigned acquisitionFlags;
        // The two values are read whether or not the statistic is set, so look at the flag before
        // relying on the value.
        bool stat33, stat34;
        float value33, value34;
    };
    // An entry is added before our writer runs, so an operation it refuses is listed too.
    std::vector<std::string> calls;
    std::vector<Scan> scans;
    struct Analog {
        int samples, channels;
        double time;
    };
    std::vector<Analog> analogs;

    void log(std::string s) { calls.push_back(std::move(s)); }

// Records a text setter and hands it to our writer (a qualified call: no virtual dispatch).
#define IW_RECORD_TEXT(Name)                                                                       \
    int Name(const char* s) override {                                                             \
        log(std::string(#Name " ") + t(s));                                                        \
        return CGenDataFile::Name(s);                                                              \
    }
    // Building a std::string from a null pointer is undefined. The substitute text also lets a
    // test tell a null argument from an empty one.
    static std::string t(const char* s) {
        return s ? s : "(null)";
    }

    IW_RECORD_TEXT(SetJobCode)
    IW_RECORD_TEXT(SetTaskCode)
    IW_RECORD_TEXT(SetUserName)
    IW_RECORD_TEXT(SetInstrument)
    IW_RECORD_TEXT(SetConditions)
    IW_RECORD_TEXT(SetLaboratoryName)
    IW_RECORD_TEXT(SetSampleDescription)
    IW_RECORD_TEXT(SetSubmitter)
    IW_RECORD_TEXT(SetSampleID)
    IW_RECORD_TEXT(SetBottleNumber)
    IW_RECORD_TEXT(SetPlateDesc)
    int SetSolventDelay(float m) override {
        // std::to_string writes six decimals: a delay of 1.5 is logged as SetSolventDelay
        // 1.500000.
        log("SetSolventDelay " + std::to_string(m));
        return CGenDataFile::SetSolventDelay(m);
    }
    IW_RECORD_TEXT(SetCalMS1Static)
    IW_RECORD_TEXT(SetCalMS1Dynamic)
    IW_RECORD_TEXT(SetCalMS2Static)
    IW_RECORD_TEXT(SetCalMS2Dynamic)
    IW_RECORD_TEXT(SetCalMS1StaticParams)
    IW_RECORD_TEXT(SetCalMS1DynamicParams)
    IW_RECORD_TEXT(SetCalMS2StaticParams)
    IW_RECORD_TEXT(SetCalMS2DynamicParams)
    IW_RECORD_TEXT(SetAssociatedDatafile)
    int SetFluxtrainFunction(int i, int32_t v) override {
        log("SetFluxtrainFunction " + std::to_string(i) + " " + std::to_string(v));
        return CGenDataFile::SetFluxtrainFunction(i, v);
    }
    IW_RECORD_TEXT(SetCalibrationFile)
    IW_RECORD_TEXT(SetAcquiredDate)
    IW_RECORD_TEXT(SetAcquiredTime)
    int SetAnalogSample(int n) override {
        log("SetAnalogSample " + std::to_string(n));
        return CGenDataFile::SetAnalogSample(n);
    }
    int SetAnalogOffset(int c, double v) override {
        char b[64];
        // %g drops trailing zeros, unlike std::to_string: channel 3 with 1.25 becomes
        // SetAnalogOffset 3 1.25.
        std::snprintf(b, sizeof b, "SetAnalogOffset %d %g", c, v);
        log(b);
        return CGenDataFile::SetAnalogOffset(c, v);
    }
    int DescribeAnalogChannel(int k, const char* d, int c, int o) override {
        log("DescribeAnalogChannel " + std::to_string(k) + " " + t(d) + " " + std::to_string(c) +
            " " + std::to_string(o));
        return CGenDataFile::DescribeAnalogChannel(k, d, c, o);
    }
    int AddFunction(const CGenDataFileFunction& f) override {
        log("AddFunction");
        return CGenDataFile::AddFunction(f);
    }
    int GetFunctionHandle(int n, CGenDataFileFunctionHandle& h) override {
        log("GetFunctionHandle " + std::to_string(n));
        return CGenDataFile::GetFunctionHandle(n, h);
    }
    int SetUpdate(BOOL b) override {
        log(std::string("SetUpdate ") + (b ? "1" : "0"));
        return CGenDataFile::SetUpdate(b);
    }
    int StoreScan(int fn, COptScanStats& st, SScanFlags& fl, UINT nf, double lo, double hi,
                  double rt, const void* m, const void* i, const void* fb, const void* x, int n,
                  int r1, int r2) override {
        // Statistics and flags come by non-const reference. Noting them first records what the
        // caller handed in, before our writer can change them.
        note('A', fn, st, fl, nf, lo, hi, rt, m, i, x, n);
        return CGenDataFile::StoreScan(fn, st, fl, nf, lo, hi, rt, m, i, fb, x, n, r1, r2);
    }
    int StoreProfileScan(int fn, COptScanStats& st, SScanFlags& fl, UINT nf, double lo, double hi,
                         double rt, const void* m, const void* i, const void* fb, const void* x,
                         int n, int r1, int r2) override {
        note('B', fn, st, fl, nf, lo, hi, rt, m, i, x, n);
        return CGenDataFile::StoreProfileScan(fn, st, fl, nf, lo, hi, rt, m, i, fb, x, n, r1, r2);
    }
    int StoreAnalogScan(int s, int c, const void* block) override {
        double time = 0.0;
        // The block is reckoned as c + 1 values of four bytes for each sample. One channel and one
        // sample give 2 * 1 * 4 = 8 bytes, just enough for the leading double; with no channel
        // there are 4, and the time stays 0.
        if ((c + 1) * s * 4 >= 8)
            std::memcpy(&time, block, 8);
        analogs.push_back({s, c, time});
        log("StoreAnalogScan");
        return CGenDataFile::StoreAnalogScan(s, c, block);
    }

    // The calls whose name starts with the prefix.
    std::vector<std::string> named(const std::string& prefix) const {
        std::vector<std::string> out;
        // SetCalMS1Static also finds SetCalMS1StaticParams. End the prefix with a space to get one
        // setter alone.
        for (const auto& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                out.push_back(c);
        return out;
    }

private:
    void note(char store, int fn, COptScanStats& st, SScanFlags& fl, UINT nf, double lo, double hi,
              double rt, const void* m, const void* i, const void* x, int n) {
        // Values are matched to fields by position, so a field added to Scan needs its place here
        // as well.
        Scan s{store,
               fn,
               nf,
               lo,
               hi,
               rt,
               n,
               0.0,
               0.0f,
               x != nullptr,
               fl.GetAcquisitionFlags(),
               st.IsSet(33),
               st.IsSet(34),
               st.GetValue(33),
               st.GetValue(34)};
        // With no points the arrays are not touched and may be null. Otherwise a mass is an 8-byte
        // double and an intensity a 4-byte float.
        if (n > 0) {
            std::memcpy(&s.firstMass, m, 8);
            std::memcpy(&s.firstIntensity, i, 4);
        }
        scans.push_back(s);
        log(std::string("Store") + store);
    }
};

// Publishes one scan as the acquisition system would.
inline bool publish(unsigned int function, double seconds, int kind, int subKind, int points = 3,
                    bool mca = false, bool skip = false, int arrayPoints = -1,
                    double firstMass = 100.0) {
    // A negative count means as many elements as points. Passing another number publishes arrays
    // whose length differs from the announced point count.
    if (arrayPoints < 0)
        arrayPoints = points;
    const size_t n = static_cast<size_t>(arrayPoints);
    std::vector<double> masses(n), alt(n);
    std::vector<float> intensities(n), extra(n);
    // Three points give masses 100, 101, 102, intensities 10, 20, 30 and second masses from 5000,
    // far enough apart that a mix-up of the arrays shows.
    for (int k = 0; k < arrayPoints; ++k) {
        masses[size_t(k)] = firstMass + k;
        alt[size_t(k)] = 5000.0 + k;
        intensities[size_t(k)] = float(10 * (k + 1));
        extra[size_t(k)] = 0.5f;
    }
    // The entries point into the local vectors, which live until PublishScan has returned.
    const ionwright::AcqArray arrays[4] = {{masses.data(), 8, uint32_t(arrayPoints)},
                                           {intensities.data(), 4, uint32_t(arrayPoints)},
                                           {extra.data(), 4, uint32_t(arrayPoints)},
                                           {alt.data(), 8, uint32_t(arrayPoints)}};
    const uint8_t flags[2] = {7, 9};
    // Zeroes the whole record, so fields not assigned below are 0.
    AcqScanRecord r{};
    r.dTime = seconds;
    r.nFunction = function;
    r.nScanKind = kind;
    r.nSubKind = subKind;
    // The low half of 0x5A is 0xA; the 5 above it must not turn up among the scan's flags.
    r.byFlagBits = 0x5A; // only the low four bits are the scan's flags
    r.byMCA = mca ? 1 : 0;
    r.bySkip = skip ? 1 : 0;
    ionwright::AcquisitionPublisher p;
    return p.PublishScan(r, points, 50.0, 950.0, arrays, flags) == 1;
}
