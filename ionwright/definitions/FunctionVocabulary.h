#pragma once
// The small enumerations that classify an acquisition function, and the conversions between
// their values and the texts under which they appear in method files, reports and instrument
// parameter sections. CAcquisitionFunction derives from CAcquisitionFunctionVocabulary, so the
// conversions are reached as CAcquisitionFunction::ConvertTypeToString(...) and so on.
#include <ionwright/platform/CString.h>

#include <cstdint>

// Every enumeration is a 32-bit signed integer, in memory and where it is stored as a number.
// Values without an enumerator of their own are valid; their meaning is carried by their texts.

// What kind of scan a function is: 0 (unset) to 67.
enum FunctionType : int32_t {
    FUNCTION_TYPE_NONE = 0,
    FUNCTION_TYPE_FIRST = 1,
    FUNCTION_TYPE_LAST = 67,
};

// How ions are made. 7 has no text of its own; 12 is nano-flow electrospray.
enum InstrumentIonMode : int32_t {
    ION_MODE_ES = 0,
    ION_MODE_API = 1,
    ION_MODE_LDI = 2,
    ION_MODE_EI = 3,
    ION_MODE_FI = 4,
    ION_MODE_CI = 5,
    ION_MODE_LSIMS = 6,
    ION_MODE_ICP = 8,
    ION_MODE_FD = 9,
    ION_MODE_APPI = 10,
    ION_MODE_ASAP = 11,
    ION_MODE_NANOFLOW = 12,
};

enum Polarity : int32_t {
    POLARITY_NEGATIVE = 0,
    POLARITY_POSITIVE = 1,
};

// Whether the source alternates between two ionisation modes.
enum MultipleIonMode : int32_t {
    MULTIPLE_ION_MODE_SINGLE = 0,
    MULTIPLE_ION_MODE_ES_APCI = 1,   // "Bimox+" / "Bimox-"
    MULTIPLE_ION_MODE_APPI_APCI = 2, // "APPI+/APcI+" / "APPI-/APcI-"
};

// How selected-ion channels are driven (0 or 1).
enum SIRModeType : int32_t {
    SIR_MODE_0 = 0,
    SIR_MODE_1 = 1,
};

// How the spectrum is stored (0 to 2).
enum DataFormat : int32_t {
    DATA_FORMAT_0 = 0,
    DATA_FORMAT_1 = 1,
    DATA_FORMAT_2 = 2,
};

// How an instrument setting relates to the polarity (0 to 3); applied by the property service.
enum PolarityRelation : int32_t {
    POLARITY_RELATION_0 = 0,
    POLARITY_RELATION_1 = 1,
    POLARITY_RELATION_2 = 2,
    POLARITY_RELATION_3 = 3,
};

// A calibration identity.
enum tagHASCALTYPE : int32_t {
    HASCAL_POSITIVE = 1,
    HASCAL_NEGATIVE = 2,
    HASCAL_POSITIVE_SECOND = 3,
    HASCAL_NEGATIVE_SECOND = 4,
};
typedef tagHASCALTYPE HASCALTYPE;

// The instrument parameter sections; the instrument parameter file gives the values their
// names. Declared here because GetMode produces them.
enum ParameterModes : int32_t;

struct CAcquisitionFunctionVocabulary {
    // Value to text. Values without a text of their own give the fallback text of their type.
    static CString ConvertTypeToString(FunctionType type);
    static CString ConvertTypeToString(Polarity polarity);
    static CString ConvertTypeToString(InstrumentIonMode mode);
    static CString ConvertTypeToString(SIRModeType mode);
    static CString ConvertTypeToString(DataFormat format);
    // The display name ("ES+", "Bimox-", ...); an alternating source, as the acquisition
    // interface share reports it, names itself whatever the mode and flag.
    static CString ConvertTypeToString(InstrumentIonMode mode, Polarity polarity, bool appendSign);

    // Text to value: 1 when the text was recognised, else 0. What a failure stores is fixed per
    // type: Polarity falls back to positive, SIRModeType and MultipleIonMode to 0, the others
    // keep their value.
    static int ConvertStringToType(const CString& text, FunctionType& type);
    static int ConvertStringToType(const CString& text, Polarity& polarity);
    static int ConvertStringToType(const CString& text, InstrumentIonMode& mode);
    static int ConvertStringToType(const CString& text, SIRModeType& mode);
    static int ConvertStringToType(const CString& text, DataFormat& format);
    static int ConvertStringToType(const CString& text, InstrumentIonMode& mode,
                                   Polarity& polarity);
    static int ConvertStringToType(const CString& text, InstrumentIonMode& mode, Polarity& polarity,
                                   MultipleIonMode& multiple);

    // The instrument parameter section of an ion mode and polarity.
    ParameterModes GetMode(InstrumentIonMode mode, Polarity polarity) const;
    static tagHASCALTYPE GetCalIDFromModes(Polarity polarity, int second);
};
