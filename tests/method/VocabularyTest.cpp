/*
 * Checks how the enumerations of an acquisition function turn into texts and back through
 * CAcquisitionFunctionVocabulary. Plain enumeration texts are compared with the string table by
 * id, while the combined names of ion mode and polarity are compared with literals. The readers
 * return 1 for a known text and 0 otherwise, and what a rejected text does to the output differs
 * between enumerations, so many outputs start at a value that would show an unwanted or a missing
 * write. The display names also depend on one word in the acquisition interface share, which
 * AlternatingSource sets for a scope and puts back to 0.
 */
#include <ionwright/definitions/FunctionVocabulary.h>
#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>
#include <ionwright/outside/ResourceModule.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using V = CAcquisitionFunctionVocabulary;

// Expected texts are fetched by id, so rewording the table does not break these tests. An absent
// id gives an empty text, not an error.
CString res(UINT id) {
    return CString(ionwright::loadStringResource(id));
}

TEST(VocabularyFunctionType, EveryTypeWithATextReadsBack) {
    for (int v = 1; v <= 67; ++v) {
        // These two numbers have no text of their own; ValuesWithoutTextAreNotPreserved covers
        // them.
        if (v == 37 || v == 39)
            continue;
        CString text = V::ConvertTypeToString(FunctionType(v));
        ASSERT_FALSE(text.IsEmpty()) << v;
        // 22042 is the text for a value without a name. It is not empty, so the check above would
        // not notice a type that fell back to it.
        EXPECT_NE(text, res(22042)) << v;
        FunctionType back = FUNCTION_TYPE_NONE;
        EXPECT_EQ(V::ConvertStringToType(text, back), 1) << v;
        EXPECT_EQ(back, v) << text.str();
    }
}

// Pins ids that do not follow the type numbers: 17, 18 and 19 map to 22094, 22096 and 22095, so an
// id cannot be computed from the type.
TEST(VocabularyFunctionType, ResourceIdentifiers) {
    struct Case {
        int value;
        UINT id;
    } cases[] = {{0, 22042},  {1, 22041},  {2, 22040},  {3, 22080},  {17, 22094}, {18, 22096},
                 {19, 22095}, {20, 22097}, {32, 27016}, {34, 22027}, {42, 27045}, {49, 50726},
                 {51, 22404}, {55, 22129}, {64, 50739}, {65, 57713}, {67, 57716}};
    for (const auto& c : cases)
        EXPECT_EQ(V::ConvertTypeToString(FunctionType(c.value)), res(c.id)) << c.value;
}

// A value without a name is written as text 22042, which the reader refuses. The number is
// therefore lost in a round trip, and the caller keeps what the variable held before.
TEST(VocabularyFunctionType, ValuesWithoutTextAreNotPreserved) {
    for (int v : {0, 37, 39, 68, -1, 1000}) {
        CString text = V::ConvertTypeToString(FunctionType(v));
        EXPECT_EQ(text, res(22042)) << v;
        // 5 is not among the values tried, so a write by the reader would show.
        FunctionType kept = FunctionType(5);
        EXPECT_EQ(V::ConvertStringToType(text, kept), 0) << v;
        EXPECT_EQ(kept, 5);
    }
    FunctionType kept = FunctionType(9);
    EXPECT_EQ(V::ConvertStringToType(CString(""), kept), 0);
    EXPECT_EQ(V::ConvertStringToType(CString("no such type"), kept), 0);
    EXPECT_EQ(kept, 9);
}

// Only POLARITY_NEGATIVE is written as negative here; the stray value 7 gets the positive text.
TEST(VocabularyPolarity, TextsAndFallback) {
    EXPECT_EQ(V::ConvertTypeToString(POLARITY_NEGATIVE), res(23020));
    EXPECT_EQ(V::ConvertTypeToString(POLARITY_POSITIVE), res(23019));
    EXPECT_EQ(V::ConvertTypeToString(Polarity(7)), res(23019));
    Polarity p = POLARITY_POSITIVE;
    EXPECT_EQ(V::ConvertStringToType(res(23020), p), 1);
    EXPECT_EQ(p, POLARITY_NEGATIVE);
    EXPECT_EQ(V::ConvertStringToType(res(23019), p), 1);
    EXPECT_EQ(p, POLARITY_POSITIVE);
    // Set to negative first, because a rejected text does not leave the variable alone as a
    // function type does: it resets it to positive while still returning 0.
    p = POLARITY_NEGATIVE;
    EXPECT_EQ(V::ConvertStringToType(CString("sideways"), p), 0);
    EXPECT_EQ(p, POLARITY_POSITIVE);
}

