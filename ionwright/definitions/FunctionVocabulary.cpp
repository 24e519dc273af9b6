/*
 * Converts the enumerations of an acquisition function to text and back through fixed tables.
 * Single values go through string resources, looked up while a ResourceContextGuard is held;
 * combined names such as "ES+" are literals here and need no guard. Writing picks a text by value,
 * with a default for values that have none, while reading takes the first text that matches and
 * returns 1, or 0 when nothing does. The last two methods turn a polarity, with an ion mode or a
 * second flag, into the numbers of parameter sections and calibrations.
 */
#include <ionwright/definitions/FunctionVocabulary.h>

#include <ionwright/definitions/detail/CurrentMultipleIonMode.h>
#include <ionwright/outside/ResourceModule.h>

#include <array>
#include <cstring>
#include <iterator>

namespace {

// Resource of each function type; 0 means the value has no text of its own.
constexpr std::array<UINT, 68> kFunctionTypeIds = {
    22042, 22041, 22040, 22080, 22081, 22082, 22083, 22084, 22085, 22086, // 0-9
    22087, 22088, 22089, 22090, 22091, 22092, 22093, 22094, 22096, 22095, // 10-19
    22097, 22098, 22099, 22100, 22101, 22102, 22103, 22104, 22105, 22106, // 20-29
    22107, 22108, 27016, 27017, 22027, 22109, 22110, 0,     22114, 0,     // 30-39
    22117, 22121, 27045, 22118, 22403, 22414, 22405, 22410, 22413, 50726, // 40-49
    22127, 22404, 50727, 50728, 50734, 22129, 22130, 22131, 22132, 22133, // 50-59
    22134, 22135, 22136, 22137, 50739, 57713, 57714, 57716,               // 60-67
};
// The same resource as type 0, so a type without a text is written like the unset type.
constexpr UINT kFunctionTypeUnsetId = 22042;

constexpr UINT kPositiveId = 23019;
constexpr UINT kNegativeId = 23020;

// Single text of each ion mode; 0 for the modes that write the electrospray text.
constexpr std::array<UINT, 13> kIonModeIds = {
    23021, 23022, 23023, 23024, 23025, 23026, 23033, 0, 23137, 23035, 23036, 23038, 0,
};
constexpr UINT kIonModeFallbackId = 23021;

// Reading tries the ion mode texts in this order.
struct IdValue {
    UINT id;
    int value;
};
// Mode 12 is read through 23040 but written with the text of 23021, so it comes back from its
// single text as mode 0. Mode 7 has no entry and is not a possible result.
constexpr IdValue kIonModeReadOrder[] = {
    {23021, 0}, {23022, 1}, {23036, 10}, {23023, 2}, {23024, 3},  {23025, 4},
    {23035, 9}, {23026, 5}, {23033, 6},  {23137, 8}, {23038, 11}, {23040, 12},
};

constexpr UINT kSirModeIds[] = {23031, 23032};
constexpr UINT kDataFormatIds[] = {23027, 23028, 23029};

// Short display name of each ion mode; 7 and 12 have none.
constexpr const char* kIonModeShortNames[] = {
    "ES", "API", "LDI", "EI", "FI", "CI", "LSIMS", "", "ICP", "FD", "APPI", "ASAP", "",
};

// Several texts may lead to one mode and polarity: "API+" and "APcI+" both give ION_MODE_API and
// positive.
struct CombinedName {
    const char* text;
    InstrumentIonMode mode;
    Polarity polarity;
};
constexpr Polarity kPos = POLARITY_POSITIVE;
constexpr Polarity kNeg = POLARITY_NEGATIVE;
// The combined names in the order they are tried. There is no negative ICP name.
constexpr CombinedName kCombinedNames[] = {
    {"ES+", ION_MODE_ES, kPos},
    {"ES-", ION_MODE_ES, kNeg},
    {"API+", ION_MODE_API, kPos},
    {"APcI+", ION_MODE_API, kPos},
    {"API-", ION_MODE_API, kNeg},
    {"APcI-", ION_MODE_API, kNeg},
    {"APPI+", ION_MODE_APPI, kPos},
    {"APPI-", ION_MODE_APPI, kNeg},
    {"LDI+", ION_MODE_LDI, kPos},
    {"LDI-", ION_MODE_LDI, kNeg},
    {"EI+", ION_MODE_EI, kPos},
    {"EI-", ION_MODE_EI, kNeg},
    {"FI+", ION_MODE_FI, kPos},
    {"FI-", ION_MODE_FI, kNeg},
    {"FD+", ION_MODE_FD, kPos},
    {"FD-", ION_MODE_FD, kNeg},
    {"CI+", ION_MODE_CI, kPos},
    {"CI-", ION_MODE_CI, kNeg},
    {"LSIMS+", ION_MODE_LSIMS, kPos},
    {"LSIMS-", ION_MODE_LSIMS, kNeg},
    {"ICP+", ION_MODE_ICP, kPos},
    {"ASAP+", ION_MODE_ASAP, kPos},
    {"ASAP-", ION_MODE_ASAP, kNeg},
    {"NanoFlow+", ION_MODE_NANOFLOW, kPos},
    {"NanoFlow-", ION_MODE_NANOFLOW, kNeg},
};

// The text of a resource, loaded in the library's resource context. An identifier the set
// lacks gives the empty text, which never matches a non-empty input.
CString resourceText(UINT id) {
    CString s;
    s.LoadString(id);
    return s;
}

bool matches(const CString& text, UINT id) {
    // A resource that is not found matches nothing, not even an empty text. The text from
    // resourceText could not show that difference.
    const char* r = ionwright::findStringResource(id);
    return r && text.str() == r;
}

} // namespace

