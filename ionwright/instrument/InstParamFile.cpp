/*
 * Turns an ion mode, a polarity and the mode flags into a parameter mode number, and that number
 * into the pair of lines that delimit a section of the tune file. The reverse conversions work
 * from the number alone, so the numbers in the switches must agree with each other. The flags are
 * static and shared by all instances, so setting one changes later conversions everywhere in the
 * process. Reading and writing here only open or create the file, apply defaults and keep the
 * name. The remaining methods build report lines from a label resource, separators and formatted
 * values.
 */
#include <ionwright/instrument/InstParamFile.h>

#include <ionwright/definitions/MSDefinitions.h>
#include <ionwright/outside/ResourceModule.h>
#include <ionwright/outside/Trace.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>

#include <cstring>

bool CInstParamFile::m_bNanoFlowMode = false;
bool CInstParamFile::m_bQuilletMode = false;
bool CInstParamFile::m_bAPGCMode = false;

namespace {
// The acquisition interface share's area holding the current multiple ion mode.
constexpr int kMultipleIonModeArea = 63;

// Section names of the first set; modes without a section have none.
const char* sectionName(int mode) {
    // The names cover 0 to 18, 27 and 28. Mode 16 has no negative partner, so from 17 on the odd
    // number is the positive one.
    switch (mode) {
    case 0:
        return "ES+";
    case 1:
        return "ES-";
    case 2:
        return "APCI+";
    case 3:
        return "APCI-";
    case 4:
        return "LDI+";
    case 5:
        return "LDI-";
    case 6:
        return "EI+";
    case 7:
        return "EI-";
    case 8:
        return "CI+";
    case 9:
        return "CI-";
    case 10:
        return "FI+";
    case 11:
        return "FI-";
    case 12:
        return "FAB+";
    case 13:
        return "FAB-";
    case 14:
        return "FD+";
    case 15:
        return "FD-";
    case 16:
        return "ICP+";
    case 17:
        return "APPI+";
    case 18:
        return "APPI-";
    case 27:
        return "NanoFlow+";
    case 28:
        return "NanoFlow-";
    default:
        return nullptr;
    }
}

CString labelText(unsigned int id) {
    ionwright::ResourceContextGuard guard;
    return CString(ionwright::loadStringResource(id));
}

// The "*" in the format takes its precision as an int, hence the cast. A value of 1.5 with 2
// decimals gives "1.50".
CString fixed(double v, unsigned int decimals) {
    CString s;
    s.Format("%.*f", int(decimals), v);
    return s;
}

// A caller's format must take exactly one double; anything else would read arguments that are
// not there, so such a format is written as plain "%g".
bool oneDoubleFormat(const char* f) {
    // Walks each conversion through flags, width, precision and letter. "%5.2f%%" passes: 5 is the
    // width, .2 the precision, f counts one, and "%%" counts nothing. "%d" and "%*f" fail at the
    // letter test, and "%f %f" fails because it counts two.
    if (!f)
        return false;
    int conversions = 0;
    for (const char* p = f; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // strchr also finds the terminating NUL, so without the test of *p this loop would run
        // past the end of a format that stops after "%". The letter test below needs its own check
        // for the same reason.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        // "l" changes nothing for a double; "L" would read a long double that is not there.
        if (*p == 'l')
            ++p;
        if (!*p || !std::strchr("fFeEgGaA", *p))
            return false;
        ++conversions;
    }
    return conversions == 1;
}

CString formatted(const char* format, double v) {
    CString s;
    if (oneDoubleFormat(format)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        s.Format(format, v);
#pragma GCC diagnostic pop
    } else {
        s.Format("%g", v);
    }
    return s;
}
} // namespace

CInstParamFile::CInstParamFile(bool cacheMode) : CParameterFile(cacheMode) {
    // A virtual call made in a constructor does not reach a derived class, so a derived class has
    // to apply its own defaults in its own constructor.
    setFileName(CMSDefinitions::GetDefaultInstParamFilepath());
    CInstParamFile::SetDefaults();
}

CInstParamFile::~CInstParamFile() = default;

void CInstParamFile::SetDefaults() {}

int CInstParamFile::ReadParameters(CString, ParameterModes) {
    return 0;
}