// Modes 7, 12, 13 and -2 share text 23021 with mode 0, so writing them and reading back yields 0.
TEST(VocabularyIonMode, SingleTexts) {
    struct Case {
        int mode;
        UINT id;
    } cases[] = {{0, 23021},  {1, 23022}, {2, 23023},  {3, 23024},  {4, 23025},
                 {5, 23026},  {6, 23033}, {8, 23137},  {9, 23035},  {10, 23036},
                 {11, 23038}, {7, 23021}, {12, 23021}, {13, 23021}, {-2, 23021}};
    for (const auto& c : cases) {
        EXPECT_EQ(V::ConvertTypeToString(InstrumentIonMode(c.mode)), res(c.id)) << c.mode;
        // 99 is no expected result, so a reader that returned 1 without storing a mode would fail.
        InstrumentIonMode back = InstrumentIonMode(99);
        EXPECT_EQ(V::ConvertStringToType(res(c.id), back), 1) << c.mode;
        // 7, 12 and the modes outside the table come back as electrospray.
        int expected = c.mode == 7 || c.mode == 12 || c.mode < 0 || c.mode > 12 ? 0 : c.mode;
        EXPECT_EQ(back, expected);
    }
    // None of the modes above is written as 23040, yet the reader accepts that text. An unknown
    // text then leaves the mode as it was.
    InstrumentIonMode m = ION_MODE_EI;
    EXPECT_EQ(V::ConvertStringToType(res(23040), m), 1);
    EXPECT_EQ(m, ION_MODE_NANOFLOW);
    EXPECT_EQ(V::ConvertStringToType(CString("Plasma"), m), 0);
    EXPECT_EQ(m, ION_MODE_NANOFLOW);
}

// The two enumerations fall back in opposite ways. An unknown SIR mode has an empty text and an
// unknown SIR text resets the variable to mode 0; an unknown data format is written as format 0,
// but an unknown format text leaves the variable unchanged.
TEST(VocabularySirModeAndDataFormat, TextsAndFallbacks) {
    EXPECT_EQ(V::ConvertTypeToString(SIR_MODE_0), res(23031));
    EXPECT_EQ(V::ConvertTypeToString(SIR_MODE_1), res(23032));
    EXPECT_EQ(V::ConvertTypeToString(SIRModeType(2)), CString());
    SIRModeType s = SIR_MODE_0;
    EXPECT_EQ(V::ConvertStringToType(res(23032), s), 1);
    EXPECT_EQ(s, SIR_MODE_1);
    EXPECT_EQ(V::ConvertStringToType(CString("x"), s), 0);
    EXPECT_EQ(s, SIR_MODE_0);

    EXPECT_EQ(V::ConvertTypeToString(DATA_FORMAT_0), res(23027));
    EXPECT_EQ(V::ConvertTypeToString(DATA_FORMAT_1), res(23028));
    EXPECT_EQ(V::ConvertTypeToString(DATA_FORMAT_2), res(23029));
    EXPECT_EQ(V::ConvertTypeToString(DataFormat(3)), res(23027));
    DataFormat f = DATA_FORMAT_1;
    EXPECT_EQ(V::ConvertStringToType(res(23029), f), 1);
    EXPECT_EQ(f, DATA_FORMAT_2);
    EXPECT_EQ(V::ConvertStringToType(CString("x"), f), 0);
    EXPECT_EQ(f, DATA_FORMAT_2);
}