CString CAcquisitionFunctionVocabulary::ConvertTypeToString(FunctionType type) {
    ionwright::ResourceContextGuard guard;
    // Types 37 and 39 have 0 in the table and 68 lies past its end, so these three are written
    // with resource 22042, while type 1 gets 22041.
    UINT id =
        type >= 0 && size_t(type) < kFunctionTypeIds.size() ? kFunctionTypeIds[size_t(type)] : 0;
    return resourceText(id ? id : kFunctionTypeUnsetId);
}

CString CAcquisitionFunctionVocabulary::ConvertTypeToString(Polarity polarity) {
    ionwright::ResourceContextGuard guard;
    // Zero alone is negative; any other value is written as positive.
    return resourceText(polarity == 0 ? kNegativeId : kPositiveId);
}

CString CAcquisitionFunctionVocabulary::ConvertTypeToString(InstrumentIonMode mode) {
    ionwright::ResourceContextGuard guard;
    // Mode 8 gives 23137. Modes 7 and 12 hold 0 and, like values out of range, end up with 23021.
    UINT id = mode >= 0 && size_t(mode) < kIonModeIds.size() ? kIonModeIds[size_t(mode)] : 0;
    return resourceText(id ? id : kIonModeFallbackId);
}

CString CAcquisitionFunctionVocabulary::ConvertTypeToString(SIRModeType mode) {
    ionwright::ResourceContextGuard guard;
    if (mode == 0 || mode == 1)
        return resourceText(kSirModeIds[mode]);
    // Here an unknown value gives an empty text, where the other single-value conversions write a
    // default one.
    return CString();
}

CString CAcquisitionFunctionVocabulary::ConvertTypeToString(DataFormat format) {
    ionwright::ResourceContextGuard guard;
    return resourceText(format == 1 || format == 2 ? kDataFormatIds[format] : kDataFormatIds[0]);
}

CString CAcquisitionFunctionVocabulary::ConvertTypeToString(InstrumentIonMode mode,
                                                            Polarity polarity, bool appendSign) {
    // An alternating source settles the name before mode is looked at. Polarity still counts, so
    // "Bimox-" is returned for a negative polarity even when appendSign is false.
    switch (ionwright::detail::currentMultipleIonMode()) {
    case MULTIPLE_ION_MODE_APPI_APCI:
        return polarity ? "APPI+/APcI+" : "APPI-/APcI-";
    case MULTIPLE_ION_MODE_ES_APCI:
        return polarity ? "Bimox+" : "Bimox-";
    default:
        break;
    }
    CString name;
    if (mode >= 0 && size_t(mode) < std::size(kIonModeShortNames))
        name = kIonModeShortNames[size_t(mode)];
    // ES with negative polarity gives "ES-", or "ES" without the flag. Modes 7 and 12 and values
    // out of range leave the name empty, so the sign then stands alone.
    if (appendSign)
        name += polarity ? '+' : '-';
    return name;
}

int CAcquisitionFunctionVocabulary::ConvertStringToType(const CString& text, FunctionType& type) {
    ionwright::ResourceContextGuard guard;
    // Starting at 1 keeps the unset type from being a result. If two types shared a text, the
    // lower number would win.
    for (size_t v = 1; v < kFunctionTypeIds.size(); ++v) {
        if (kFunctionTypeIds[v] && matches(text, kFunctionTypeIds[v])) {
            type = FunctionType(v);
            return 1;
        }
    }
    return 0;
}

int CAcquisitionFunctionVocabulary::ConvertStringToType(const CString& text, Polarity& polarity) {
    ionwright::ResourceContextGuard guard;
    if (matches(text, kPositiveId)) {
        polarity = POLARITY_POSITIVE;
        return 1;
    }
    if (matches(text, kNegativeId)) {
        polarity = POLARITY_NEGATIVE;
        return 1;
    }
    polarity = POLARITY_POSITIVE;
    return 0;
}