int CInstParamFile::ReadParameters(CString name, ParameterModes*) {
    if (name.IsEmpty())
        name = fileName();
    // The file is opened before anything changes, so a failed open keeps both the settings and the
    // current name. SetDefaults is virtual and here does reach the derived class.
    if (!Open(name))
        return 0;
    SetDefaults();
    setFileName(name);
    Close();
    return 1;
}

int CInstParamFile::WriteParameters(CString name) {
    if (name.IsEmpty())
        name = fileName();
    if (!New(name))
        return 0;
    setFileName(name);
    // The base writes no settings: the file is left empty, and only a complete write replaces
    // what was there.
    return Close(true) ? 1 : 0;
}

void CInstParamFile::GetParamModeDelimiters(ParameterModes mode, CString& start, CString& end) {
    const char* name = sectionName(int(mode));
    if (!name)
        return;
    start = CString(name) + "Settings";
    end = CString("EndOf") + name + "Settings";
}

CString CInstParamFile::GetParamModeAsString(InstrumentIonMode ionMode, int polarity,
                                             int secondSet) {
    // The -1 makes the conversion ask the share for the current multiple ion mode. The result is
    // empty when that leads to modes 23 to 26, or when secondSet is 1, since those numbers have no
    // section name.
    ParameterModes mode =
        ConvertIonModeAndPolarityToParamMode(ionMode, polarity, secondSet, MultipleIonMode(-1));
    CString start, end;
    GetParamModeDelimiters(mode, start, end);
    return start;
}

ParameterModes CInstParamFile::ConvertIonModeAndPolarityToParamMode(InstrumentIonMode ionMode,
                                                                    int polarity, int secondSet,
                                                                    MultipleIonMode multiple) {
    // While the value stays -1 neither multiple mode test below matches, and the ion mode decides.
    int32_t current = int32_t(multiple);
    if (current == -1)
        CAcquisitionInterfaceShare::GetDataArea(kMultipleIonModeArea, &current,
                                                int(sizeof current));
    // Only 1 counts as positive; every other polarity value picks the negative mode.
    const bool positive = polarity == 1;
    // The modes picked below run from 0 to 30, so adding 31 keeps the second set clear of the
    // first: negative ion mode 0 without flags is 1, or 32 in the second set.
    const int offset = secondSet == 1 ? 31 : 0;
    auto pick = [&](int pos, int neg) { return ParameterModes((positive ? pos : neg) + offset); };

    // A multiple ion mode of 2 or 1 overrides the ion mode and both flags, so these tests must
    // come before the switch.
    if (current == 2)
        return pick(23, 24);
    if (current == 1)
        return pick(25, 26);
    switch (int(ionMode)) {
    case 0:
        // The flags matter for ion mode 0 only, and this one wins when both are set. Ion mode 12
        // reaches 27 and 28 without a flag.
        if (m_bQuilletMode)
            return pick(29, 30);
        if (m_bNanoFlowMode)
            return pick(27, 28);
        return pick(0, 1);
    case 1:
        return pick(2, 3);
    case 2:
        return pick(4, 5);
    case 3:
        return pick(6, 7);
    // Ion modes 4 and 5 run crosswise to the mode numbers: 4 gives 10 and 11, 5 gives 8 and 9.
    // ConvertToIonMode crosses them back.
    case 4:
        return pick(10, 11);
    case 5:
        return pick(8, 9);
    case 6:
        return pick(12, 13);
    case 8:
        // The same number for both polarities, so the polarity cannot be recovered from the mode.
        return pick(16, 16);
    case 9:
        return pick(14, 15);
    case 10:
        return pick(17, 18);
    case 11:
        return pick(21, 22);
    case 12:
        return pick(27, 28);
    default:
        return pick(0, 0);
    }
}

InstrumentIonMode CInstParamFile::ConvertToIonMode(ParameterModes mode) {
    switch (int(mode)) {
    case 2:
    case 3:
    // 23 and 24 share ion mode 1 with 2 and 3; only ConvertToMultipleIonMode tells the two pairs
    // apart.
    case 23:
    case 24:
        return InstrumentIonMode(1);
    case 4:
    case 5:
        return InstrumentIonMode(2);
    case 6:
    case 7:
        return InstrumentIonMode(3);
    case 8:
    case 9:
        return InstrumentIonMode(5);
    case 10:
    case 11:
        return InstrumentIonMode(4);
    case 12:
    case 13:
        return InstrumentIonMode(6);
    case 14:
    case 15:
        return InstrumentIonMode(9);
    case 17:
    case 18:
        return InstrumentIonMode(10);
    default:
        return InstrumentIonMode(0);
    }
}

