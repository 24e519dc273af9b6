/*
 * Checks how one function of a saved method becomes a fixed binary record that can be handed over
 * through named global memory. The static conversions are tested first, on plain numbers, because
 * the record holds converted codes and not the method's own values. The larger test then saves a
 * two-function method, fills a header from the file, and compares raw bytes at fixed offsets, so a
 * moved field fails even if its getter still agrees. It goes on to pass the record through global
 * memory and to show that failed calls leave the old content in place.
 */
#include "DataFileSupport.h"

#include <ionwright/method/BasicAcquisitionExperiment.h>
#include <ionwright/method/MSFunctionHeader.h>
#include <ionwright/platform/MessageBox.h>

#include <cstring>

namespace {

class FunctionHeader : public IsolatedTest {};

// Copies the bytes out instead of casting the pointer, as a byte array promises neither the
// alignment nor the type that a direct read of T would need. Nothing checks the offset, so it must
// leave room for T inside the record.
template <class T> T at(const unsigned char* record, int offset) {
    T v;
    std::memcpy(&v, record + offset, sizeof v);
    return v;
}

} // namespace

TEST(MSFunctionHeaderCodes, FunctionTypes) {
    // Several types share a code, for example 1 and 44 both give 80, so the type cannot be
    // recovered from the code. Types without a code, including negative ones, give 0.
    const std::pair<int, int> cases[] = {
        {1, 80},   {44, 80},  {2, 41},   {34, 41},  {54, 41},  {4, 2},    {5, 47},   {10, 47},
        {6, 45},   {11, 6},   {17, 82},  {51, 82},  {18, 83},  {63, 83},  {19, 81},  {22, 81},
        {24, 110}, {25, 111}, {26, 112}, {47, 112}, {27, 113}, {65, 113}, {28, 114}, {67, 114},
        {29, 115}, {66, 115}, {30, 116}, {31, 117}, {36, 118}, {46, 118}, {55, 30},  {56, 53},
        {57, 22},  {58, 14},  {59, 26},  {3, 0},    {0, 0},    {68, 0},   {-4, 0},
    };
    for (auto [type, code] : cases)
        EXPECT_EQ(CMSFunctionHeader::ConvertFunctionTypeToTRNFunctionCode(FunctionType(type)), code)
            << type;
}

TEST(MSFunctionHeaderCodes, IonModesBothWaysAndPolarityAndChannelTime) {
    const std::pair<int, int> modes[] = {{0, 14},  {1, 10}, {2, 15}, {3, 1}, {5, 2},
                                         {11, 11}, {4, 0},  {12, 0}, {-1, 0}};
    for (auto [mode, code] : modes)
        EXPECT_EQ(CMSFunctionHeader::ConvertFunctionIonModeToTRNIonMode(InstrumentIonMode(mode)),
                  code)
            << mode;
    // The way back is not an exact inverse. Mode 3 becomes code 1, but code 1 becomes mode 1. An
    // unknown code such as 99 passes through unchanged, whereas an unknown mode becomes 0.
    const std::pair<int, int> back[] = {{10, 1}, {11, 11}, {14, 0}, {15, 2},
                                        {1, 1},  {2, 2},   {99, 99}};
    for (auto [code, mode] : back)
        EXPECT_EQ(CMSFunctionHeader::ConvertTRNIonModeToFunctionIonMode(code), mode) << code;
    EXPECT_EQ(CMSFunctionHeader::ConvertFunctionPolarityToTRNNegPolarity(Polarity(0)), 1);
    EXPECT_EQ(CMSFunctionHeader::ConvertFunctionPolarityToTRNNegPolarity(Polarity(1)), 0);
    // The fraction is cut off, not rounded, so 12.99 gives 12. The result is held between 0 and
    // 65535, the range of an unsigned 16-bit number.
    EXPECT_EQ(CMSFunctionHeader::ConvertFunctionSIRTimeToTRNChannelTime(12.99), 12);
    EXPECT_EQ(CMSFunctionHeader::ConvertFunctionSIRTimeToTRNChannelTime(0.5), 0);
    EXPECT_EQ(CMSFunctionHeader::ConvertFunctionSIRTimeToTRNChannelTime(-3.0), 0);
    EXPECT_EQ(CMSFunctionHeader::ConvertFunctionSIRTimeToTRNChannelTime(1e9), 65535);
}