int CAcquisitionFunctionVocabulary::ConvertStringToType(const CString& text,
                                                        InstrumentIonMode& mode) {
    ionwright::ResourceContextGuard guard;
    // The first match ends the search, so if two resources held the same text, reordering the
    // table would change the result.
    for (const auto& e : kIonModeReadOrder) {
        if (matches(text, e.id)) {
            mode = InstrumentIonMode(e.value);
            return 1;
        }
    }
    return 0;
}

int CAcquisitionFunctionVocabulary::ConvertStringToType(const CString& text, SIRModeType& mode) {
    ionwright::ResourceContextGuard guard;
    for (int v = 0; v < 2; ++v) {
        if (matches(text, kSirModeIds[v])) {
            mode = SIRModeType(v);
            return 1;
        }
    }
    mode = SIR_MODE_0;
    return 0;
}

int CAcquisitionFunctionVocabulary::ConvertStringToType(const CString& text, DataFormat& format) {
    ionwright::ResourceContextGuard guard;
    for (int v = 0; v < 3; ++v) {
        if (matches(text, kDataFormatIds[v])) {
            format = DataFormat(v);
            return 1;
        }
    }
    return 0;
}

int CAcquisitionFunctionVocabulary::ConvertStringToType(const CString& text,
                                                        InstrumentIonMode& mode,
                                                        Polarity& polarity) {
    // The whole text has to match, letter case included, so "es+" is not recognised.
    for (const auto& e : kCombinedNames) {
        if (text.str() == e.text) {
            mode = e.mode;
            polarity = e.polarity;
            return 1;
        }
    }
    return 0;
}

int CAcquisitionFunctionVocabulary::ConvertStringToType(const CString& text,
                                                        InstrumentIonMode& mode, Polarity& polarity,
                                                        MultipleIonMode& multiple) {
    // An alternating pair is stored under one of its two modes: "APPI-/APcI-" gives ION_MODE_APPI
    // and negative, and multiple records that the source alternates.
    struct Alternating {
        const char* text;
        InstrumentIonMode mode;
        Polarity polarity;
        MultipleIonMode multiple;
    };
    static constexpr Alternating kAlternating[] = {
        {"APPI+/APcI+", ION_MODE_APPI, kPos, MULTIPLE_ION_MODE_APPI_APCI},
        {"APPI-/APcI-", ION_MODE_APPI, kNeg, MULTIPLE_ION_MODE_APPI_APCI},
        {"Bimox+", ION_MODE_ES, kPos, MULTIPLE_ION_MODE_ES_APCI},
        {"Bimox-", ION_MODE_ES, kNeg, MULTIPLE_ION_MODE_ES_APCI},
    };
    for (const auto& e : kAlternating) {
        if (text.str() == e.text) {
            mode = e.mode;
            polarity = e.polarity;
            multiple = e.multiple;
            return 1;
        }
    }
    // Set before the plain lookup, so an unrecognised text also leaves multiple at single, while
    // mode and polarity keep their values.
    multiple = MULTIPLE_ION_MODE_SINGLE;
    return ConvertStringToType(text, mode, polarity);
}

ParameterModes CAcquisitionFunctionVocabulary::GetMode(InstrumentIonMode mode,
                                                       Polarity polarity) const {
    // Positive and negative section of each ion mode; ICP has one section for both.
    static constexpr int kModes[][2] = {
        {0, 1}, {2, 3},   {4, 5},   {6, 7},   {10, 11}, {8, 9}, {12, 13},
        {0, 1}, {16, 16}, {14, 15}, {17, 18}, {21, 22}, {0, 1},
    };
    // Rows stand at the value of their ion mode, but the section numbers do not rise with them: FI
    // (4) has 10 and 11, CI (5) has 8 and 9. Modes 7 and 12 and values out of range share the ES
    // pair, 0 and 1. A new ion mode needs its row at its own index.
    const int* pair = mode >= 0 && size_t(mode) < std::size(kModes) ? kModes[mode] : kModes[0];
    return ParameterModes(polarity != 0 ? pair[0] : pair[1]);
}

tagHASCALTYPE CAcquisitionFunctionVocabulary::GetCalIDFromModes(Polarity polarity, int second) {
    // Exactly 1 counts as positive here, whereas GetMode takes any non-zero polarity as positive.
    // Polarity 0 with a non-zero second gives HASCAL_NEGATIVE_SECOND.
    if (polarity == 1)
        return second ? HASCAL_POSITIVE_SECOND : HASCAL_POSITIVE;
    return second ? HASCAL_NEGATIVE_SECOND : HASCAL_NEGATIVE;
}