bool CInstParamFile::IsPositive(ParameterModes mode) {
    switch (int(mode)) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 9:
    case 11:
    case 13:
    case 15:
    case 18:
    case 24:
    case 26:
    case 28:
        return false;
    default:
        return true;
    }
}

Polarity CInstParamFile::ConvertToPolarity(ParameterModes mode) {
    return Polarity(IsPositive(mode) ? 1 : 0);
}

MultipleIonMode CInstParamFile::ConvertToMultipleIonMode(ParameterModes mode) {
    switch (int(mode)) {
    case 23:
    case 24:
        return MultipleIonMode(2);
    case 25:
    case 26:
        return MultipleIonMode(1);
    default:
        return MultipleIonMode(0);
    }
}

PolarityRelation CInstParamFile::GetPolarityRelation(int relation) {
    // Numbers outside 1 to 3 become 0, so 4 and -1 give the same result.
    return PolarityRelation(relation >= 1 && relation <= 3 ? relation : 0);
}

bool CInstParamFile::GetCurrentReadbackValue(const char* symbol, double& value) {
    value = 0.0;
    // A null symbol takes the same path as an unknown one. The trace then prints an empty text,
    // because a null pointer must not be passed for "%s".
    RIOPropertyTag* handle = symbol ? getPropertyHandleFromSymbol(symbol) : nullptr;
    if (!handle) {
        if (GetGlobalTraceLogLevel() >= 2)
            TraceLine("CInstParamFile::GetCurrentReadbackValue - NULL property handle for "
                      "symbol %s",
                      symbol ? symbol : "");
        return false;
    }
    value = rioPropertyGetLastTransferVal(handle);
    return true;
}

CStringArray* CInstParamFile::GetAnalyserParamStrings(ParameterModes, char, int) {
    return nullptr;
}

CString CInstParamFile::MakeParamString(unsigned int labelId, char c1, double value, char c2,
                                        char* text, unsigned int decimals) {
    return labelText(labelId) + c1 + fixed(value, decimals) + c2 + CString(text);
}

CString CInstParamFile::MakeParamString(unsigned int labelId, char c1, double x, char c2, double y,
                                        char* format) {
    // Loading the label first turns the argument into a CString, which selects the overload that
    // checks the format before using it.
    return MakeParamString(labelText(labelId), c1, x, c2, y, format);
}

CString CInstParamFile::MakeParamString(unsigned int labelId, char c1, double x, char c2, double y,
                                        unsigned int decimals) {
    return labelText(labelId) + c1 + fixed(x, decimals) + c2 + fixed(y, decimals);
}

CString CInstParamFile::MakeParamString(unsigned int labelId, char c, double value,
                                        unsigned int decimals) {
    return labelText(labelId) + c + fixed(value, decimals);
}

CString CInstParamFile::MakeParamString(unsigned int labelId, char c, const char* text) {
    return labelText(labelId) + c + CString(text);
}

CString CInstParamFile::MakeParamString(unsigned int labelId, unsigned int count, char c,
                                        double value, unsigned int decimals) {
    // The separator is repeated count times to pad the line: '.' with a count of 3 puts "..."
    // between label and value.
    return labelText(labelId) + CString(c, int(count)) + fixed(value, decimals);
}

CString CInstParamFile::MakeParamString(unsigned int labelId, unsigned int count, char c,
                                        const char* text) {
    return labelText(labelId) + CString(c, int(count)) + CString(text);
}

CString CInstParamFile::MakeParamString(CString label, char c1, double x, char c2, double y,
                                        const char* format) {
    // Both values go through the same format, so one that does not take exactly one double turns
    // both into "%g".
    return label + c1 + formatted(format, x) + c2 + formatted(format, y);
}

CString CInstParamFile::MakeParamString(CString label, char c, double value,
                                        unsigned int decimals) const {
    return label + c + fixed(value, decimals);
}