TEST_F(FunctionHeader, InitialiseFromAMethodFillsTheRecordAtItsOffsets) {
    CBasicAcquisitionExperiment e;
    e.Init();
    for (int i = 0; i < 2; ++i) {
        auto* f = new CAcquisitionFunction(e.GetParamFile(), true);
        f->SetFunctionType(FunctionType(i == 0 ? 1 : 55));
        // The functions start at 120.5 and 121.5, which lets the record show which of them was
        // taken.
        f->SetStartMass(120.5 + i);
        f->SetEndMass(990.0);
        f->SetScanTime(0.8);
        f->SetChannelDelay(0, 0.02);
        f->SetIonMode(InstrumentIonMode(i == 0 ? 0 : 2));
        f->SetPolarity(Polarity(i == 0 ? 1 : 0));
        e.AddFunction(f, 1);
    }
    CString method = path("header.exp").c_str();
    ASSERT_EQ(e.Save(method), 1);

    CMSFunctionHeader h;
    for (int i = 0; i < CMSFunctionHeader::kRecordSize; ++i)
        EXPECT_EQ(h.GetRecord()[i], 0);
    // Functions count from 1, so 2 picks the one built with i = 1. Its type 55 becomes code 30 at
    // offset 80, ion mode 2 becomes 15 at offset 88, and polarity 0 becomes 1 at offset 96.
    ASSERT_EQ(h.Initialise(method, 2), 1);
    const unsigned char* r = h.GetRecord();
    EXPECT_EQ(at<double>(r, 0), 121.5);
    EXPECT_EQ(at<double>(r, 8), 990.0);
    for (int i = 16; i < 64; ++i)
        EXPECT_EQ(r[i], 0) << i;
    EXPECT_EQ(at<double>(r, 64), 0.8);
    EXPECT_EQ(at<double>(r, 72), 0.02);
    EXPECT_EQ(at<int32_t>(r, 80), 30);
    EXPECT_EQ(at<int32_t>(r, 84), 0);
    EXPECT_EQ(at<int32_t>(r, 88), 15);
    EXPECT_EQ(at<int32_t>(r, 92), 0);
    EXPECT_EQ(at<int32_t>(r, 96), 1);

    // Out of range or unreadable: the record stays.
    EXPECT_EQ(h.Initialise(method, 3), 0);
    EXPECT_EQ(h.Initialise(method, 0), 0);
    EXPECT_EQ(h.Initialise(CString(path("missing.exp").c_str()), 1), 0);
    EXPECT_EQ(h.GetStartMass(), 121.5);

    // Through named global memory, and assignment copies all of it.
    std::string name = "fh_" + name_;
    ASSERT_EQ(h.Write(name.c_str()), 1);
    CMSFunctionHeader other;
    ASSERT_EQ(other.Read(name.c_str()), 1);
    // The comparison runs past the last field checked above, which ends at byte 100, so trailing
    // bytes must be carried over too.
    EXPECT_EQ(std::memcmp(other.GetRecord(), h.GetRecord(), 104), 0);
    CMSFunctionHeader copy;
    copy = other;
    EXPECT_EQ(copy.GetFunctionCode(), 30);
    // Without arguments Initialise clears the record. The copy was taken before this.
    other.Initialise();
    EXPECT_EQ(other.GetStartMass(), 0.0);

    CMSFunctionHeader untouched;
    ASSERT_EQ(untouched.Initialise(method, 1), 1);
    EXPECT_EQ(untouched.Read(("none_" + name_).c_str()), 0);
    // Code 80 comes from function 1 of the method, so the failed read has not cleared or
    // overwritten the record.
    EXPECT_EQ(untouched.GetFunctionCode(), 80);
    CGlobalMemory::Remove(name.c_str());
}

TEST_F(FunctionHeader, AnUnreadableMethodShowsNoMessage) {
    // Describing a function for another process is no place for a box the user must answer.
    ionwright::MessageBoxRecorder boxes;
    CMSFunctionHeader h;
    EXPECT_EQ(h.Initialise(CString(path("missing.exp").c_str()), 1), 0);
    // The failure is reported by the return value alone, and the header that was never filled
    // still holds 0.
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(h.GetFunctionCode(), 0);
}