// API and APcI are two spellings of mode 1. ICP is listed with a plus only, since the reader
// refuses "ICP-".
TEST(VocabularyCombined, NamesReadAsModeAndPolarity) {
    struct Case {
        const char* text;
        int mode;
        int polarity;
    } cases[] = {
        {"ES+", 0, 1},        {"ES-", 0, 0},    {"API+", 1, 1},   {"APcI+", 1, 1},
        {"API-", 1, 0},       {"APcI-", 1, 0},  {"APPI+", 10, 1}, {"APPI-", 10, 0},
        {"LDI+", 2, 1},       {"LDI-", 2, 0},   {"EI+", 3, 1},    {"EI-", 3, 0},
        {"FI+", 4, 1},        {"FI-", 4, 0},    {"FD+", 9, 1},    {"FD-", 9, 0},
        {"CI+", 5, 1},        {"CI-", 5, 0},    {"LSIMS+", 6, 1}, {"LSIMS-", 6, 0},
        {"ICP+", 8, 1},       {"ASAP+", 11, 1}, {"ASAP-", 11, 0}, {"NanoFlow+", 12, 1},
        {"NanoFlow-", 12, 0},
    };
    for (const auto& c : cases) {
        InstrumentIonMode m = InstrumentIonMode(99);
        Polarity p = Polarity(99);
        EXPECT_EQ(V::ConvertStringToType(CString(c.text), m, p), 1) << c.text;
        EXPECT_EQ(m, c.mode) << c.text;
        EXPECT_EQ(p, c.polarity) << c.text;
        // The overload with four arguments takes the same names and must overwrite the 99 with the
        // single-source value.
        MultipleIonMode multiple = MultipleIonMode(99);
        EXPECT_EQ(V::ConvertStringToType(CString(c.text), m, p, multiple), 1) << c.text;
        EXPECT_EQ(multiple, MULTIPLE_ION_MODE_SINGLE);
    }
}

// Names must match exactly: wrong case, a missing sign or a trailing blank is enough for refusal.
// The two alternating names are refused here because this overload has no output for them; the one
// with four arguments accepts both.
TEST(VocabularyCombined, RejectedNamesLeaveTheOutputs) {
    for (const char* text : {"ICP-", "es+", "Es+", "ES", "ES+ ", "", "Bimox+", "APPI+/APcI+"}) {
        InstrumentIonMode m = ION_MODE_FD;
        Polarity p = POLARITY_NEGATIVE;
        EXPECT_EQ(V::ConvertStringToType(CString(text), m, p), 0) << text;
        EXPECT_EQ(m, ION_MODE_FD);
        EXPECT_EQ(p, POLARITY_NEGATIVE);
    }
    // Lower case is rejected by every reader.
    CString lower("es+");
    FunctionType t = FunctionType(3);
    InstrumentIonMode m = ION_MODE_CI;
    Polarity p = POLARITY_NEGATIVE;
    // Starts at something other than single, because this output is reset even when the name is
    // refused, while the ion mode keeps its value.
    MultipleIonMode multiple = MULTIPLE_ION_MODE_ES_APCI;
    EXPECT_EQ(V::ConvertStringToType(lower, t), 0);
    EXPECT_EQ(V::ConvertStringToType(lower, m), 0);
    // The polarity reader resets p to positive when it refuses a text, so p no longer holds its
    // starting value after this call.
    EXPECT_EQ(V::ConvertStringToType(lower, p), 0);
    EXPECT_EQ(V::ConvertStringToType(lower, m, p, multiple), 0);
    EXPECT_EQ(multiple, MULTIPLE_ION_MODE_SINGLE);
    EXPECT_EQ(m, ION_MODE_CI);
}

// An alternating name yields one ion mode plus the kind of alternation: APPI/APcI gives mode 10
// with kind 2, Bimox gives mode 0 with kind 1.
TEST(VocabularyCombined, AlternatingNames) {
    struct Case {
        const char* text;
        int mode, polarity, multiple;
    } cases[] = {{"APPI+/APcI+", 10, 1, 2},
                 {"APPI-/APcI-", 10, 0, 2},
                 {"Bimox+", 0, 1, 1},
                 {"Bimox-", 0, 0, 1}};
    for (const auto& c : cases) {
        InstrumentIonMode m = ION_MODE_EI;
        Polarity p = Polarity(5);
        MultipleIonMode multiple = MULTIPLE_ION_MODE_SINGLE;
        EXPECT_EQ(V::ConvertStringToType(CString(c.text), m, p, multiple), 1) << c.text;
        EXPECT_EQ(m, c.mode);
        EXPECT_EQ(p, c.polarity);
        EXPECT_EQ(multiple, c.multiple);
    }
}

// Sets area 63 of the acquisition interface share for the life of the object.
class AlternatingSource {
public:
    explicit AlternatingSource(int32_t mode) { set(mode); }
    // Writes 0, the single-source value, not the word found at construction. Nested objects would
    // therefore cancel the outer one, so each must end before the next begins.
    ~AlternatingSource() { set(0); }

private:
    // A separate void function, because ASSERT_EQ returns from the function it stands in and
    // cannot be used in a constructor or destructor.
    static void set(int32_t mode) {
        ASSERT_EQ(CAcquisitionInterfaceShare::SetDataArea(eAcqMultipleIonMode, &mode, 4), 1);
    }
};

// Modes 12 and 42 have no display name, so just the sign is left, and nothing at all when the sign
// is not wanted. Polarity 5 shows as plus, like any value tried here other than negative.
TEST(VocabularyDisplay, SingleSourceNames) {
    AlternatingSource single(0);
    struct Case {
        int mode, polarity;
        bool sign;
        const char* text;
    } cases[] = {
        {1, 1, true, "API+"},   {0, 0, true, "ES-"},  {10, 1, false, "APPI"},
        {6, 0, true, "LSIMS-"}, {8, 1, true, "ICP+"}, {12, 1, true, "+"},
        {12, 0, true, "-"},     {7, 1, false, ""},    {42, 0, true, "-"},
        {11, 5, true, "ASAP+"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(V::ConvertTypeToString(InstrumentIonMode(c.mode), Polarity(c.polarity), c.sign),
                  c.text)
            << c.mode << ' ' << c.polarity;
    }
}

// With word 1 or 2 in the share, the name comes from the source: the ion mode passed in is ignored
// and the sign appears even when the flag is false. Polarity still selects the plus or minus form.
TEST(VocabularyDisplay, AlternatingSourceNamesItself) {
    {
        AlternatingSource appi(2);
        EXPECT_EQ(V::ConvertTypeToString(ION_MODE_EI, POLARITY_POSITIVE, false), "APPI+/APcI+");
        EXPECT_EQ(V::ConvertTypeToString(ION_MODE_ES, POLARITY_NEGATIVE, true), "APPI-/APcI-");
    }
    {
        AlternatingSource bimox(1);
        EXPECT_EQ(V::ConvertTypeToString(ION_MODE_CI, Polarity(3), true), "Bimox+");
        EXPECT_EQ(V::ConvertTypeToString(ION_MODE_CI, POLARITY_NEGATIVE, false), "Bimox-");
    }
    {
        // Any other word is a single source.
        AlternatingSource other(3);
        EXPECT_EQ(V::ConvertTypeToString(ION_MODE_CI, POLARITY_NEGATIVE, true), "CI-");
    }
    // The last source has gone and left 0 behind, so the ion mode decides the name again.
    EXPECT_EQ(V::ConvertTypeToString(ION_MODE_FD, POLARITY_POSITIVE, true), "FD+");
}

// The numbers are not simply twice the mode: modes 4 and 5 give 10 and 8, and mode 8 gives 16 for
// both polarities. Modes 7, 12, 13 and -1 get the pair of mode 0.
TEST(VocabularyModes, GetModeTable) {
    struct Case {
        int mode, positive, negative;
    } cases[] = {{0, 0, 1},    {1, 2, 3},    {2, 4, 5},  {3, 6, 7},   {4, 10, 11},
                 {5, 8, 9},    {6, 12, 13},  {7, 0, 1},  {8, 16, 16}, {9, 14, 15},
                 {10, 17, 18}, {11, 21, 22}, {12, 0, 1}, {13, 0, 1},  {-1, 0, 1}};
    V v;
    for (const auto& c : cases) {
        EXPECT_EQ(int(v.GetMode(InstrumentIonMode(c.mode), POLARITY_POSITIVE)), c.positive)
            << c.mode;
        EXPECT_EQ(int(v.GetMode(InstrumentIonMode(c.mode), Polarity(4))), c.positive) << c.mode;
        EXPECT_EQ(int(v.GetMode(InstrumentIonMode(c.mode), POLARITY_NEGATIVE)), c.negative)
            << c.mode;
    }
}

// The second argument counts as zero or not zero, so 7 and -1 both select the second calibration.
// Polarity 2 is taken as negative here, whereas GetMode and the text writers treat stray
// polarities as positive.
TEST(VocabularyModes, CalibrationIdentity) {
    EXPECT_EQ(V::GetCalIDFromModes(POLARITY_POSITIVE, 0), HASCAL_POSITIVE);
    EXPECT_EQ(V::GetCalIDFromModes(POLARITY_POSITIVE, 7), HASCAL_POSITIVE_SECOND);
    EXPECT_EQ(V::GetCalIDFromModes(POLARITY_NEGATIVE, 0), HASCAL_NEGATIVE);
    EXPECT_EQ(V::GetCalIDFromModes(POLARITY_NEGATIVE, -1), HASCAL_NEGATIVE_SECOND);
    EXPECT_EQ(V::GetCalIDFromModes(Polarity(2), 0), HASCAL_NEGATIVE);
}

} // namespace
