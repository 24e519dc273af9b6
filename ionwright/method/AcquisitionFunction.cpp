/*
 * Holds the settings of one acquisition function, with its table of mass channels, and moves them
 * between memory, a setup dialog, the user's stored defaults and one numbered section of a method
 * file. New objects and Read both start from Initialise, which takes its values from hard
 * constants, from a FunctionDefaultsScope snapshot or from the profile store. Save and Read mirror
 * each other entry by entry, so a change to one needs the same change in the other. The accessors
 * give the behaviour of a plain single-channel function, and the instrument-specific ones do
 * nothing or return fixed values. An extension may be attached and shared between functions, and
 * it travels in the section as a type id and a data text.
 */
#include <ionwright/method/AcquisitionFunction.h>

#include <ionwright/definitions/MSDefinitions.h>
#include <ionwright/method/AcquisitionExperiment.h>
#include <ionwright/method/AcquisitionFunctionSetupDialog.h>
#include <ionwright/method/detail/FunctionDefaults.h>
#include <ionwright/method/detail/MethodKeys.h>
#include <ionwright/method/detail/SectionReader.h>
#include <ionwright/outside/SampleMass.h>
#include <ionwright/outside/Trace.h>
#include <ionwright/paramfile/ParameterFile.h>
#include <ionwright/printing/DXMessageBox.h>
#include <ionwright/services/MethodEditorClient.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

IMPLEMENT_DYNCREATE(CAcquisitionFunction, CObject)

int CAcquisitionFunction::m_bDisplayWarningMessages = 1;

using namespace ionwright::method_keys;

namespace {

constexpr UINT kBoxStyle = MB_ICONEXCLAMATION | MB_SETFOREGROUND;
const char* const kDefaultsKey = "CAcquisitionFunction";

// Gives channel reads outside the table something to refer to, so Record can return a reference
// for any index. Its masses, times and flags are all zero.
const sSIRMassType& zeroRecord() {
    static const sSIRMassType zero{};
    return zero;
}

// A stored mass that stands for a sample-list index: truncated toward zero, kept within int.
int sampleIndex(double mass) {
    // The comparison is negated so that NaN lands here too, because a comparison with NaN is
    // false. NaN becomes index 0; any other value in this branch is at or below the int range and
    // becomes INT32_MIN.
    if (!(mass > -2147483648.0))
        return std::isnan(mass) ? 0 : INT32_MIN;
    // A conversion from double to int is undefined when the value does not fit, so the upper end
    // is cut off before the cast.
    if (mass >= 2147483647.0)
        return INT32_MAX;
    // By here the value fits an int, and the cast drops the fraction: 3.9 gives 3 and -3.9 gives
    // -3.
    return int(mass);
}

// A per-channel key: the key text, an infix ("" or "_2_" or "_2") and the channel number. Built
// by hand: a method of a thousand functions forms a quarter of a million of them.
CString channelKey(const CString& base, const char* infix, unsigned int n) {
    std::string key;
    key.reserve(size_t(base.GetLength()) + 8);
    key += base.str();
    key += infix;
    char digits[12];
    int len = 0;
    // The digits come out lowest first and are appended in reverse below. For n = 12 the buffer
    // holds '2' then '1', and the key ends in "12". The test at the end of the loop means that 0
    // still yields one digit. Twelve places are ample for a 32-bit number, which has at most ten
    // digits.
    do {
        digits[len++] = char('0' + n % 10);
        n /= 10;
    } while (n);
    while (len)
        key += digits[--len];
    return CString(std::move(key));
}

} // namespace

// Without a parameter file the function can be edited and copied, but Save and Read show a message
// instead of touching a file. The scan settings come from the user's defaults, not the hard ones.
CAcquisitionFunction::CAcquisitionFunction() : CAcquisitionFunction(nullptr, false) {}

// The initialiser list gives the fields fixed starting values, and Initialise then replaces the
// ones it covers. Lock spans, resolution, the channel table and the on/off switches get their
// starting values here and nowhere else, because Initialise does not set them. The file pointer
// may be null.
CAcquisitionFunction::CAcquisitionFunction(CParameterFile* file, bool hardDefaults)
    : m_flStartMass(100.0), m_flEndMass(1500.0), m_flStartTime(0.0), m_flEndTime(60.0),
      m_flScanTime(0.5), m_flInterScanTime(0.1), m_nScansToSum(1000000), m_nRepeats(1),
      m_IonMode(InstrumentIonMode(0)), m_Polarity(Polarity(1)), m_DataFormat(DataFormat(0)),
      m_nWMode(0), m_nDREMode(0), m_nEDCValue(0),
      m_nEDCMaximumMode(0), m_dwEDC{}, m_dwEDCReserved{}, m_FunctionType(FunctionType(0)),
      m_nFunctionNumber(1), m_nSecondaryNumber(1), m_nNumFunctions(0), m_nNumPICFunctions(0),
      m_flPrimaryLockSpan(2.0), m_flSecondaryLockSpan(2.0), m_flLockMassThreshold(100.0),
      m_flLockStep(0.02), m_nFastLockOn(1), m_SirMode(SIRModeType(0)), m_nNumChannels(0),
      m_pMCABuffers(nullptr), m_SirMasses{}, m_flPrecursor(0.0), m_flResolution(1000.0),
      m_nFunctionOn(1), m_nFunctionExclusive(0), m_nPeakDisplayTuneMode(0),
      m_nUseProbeRampMethod(0), m_pExperiment(nullptr), m_bLockMassFunction(false),
      m_bLCMPLockMassFunction(false), m_pParamFile(file), m_pDataFileFunction(nullptr) {
    // The first record starts with both masses at 1.0 while the rest of the table is zero. The
    // channel count is still 0, so Save writes no record until the count is raised.
    m_SirMasses[0].m_flMass = 1.0;
    m_SirMasses[0].m_flDaughterMass = 1.0;
    // Construction runs this class's Initialise; a derived class's override is not yet in place.
    CAcquisitionFunction::Initialise(hardDefaults, true);
}

CAcquisitionFunction::~CAcquisitionFunction() {
    FreeDataFileObjects();
    m_pFunctionExtension = CountedPointer<CFunctionExtension>();
}

// Resets the type, tune file, description and basic scan settings, and leaves the lock settings,
// channel table and extension as they are. With hardDefaults the fixed values are used and the
// profile store is not consulted. The unnamed second argument has no effect here, and the result
// is always 1.
int CAcquisitionFunction::Initialise(bool hardDefaults, bool) {
    m_FunctionType = FunctionType(0);
    m_strTuneParameterFile = CMSDefinitions::GetTuneParameterFilepath();
    m_strDescription.Empty();
    if (hardDefaults) {
        // These numbers also appear in the constructor, in FunctionDefaults::hard and as the
        // fallbacks in FunctionDefaults::load. Change them together, or the defaults will depend
        // on the route by which a function was made.
        m_flStartMass = 100.0;
        m_flEndMass = 1500.0;
        m_flStartTime = 0.0;
        m_flEndTime = 60.0;
        m_flScanTime = 0.5;
        m_flInterScanTime = 0.1;
        m_IonMode = InstrumentIonMode(0);
        m_Polarity = Polarity(1);
        m_DataFormat = DataFormat(0);
        m_nScansToSum = 1000000;
        m_nRepeats = 1;
        return 1;
    }
    // Inside a FunctionDefaultsScope the snapshot is used, so creating or reading many functions
    // costs one load of the store. Outside a scope, each call loads the store again.
    const ionwright::detail::FunctionDefaults* scoped =
        ionwright::detail::FunctionDefaultsScope::current();
    const ionwright::detail::FunctionDefaults defaults =
        scoped ? *scoped : ionwright::detail::FunctionDefaults::load();
    m_flStartMass = defaults.startMass;
    m_flEndMass = defaults.endMass;
    m_flStartTime = defaults.startTime;
    m_flEndTime = defaults.endTime;
    m_flScanTime = defaults.scanTime;
    m_flInterScanTime = defaults.interScanTime;
    // Unrecognised texts keep the current ion mode, polarity and data format.
    ConvertStringToType(defaults.ionMode, m_IonMode, m_Polarity);
    ConvertStringToType(defaults.dataFormat, m_DataFormat);
    m_nScansToSum = uint32_t(defaults.scansToSum);
    m_nRepeats = uint32_t(defaults.repeats);
    return 1;
}

namespace ionwright::detail {

namespace {
// Points into the innermost live scope object of this thread, and is null when there is none.
// Being thread-local, a scope opened on one thread has no effect on functions built on another.
thread_local const FunctionDefaults* scopedDefaults = nullptr;
} // namespace

// Ion mode and data format are held as text, the form in which the store keeps them, so Initialise
// converts hard and stored defaults by the same path.
FunctionDefaults FunctionDefaults::hard() {
    FunctionDefaults d;
    d.startMass = 100.0;
    d.endMass = 1500.0;
    d.startTime = 0.0;
    d.endTime = 60.0;
    d.scanTime = 0.5;
    d.interScanTime = 0.1;
    d.ionMode = CAcquisitionFunction::ConvertTypeToString(InstrumentIonMode(0), Polarity(1), true);
    d.dataFormat = CAcquisitionFunction::ConvertTypeToString(DataFormat(0));
    d.scansToSum = 1000000;
    d.repeats = 1;
    return d;
}

// Builds one complete set of defaults. If the key cannot be opened or created, the whole set is
// the hard one and storeReachable is false. Otherwise each value is asked for with its hard
// default as the fallback.
FunctionDefaults FunctionDefaults::load() {
    // The user's defaults are a convenience: a store that cannot be used (a full disk, a
    // read-only or damaged database) must not stop a method from being read.
    HKEY key = nullptr;
    DWORD disposition = 0;
    const std::string path = std::string("Software\\Dravix\\MethodEditor\\") + kDefaultsKey;
    // This call is a probe: the handle is closed again at once and the values are read through the
    // client below. Because it creates a key that does not exist yet, a first run passes the probe
    // as long as the key may be written.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, &key, &disposition) != ERROR_SUCCESS) {
        TraceLine("the registry store cannot be used (%s): the function defaults are the hard "
                  "defaults",
                  ionwright::registryStoreProblem().c_str());
        FunctionDefaults d = hard();
        d.storeReachable = false;
        return d;
    }
    RegCloseKey(key);
    CMethodEditorClient store(-1, 0);
    FunctionDefaults d;
    d.startMass = store.GetProfileFloat(kDefaultsKey, "m_flStartMass", 100.0);
    d.endMass = store.GetProfileFloat(kDefaultsKey, "m_flEndMass", 1500.0);
    d.startTime = store.GetProfileFloat(kDefaultsKey, "m_flStartTime", 0.0);
    d.endTime = store.GetProfileFloat(kDefaultsKey, "m_flEndTime", 60.0);
    d.scanTime = store.GetProfileFloat(kDefaultsKey, "m_flScanTime", 0.5);
    d.interScanTime = store.GetProfileFloat(kDefaultsKey, "m_flInterScanTime", 0.1);
    d.ionMode = store.GetProfileString(
        kDefaultsKey, "m_szIonMode",
        CAcquisitionFunction::ConvertTypeToString(InstrumentIonMode(0), Polarity(1), true));
    d.dataFormat = store.GetProfileString(kDefaultsKey, "m_szDataFormat",
                                          CAcquisitionFunction::ConvertTypeToString(DataFormat(0)));
    d.scansToSum = store.GetProfileInt(kDefaultsKey, "m_nScansToSum", 1000000);
    d.repeats = store.GetProfileInt(kDefaultsKey, "m_nRepeats", 1);
    return d;
}

// A nested scope copies the values of the one around it, so only the outermost scope on a thread
// loads the store.
FunctionDefaultsScope::FunctionDefaultsScope() : previous_(scopedDefaults) {
    defaults_ = previous_ ? *previous_ : FunctionDefaults::load();
    // The published pointer refers to a member of this object, so the scope must stay where it was
    // constructed until it is destroyed.
    scopedDefaults = &defaults_;
}

// Puts the enclosing scope back, or null for the outermost one. This is right only when scopes end
// in the reverse order of their creation and on the thread that created them, as local variables
// do.
FunctionDefaultsScope::~FunctionDefaultsScope() {
    scopedDefaults = previous_;
}

const FunctionDefaults* FunctionDefaultsScope::current() {
    return scopedDefaults;
}

} // namespace ionwright::detail

int CAcquisitionFunction::InitialiseWizardData() {
    return 1;
}

// The copy is a plain CAcquisitionFunction whatever the class of this object, and the caller owns
// it. It starts without a parameter file, but CopyFunction then gives it this object's file
// pointer and a share in the extension.
CAcquisitionFunction* CAcquisitionFunction::Clone() {
    auto* copy = new CAcquisitionFunction(nullptr, false);
    copy->CopyFunction(this);
    return copy;
}

// Fills the dialog from the function, runs it modally and takes the values back on IDOK alone.
// Cancel returns 0. Any other result returns 1, so a return of 1 by itself does not prove that
// values were changed.
int CAcquisitionFunction::Setup(CWnd* parent) {
    CAcquisitionFunctionSetupDialog dialog(parent);
    dialog.m_flStartMass = m_flStartMass;
    dialog.m_flEndMass = m_flEndMass;
    dialog.m_flStartTime = m_flStartTime;
    dialog.m_flEndTime = m_flEndTime;
    dialog.m_flScanTime = m_flScanTime;
    dialog.m_flInterScanTime = m_flInterScanTime;
    dialog.m_strIonMode = ConvertTypeToString(m_IonMode, m_Polarity, true);
    dialog.m_strDataFormat = ConvertTypeToString(m_DataFormat);
    int result = dialog.DoModal();
    if (result == IDCANCEL)
        return 0;
    if (result == IDOK)
        ApplySetupValues(dialog);
    return 1;
}

// Takes the dialog's values into this function and then stores them as the user's defaults for
// functions made later. A FunctionDefaultsScope that is already open keeps its snapshot and does
// not see the new values.
void CAcquisitionFunction::ApplySetupValues(const CAcquisitionFunctionSetupDialog& dialog) {
    // The combo boxes hold at most this many characters.
    CString ionMode = dialog.m_strIonMode.Left(CAcquisitionFunctionSetupDialog::kMaxComboText);
    CString dataFormat =
        dialog.m_strDataFormat.Left(CAcquisitionFunctionSetupDialog::kMaxComboText);
    m_flStartMass = dialog.m_flStartMass;
    m_flEndMass = dialog.m_flEndMass;
    m_flStartTime = dialog.m_flStartTime;
    m_flEndTime = dialog.m_flEndTime;
    m_flScanTime = dialog.m_flScanTime;
    m_flInterScanTime = dialog.m_flInterScanTime;
    ConvertStringToType(ionMode, m_IonMode, m_Polarity);
    ConvertStringToType(dataFormat, m_DataFormat);

    CMethodEditorClient store(-1, 0);
    store.SetProfileFloat(kDefaultsKey, "m_flStartMass", m_flStartMass);
    store.SetProfileFloat(kDefaultsKey, "m_flEndMass", m_flEndMass);
    store.SetProfileFloat(kDefaultsKey, "m_flStartTime", m_flStartTime);
    store.SetProfileFloat(kDefaultsKey, "m_flEndTime", m_flEndTime);
    store.SetProfileFloat(kDefaultsKey, "m_flScanTime", m_flScanTime);
    store.SetProfileFloat(kDefaultsKey, "m_flInterScanTime", m_flInterScanTime);
    // The stored texts are the ones from the dialog, not texts formed again from the converted
    // fields. If a text was not recognised, the function keeps its old mode or format while the
    // store receives the text as entered.
    store.SetProfileString(kDefaultsKey, "m_szIonMode", ionMode);
    store.SetProfileString(kDefaultsKey, "m_szDataFormat", dataFormat);
    // The dialog does not offer scans to sum or repeats. They are stored from this function's
    // current fields, so the defaults follow the function that was last confirmed.
    store.SetProfileInt(kDefaultsKey, "m_nScansToSum", int(m_nScansToSum));
    store.SetProfileInt(kDefaultsKey, "m_nRepeats", int(m_nRepeats));
}

// Scan timing: the base function is one channel.
double CAcquisitionFunction::GetScanTime() {
    return m_flScanTime;
}
void CAcquisitionFunction::SetScanTime(double seconds) {
    m_flScanTime = seconds;
}
double CAcquisitionFunction::GetCycleTime() {
    return m_flScanTime + m_flInterScanTime;
}
// The inverse of GetCycleTime: the inter-scan delay stays fixed and the scan time takes up the
// rest. A cycle no longer than the delay leaves no room for a scan and is ignored without any sign
// to the caller.
void CAcquisitionFunction::SetCycleTime(double seconds) {
    if (m_flInterScanTime < seconds) {
        // Rounds the scan time up to a whole millisecond, so the resulting cycle is not cut below
        // the request. With a delay of 0.1 s and a request of 0.6504 s, the remainder 0.5504 s
        // becomes 0.551 s and GetCycleTime then gives 0.651 s.
        double scan = std::ceil((seconds - m_flInterScanTime) * 1000.0) / 1000.0;
        m_flScanTime = scan < 0.0 ? 0.0 : scan;
    }
}
bool CAcquisitionFunction::HasMultipleChannels() {
    return false;
}
int CAcquisitionFunction::GetChannelCount() {
    return 1;
}
// The channel number is ignored in this and the following delay and dwell accessors. Setting the
// delay or dwell of any channel changes the one inter-scan delay or scan time of the whole
// function.
double CAcquisitionFunction::GetChannelDelay(int) {
    return m_flInterScanTime;
}
void CAcquisitionFunction::SetChannelDelay(int, double seconds) {
    m_flInterScanTime = seconds;
}
double CAcquisitionFunction::GetChannelDwell(int) {
    return m_flScanTime;
}
void CAcquisitionFunction::SetChannelDwell(int, double seconds) {
    m_flScanTime = seconds;
}
// The flag is fixed at true here, and the setter discards its argument.
bool CAcquisitionFunction::GetAutoDwellFlag() {
    return true;
}
void CAcquisitionFunction::SetAutoDwellFlag(bool) {}

// Copying.
void CAcquisitionFunction::CopyCommon(const CAcquisitionFunction& s) {
    // A new field must be added here by hand if both kinds of assignment are to carry it. W mode,
    // the EDC settings and the extension are left out on purpose of the split: CopyFunction adds
    // them after this call.
    m_flStartMass = s.m_flStartMass;
    m_flEndMass = s.m_flEndMass;
    m_flStartTime = s.m_flStartTime;
    m_flEndTime = s.m_flEndTime;
    m_flScanTime = s.m_flScanTime;
    m_flInterScanTime = s.m_flInterScanTime;
    m_nScansToSum = s.m_nScansToSum;
    m_nRepeats = s.m_nRepeats;
    m_IonMode = s.m_IonMode;
    m_Polarity = s.m_Polarity;
    m_DataFormat = s.m_DataFormat;
    m_FunctionType = s.m_FunctionType;
    m_strTuneParameterFile = s.m_strTuneParameterFile;
    m_nFunctionNumber = s.m_nFunctionNumber;
    m_flPrimaryLockSpan = s.m_flPrimaryLockSpan;
    m_flSecondaryLockSpan = s.m_flSecondaryLockSpan;
    m_flLockMassThreshold = s.m_flLockMassThreshold;
    m_flLockStep = s.m_flLockStep;
    m_nFastLockOn = s.m_nFastLockOn;
    m_SirMode = s.m_SirMode;
    m_nNumChannels = s.m_nNumChannels;
    // Copies the whole table, including records beyond the channel count, so raising the count on
    // the copy later uncovers the same values as in the source. A byte copy requires the record
    // type to stay plain data; a string member would break it.
    std::memcpy(m_SirMasses, s.m_SirMasses, sizeof m_SirMasses);
    m_flPrecursor = s.m_flPrecursor;
    m_flResolution = s.m_flResolution;
    m_nFunctionOn = s.m_nFunctionOn;
    m_nFunctionExclusive = s.m_nFunctionExclusive;
    m_nPeakDisplayTuneMode = s.m_nPeakDisplayTuneMode;
    m_strDescription = s.m_strDescription;
    // Only the pointer is copied, so source and copy then read and write through the same
    // parameter file object. The section names that follow are formed afresh by Save and Read.
    m_pParamFile = s.m_pParamFile;
    m_strSectionName = s.m_strSectionName;
    m_strNextSectionName = s.m_strNextSectionName;
}

// The full copy. A null source returns false and changes nothing, while copying onto itself counts
// as success.
bool CAcquisitionFunction::CopyFunction(const CAcquisitionFunction* source) {
    if (!source)
        return false;
    if (source == this)
        return true;
    CopyCommon(*source);
    m_nWMode = source->m_nWMode;
    m_nEDCMaximumMode = source->m_nEDCMaximumMode;
    // The EDC value and table are taken over only when the source's maximum mode is nonzero. With
    // mode 0 this object keeps its previous value and table, and just the mode becomes 0.
    if (m_nEDCMaximumMode != 0) {
        m_nEDCValue = source->m_nEDCValue;
        std::memcpy(m_dwEDC, source->m_dwEDC, sizeof m_dwEDC);
    }
    // The extension is shared, not duplicated.
    m_pFunctionExtension = source->m_pFunctionExtension;
    return true;
}

// Assignment from a pointer is the full copy with the extension. The result of CopyFunction is
// dropped, so assigning null leaves the object unchanged.
CAcquisitionFunction& CAcquisitionFunction::operator=(const CAcquisitionFunction* source) {
    CopyFunction(source);
    return *this;
}

// Assignment from a reference copies the common fields alone, so a = b and a = &b differ: this
// form leaves the target's W mode, EDC settings and extension as they were.
CAcquisitionFunction& CAcquisitionFunction::operator=(const CAcquisitionFunction& source) {
    if (&source != this)
        CopyCommon(source);
    return *this;
}

// Channels.
int CAcquisitionFunction::SetNumChannels(unsigned int n) {
    // A refused count returns 0 and leaves the current one in place. An accepted count does not
    // clear any records, so channels that come into use show whatever the table already holds.
    if (n >= kMaxChannels)
        return 0;
    m_nNumChannels = n;
    return 1;
}

int CAcquisitionFunction::GetNumChannels() {
    return int(m_nNumChannels);
}

// The bounds-checked way to read a channel. It tests the table size and not the channel count, so
// a record inside the table can be read even when the count does not reach it. Outside the table
// the caller sees zero masses and times and cleared flags.
const sSIRMassType& CAcquisitionFunction::Record(int channel) const {
    if (channel < 0 || unsigned(channel) >= kMaxChannels)
        return zeroRecord();
    return m_SirMasses[channel];
}

bool CAcquisitionFunction::SetSirMass(int channel, double mass) {
    if (!InUse(channel))
        return false;
    m_SirMasses[channel].m_flMass = mass;
    return true;
}

// The returned double is a success mark, 1.0 or 0.0, and not a mass.
double CAcquisitionFunction::SetMRMDaughterMass(int channel, double mass) {
    if (!InUse(channel))
        return 0.0;
    m_SirMasses[channel].m_flDaughterMass = mass;
    return 1.0;
}

bool CAcquisitionFunction::SetUseAsLockMass(int channel, bool on) {
    if (!InUse(channel))
        return false;
    m_SirMasses[channel].m_bUseAsLockMass = on ? 1 : 0;
    return true;
}

// Setting this flag changes the meaning of the channel's stored mass: GetSirMass then treats it as
// an index into the sample list. SetUseSampleList2 does the same for the daughter mass.
bool CAcquisitionFunction::SetUseSampleList1(int channel, bool on) {
    if (!InUse(channel))
        return false;
    m_SirMasses[channel].m_bUseSampleList1 = on ? 1 : 0;
    return true;
}

bool CAcquisitionFunction::SetUseSampleList2(int channel, bool on) {
    if (!InUse(channel))
        return false;
    m_SirMasses[channel].m_bUseSampleList2 = on ? 1 : 0;
    return true;
}

bool CAcquisitionFunction::UseSampleList1(int channel) {
    return InUse(channel) && m_SirMasses[channel].m_bUseSampleList1 != 0;
}

bool CAcquisitionFunction::UseSampleList2(int channel) {
    return InUse(channel) && m_SirMasses[channel].m_bUseSampleList2 != 0;
}

bool CAcquisitionFunction::UseAsLockMass(int channel) {
    return Record(channel).m_bUseAsLockMass != 0;
}

// Returns the mass itself, or the sample's mass when the channel refers to the sample list. A
// stored 250.5 without the flag is returned as it is; a stored 3.0 with the flag asks for list
// entry 3. The raw stored number is what Save writes.
double CAcquisitionFunction::GetSirMass(int channel) {
    const sSIRMassType& r = Record(channel);
    if (r.m_bUseSampleList1)
        return MSGGetCurrentSampleMass(sampleIndex(r.m_flMass));
    return r.m_flMass;
}

// This form tells a refused channel from a mass of zero. On false the caller's variable is left
// untouched.
bool CAcquisitionFunction::GetSirMass(int channel, double& mass) {
    if (!InUse(channel))
        return false;
    mass = GetSirMass(channel);
    return true;
}

double CAcquisitionFunction::GetMRMDaughterMass(int channel) {
    const sSIRMassType& r = Record(channel);
    if (r.m_bUseSampleList2)
        return MSGGetCurrentSampleMass(sampleIndex(r.m_flDaughterMass));
    return r.m_flDaughterMass;
}

// The parent mass and the single-ion mass share one field, so the first sample-list flag applies
// to the parent mass as well.
double CAcquisitionFunction::GetMRMParentMass(int channel) {
    return GetSirMass(channel);
}
double CAcquisitionFunction::GetDwellTime(int channel) {
    return Record(channel).m_flDwellTime;
}
double CAcquisitionFunction::GetDelayTime(int channel) {
    return Record(channel).m_flDelayTime;
}

// Plain fields behind virtual accessors.
void CAcquisitionFunction::SetFunctionType(FunctionType type) {
    m_FunctionType = type;
}
void CAcquisitionFunction::SetPolarity(Polarity polarity) {
    m_Polarity = polarity;
}
void CAcquisitionFunction::SetIonMode(InstrumentIonMode mode) {
    m_IonMode = mode;
}
void CAcquisitionFunction::SetStartTime(double minutes) {
    m_flStartTime = minutes;
}
void CAcquisitionFunction::SetEndTime(double minutes) {
    m_flEndTime = minutes;
}
void CAcquisitionFunction::SetStartMass(double mass) {
    m_flStartMass = mass;
}
void CAcquisitionFunction::SetEndMass(double mass) {
    m_flEndMass = mass;
}
FunctionType CAcquisitionFunction::GetFunctionType() {
    return m_FunctionType;
}
Polarity CAcquisitionFunction::GetPolarity() {
    return m_Polarity;
}
InstrumentIonMode CAcquisitionFunction::GetIonMode() {
    return m_IonMode;
}
double CAcquisitionFunction::GetStartTime() {
    return m_flStartTime;
}
double CAcquisitionFunction::GetEndTime() {
    return m_flEndTime;
}
double CAcquisitionFunction::GetStartMass() {
    return m_flStartMass;
}
double CAcquisitionFunction::GetEndMass() {
    return m_flEndMass;
}
int CAcquisitionFunction::GetEDCMaximumMode() {
    return m_nEDCMaximumMode;
}

// Returns the threshold that was in force before the call, so a caller can change it for a while
// and put it back.
double CAcquisitionFunction::SetLockMassThreshold(double threshold) {
    double previous = m_flLockMassThreshold;
    m_flLockMassThreshold = threshold;
    return previous;
}

int CAcquisitionFunction::SetResolution(double resolution) {
    m_flResolution = resolution;
    return 1;
}

// Instrument-specific settings: derived classes give them meaning.
void CAcquisitionFunction::SetReferenceSetMass(double) {}
void CAcquisitionFunction::SetReferenceScanTime(double) {}
void CAcquisitionFunction::SetReferenceCentroidAverage(int) {}
void CAcquisitionFunction::SetReferenceConeVoltage(double) {}
void CAcquisitionFunction::SetReferenceCollisionEnergy(double) {}
void CAcquisitionFunction::SetReferenceRepeatFrequency(double) {}
double CAcquisitionFunction::GetReferenceSetMass() {
    return 0.0;
}
double CAcquisitionFunction::GetReferenceScanTime() {
    return 0.0;
}
double CAcquisitionFunction::GetReferenceConeVoltage() {
    return 0.0;
}
// Unlike the other reference getters, which return zero, the neutral answer here is 1.
int CAcquisitionFunction::GetReferenceCentroidAverage() {
    return 1;
}
double CAcquisitionFunction::GetReferenceCollisionEnergy() {
    return 0.0;
}
double CAcquisitionFunction::GetReferenceRepeatFrequency() {
    return 0.0;
}
void CAcquisitionFunction::SetUsePeakParking(int) {}
void CAcquisitionFunction::SetPeakParkingPortNumber(int) {}
void CAcquisitionFunction::SetPeakParkingPulseWidth(int) {}
int CAcquisitionFunction::GetUsePeakParking() {
    return 0;
}
int CAcquisitionFunction::GetPeakParkingPortNumber() {
    return 1;
}
int CAcquisitionFunction::GetPeakParkingPulseWidth() {
    return 0;
}
void CAcquisitionFunction::SetLaserType(int) {}
void CAcquisitionFunction::SetLaserEnergy(int) {}
void CAcquisitionFunction::SetFiringRate(int) {}
void CAcquisitionFunction::SetPlateSpeed(int) {}
void CAcquisitionFunction::SetPatternFilename(CString) {}
void CAcquisitionFunction::SetAcquisitionType(int) {}
// This flag and the LCMP one below are kept in memory: Save does not write them and neither form
// of assignment copies them.
void CAcquisitionFunction::SetLockMassFunction(bool on) {
    m_bLockMassFunction = on;
}
void CAcquisitionFunction::SetLCMPLockMassFunction(bool on) {
    m_bLCMPLockMassFunction = on;
}
int CAcquisitionFunction::GetLaserType() {
    return 0;
}
int CAcquisitionFunction::GetLaserEnergy() {
    return 0;
}
int CAcquisitionFunction::GetFiringRate() {
    return 0;
}
int CAcquisitionFunction::GetPlateSpeed() {
    return 0;
}
CString CAcquisitionFunction::GetPatternFilename() {
    return CString();
}
int CAcquisitionFunction::GetAcquisitionType() {
    return 0;
}
bool CAcquisitionFunction::GetLockMassFunction() {
    return m_bLockMassFunction;
}
int CAcquisitionFunction::UseProbeRampMethod() {
    return m_nUseProbeRampMethod;
}
CString CAcquisitionFunction::GetProbeRampMethod() {
    return m_strProbeRampMethod;
}
void CAcquisitionFunction::SetProbeRampMethod(CString method) {
    m_strProbeRampMethod = method;
}
void CAcquisitionFunction::SetUseProbeRampMethod(int use) {
    m_nUseProbeRampMethod = use;
}

// Extensions.
void CAcquisitionFunction::SetFunctionExtension(CountedPointer<CFunctionExtension> extension) {
    SetFunctionExtension(std::move(extension), false);
}

// Attaches the extension and enters this function in its parent list, returning the position used
// or -1. Without append the function takes position 0. With append it takes the next free one, so
// an extension that has 2 parents lists it at position 2.
int CAcquisitionFunction::SetFunctionExtension(CountedPointer<CFunctionExtension> extension,
                                               bool append) {
    // The extension is held before any check, so a result of -1 means that the function is not
    // listed and not that the extension was refused. Passing an empty pointer is the way to detach
    // the current one.
    m_pFunctionExtension = extension;
    if (!extension)
        return -1;
    unsigned int index = append ? unsigned(extension->GetNumParentFunctions()) : 0;
    // The extension lists at most 32 parents; a further sharer holds it without being listed.
    if (index >= kMaxChannels) {
        if (GetGlobalTraceLogLevel() >= 2)
            TraceLine("Function extension already has %u parent functions; not listing another",
                      index);
        return -1;
    }
    extension->SetParentFunction(this, int(index));
    return int(index);
}

CountedPointer<CFunctionExtension> CAcquisitionFunction::GetFunctionExtension() const {
    return m_pFunctionExtension;
}

void CAcquisitionFunction::CreateFunctionExtension(const std::string& typeId,
                                                   const std::string& data) {
    // Uses the factory that was last registered, which therefore has to happen before a method
    // with extension entries is read. The new extension gets this function as its parent 0.
    SetFunctionExtension(m_functionExtensionFactory->Create(typeId, data));
}

void CAcquisitionFunction::RegisterFunctionExtensionFactory(
    SharedPointer<CFunctionExtensionFactory> factory) {
    m_functionExtensionFactory = factory;
}

// Method file.
void CAcquisitionFunction::FormSectionNames(unsigned int index) {
    // Index 3 gives names ending in 3 and 4. The second name marks where a search in this
    // function's section has to stop, so sections must be numbered without gaps for the limit to
    // be found.
    CString base = keyText(kFunctionSection);
    m_strSectionName.Format("%s%u", base.GetString(), index);
    m_strNextSectionName.Format("%s%u", base.GetString(), index + 1);
}

// Writes this function as one numbered section, either as a part of an experiment's save or on its
// own. Failing to open the file, or to complete a standalone write, returns 0.
int CAcquisitionFunction::Save(CString& fileName, unsigned int index) {
    FormSectionNames(index);
    if (!m_pParamFile) {
        CString text;
        text.Format(keyText(kNoParameterFile).GetString(), fileName.GetString());
        DXMessageBox(text, "Function error", kBoxStyle);
        return 1;
    }
    CParameterFile& file = *m_pParamFile;
    // Inside an experiment's save the file is already open on the method being written and
    // the lines are collected for one write; a function saved on its own appends its section.
    const bool standalone = !ionwright::method_keys::isOpenOn(file, fileName);
    if (standalone && !file.Open(fileName))
        return 0;
    // Within an experiment's save the experiment undoes what an exception leaves; on its own
    // the section's lines must not linger for the next save of this file object.
    std::optional<ionwright::UnfinishedSave> unfinished;
    if (standalone)
        unfinished.emplace(file);

    file.OutputLine(1);
    file.OutputHeading(m_strSectionName);
    file.OutputParameter(UINT(kType), ConvertTypeToString(m_FunctionType));
    file.OutputParameter(UINT(kDataFormat), ConvertTypeToString(m_DataFormat));
    // In the method file the ion mode and the polarity are two entries, while the user's defaults
    // and the setup dialog combine them in one text.
    file.OutputParameter(UINT(kIonMode), ConvertTypeToString(m_IonMode));
    file.OutputParameter(UINT(kPolarity), ConvertTypeToString(m_Polarity));
    file.OutputParameter(UINT(kTuneFile), m_strTuneParameterFile);
    outputMass(file, kStartMass, m_flStartMass);
    outputMass(file, kEndMass, m_flEndMass);
    file.OutputParameter(UINT(kStartTime), m_flStartTime);
    file.OutputParameter(UINT(kEndTime), m_flEndTime);
    file.OutputParameter(UINT(kScanTime), m_flScanTime);
    file.OutputParameter(UINT(kInterScanDelay), m_flInterScanTime);
    file.OutputParameter(UINT(kScansToSum), (unsigned int)m_nScansToSum);
    file.OutputParameter(UINT(kSecondaryNumber), m_nSecondaryNumber);
    file.OutputParameter(UINT(kResolution), m_flResolution);
    file.OutputParameter(UINT(kPrimaryLockSpan), m_flPrimaryLockSpan);
    file.OutputParameter(UINT(kSecondaryLockSpan), m_flSecondaryLockSpan);
    file.OutputParameter(UINT(kLockMassThreshold), m_flLockMassThreshold);
    file.OutputParameter(UINT(kLockStep), m_flLockStep);
    file.OutputParameter(UINT(kFunctionOn), m_nFunctionOn);
    file.OutputParameter(UINT(kFunctionExclusive), m_nFunctionExclusive);
    file.OutputParameter(UINT(kPeakDisplayTuneMode), m_nPeakDisplayTuneMode);
    file.OutputParameter(UINT(kSirMode), ConvertTypeToString(m_SirMode));
    file.OutputParameter(UINT(kNumChannels), (unsigned int)m_nNumChannels);

    // The count entry above holds the field as it stands, but records are written for no more than
    // the table has. A count of 40 would give 32 records, and Read lowers such a count again.
    const unsigned int channels = m_nNumChannels < kMaxChannels ? m_nNumChannels : kMaxChannels;
    if (channels > 0) {
        const CString mass = keyText(kChannelMass), flag = keyText(kChannelFlag),
                      dwell = keyText(kChannelDwell), delay = keyText(kChannelDelay),
                      lock = keyText(kChannelLockMass), list = keyText(kChannelSampleList);
        for (unsigned int n = 1; n <= channels; ++n) {
            const sSIRMassType& r = m_SirMasses[n - 1];
            // Masses are written with precision 9, and the file's own setting is put back straight
            // after each one so that the dwell and delay times are not affected.
            int precision = file.GetOutputPrecision();
            file.SetOutputPrecision(9);
            file.OutputParameter(channelKey(mass, "", n), r.m_flMass);
            file.SetOutputPrecision(precision);
            precision = file.GetOutputPrecision();
            file.SetOutputPrecision(9);
            file.OutputParameter(channelKey(mass, "_2_", n), r.m_flDaughterMass);
            file.SetOutputPrecision(precision);
            file.OutputParameter(channelKey(flag, "", n), r.m_bChannelFlag ? 1u : 0u);
            file.OutputParameter(channelKey(dwell, "", n), r.m_flDwellTime);
            file.OutputParameter(channelKey(delay, "", n), r.m_flDelayTime);
            file.OutputParameter(channelKey(lock, "", n), (unsigned int)r.m_bUseAsLockMass);
            file.OutputParameter(channelKey(list, "", n), (unsigned int)r.m_bUseSampleList1);
            // This key has no underscore before the channel number: channel 5 ends in "_25" here,
            // but in "_2_5" for the daughter mass. Read forms its keys with the same infixes, and
            // files already written depend on them.
            file.OutputParameter(channelKey(list, "_2", n), (unsigned int)r.m_bUseSampleList2);
        }
    }
    file.OutputParameter(UINT(kFastLockOn), m_nFastLockOn);
    file.OutputParameter(UINT(kWMode), m_nWMode);
    // The two entries are left out when there is no extension. Read looks for the type id first
    // and asks for the data only if it found one.
    if (m_pFunctionExtension) {
        file.OutputParameter(CString("FunctionExtension"),
                             CString(m_pFunctionExtension->GetTypeID()));
        file.OutputParameter(CString("FunctionExtensionData"),
                             CString(m_pFunctionExtension->Export()));
    }
    if (standalone) {
        // On failure the function returns before finished() is called, so the guard still discards
        // the collected lines when it goes out of scope.
        if (!ionwright::method_keys::closeWriting(file))
            return 0;
        unfinished->finished();
    }
    return 1;
}

// Loads the section for the given index. With fileIsOpen the caller must already have the file
// open on the right method, and it stays open afterwards. An entry that cannot be read does not
// change the result, which is 0 only when opening the file fails.
int CAcquisitionFunction::Read(CString& fileName, unsigned int index, bool fileIsOpen) {
    FormSectionNames(index);
    if (!m_pParamFile) {
        CString text;
        text.Format(keyText(kNoParameterFile).GetString(), fileName.GetString());
        DXMessageBox(text, "Function Read Error", kBoxStyle);
        return 1;
    }
    CParameterFile& file = *m_pParamFile;
    if (!fileIsOpen && !file.Open(fileName))
        return 0;

    // The defaults go in first so that an entry absent from the file ends up with the user's
    // default and not with a value from an earlier read. Fields that Initialise does not set keep
    // what they held.
    Initialise(false, true);
    {
        // The entries are requested in the order in which Save writes them, so keep the two lists
        // in step. The reader is confined to this block and is gone before the code below uses the
        // file object directly.
        ionwright::SectionReader in(file, m_strSectionName, m_strNextSectionName, m_pExperiment);
        in.enumeration(kType, m_FunctionType);
        in.enumeration(kDataFormat, m_DataFormat);
        in.enumeration(kIonMode, m_IonMode);
        in.enumeration(kPolarity, m_Polarity);
        in.text(kTuneFile, m_strTuneParameterFile);
        in.number(kStartMass, m_flStartMass);
        in.number(kEndMass, m_flEndMass);
        in.number(kStartTime, m_flStartTime);
        in.number(kEndTime, m_flEndTime);
        in.number(kScanTime, m_flScanTime);
        in.number(kInterScanDelay, m_flInterScanTime);
        // The value passes through a local and is stored only after a successful read, so a failed
        // one leaves the default in the field.
        unsigned int u = m_nScansToSum;
        if (in.number(kScansToSum, u))
            m_nScansToSum = u;
        in.number(kSecondaryNumber, m_nSecondaryNumber);
        in.number(kResolution, m_flResolution);
        in.number(kPrimaryLockSpan, m_flPrimaryLockSpan);
        in.number(kSecondaryLockSpan, m_flSecondaryLockSpan);
        in.number(kLockMassThreshold, m_flLockMassThreshold);
        in.number(kLockStep, m_flLockStep);
        in.number(kFunctionOn, m_nFunctionOn);
        in.number(kFunctionExclusive, m_nFunctionExclusive);
        in.number(kPeakDisplayTuneMode, m_nPeakDisplayTuneMode);
        in.enumeration(kSirMode, m_SirMode);
        u = m_nNumChannels;
        // A count of 40 in the file is noted as "channel count 40, read as 32", traced if the log
        // level allows it, and then lowered to 32 before it reaches the field.
        if (in.number(kNumChannels, u)) {
            // The table has 32 records; a larger count in a file never reads past them.
            if (u > kMaxChannels) {
                CString found;
                found.Format("channel count %u, read as %u", u, kMaxChannels);
                in.note(keyText(kNumChannels), found);
                if (GetGlobalTraceLogLevel() >= 2)
                    TraceLine("%s: %s", m_strSectionName.GetString(), found.GetString());
                u = kMaxChannels;
            }
            m_nNumChannels = u;
        }

        // A count held from before the read may come from a derived class; stay in the table.
        const unsigned int channels = m_nNumChannels < kMaxChannels ? m_nNumChannels : kMaxChannels;
        if (channels > 0) {
            const CString mass = keyText(kChannelMass), flag = keyText(kChannelFlag),
                          dwell = keyText(kChannelDwell), delay = keyText(kChannelDelay),
                          lock = keyText(kChannelLockMass), list = keyText(kChannelSampleList);
            for (unsigned int n = 1; n <= channels; ++n) {
                sSIRMassType& r = m_SirMasses[n - 1];
                in.number(channelKey(mass, "", n), r.m_flMass);
                in.number(channelKey(mass, "_2_", n), r.m_flDaughterMass);
                unsigned int v = r.m_bChannelFlag;
                // Any nonzero number becomes 1 for this flag. The lock-mass and sample-list flags
                // below keep the number as read, which makes no difference to the accessors
                // because they test for nonzero.
                if (in.number(channelKey(flag, "", n), v))
                    r.m_bChannelFlag = v ? 1 : 0;
                in.number(channelKey(dwell, "", n), r.m_flDwellTime);
                in.number(channelKey(delay, "", n), r.m_flDelayTime);
                v = unsigned(r.m_bUseAsLockMass);
                if (in.number(channelKey(lock, "", n), v))
                    r.m_bUseAsLockMass = int32_t(v);
                v = unsigned(r.m_bUseSampleList1);
                if (in.number(channelKey(list, "", n), v))
                    r.m_bUseSampleList1 = int32_t(v);
                v = unsigned(r.m_bUseSampleList2);
                if (in.number(channelKey(list, "_2", n), v))
                    r.m_bUseSampleList2 = int32_t(v);
            }
        }
        in.number(kFastLockOn, m_nFastLockOn);
        in.number(kWMode, m_nWMode);
    }

    CString typeId;
    file.FindAndReadEntry(CString("FunctionExtension"), typeId, m_strSectionName,
                          m_strNextSectionName);
    // An empty type id means that the section names no extension, so no data is looked up and
    // nothing is created.
    if (!typeId.IsEmpty()) {
        CString data;
        file.FindAndReadEntry(CString("FunctionExtensionData"), data, m_strSectionName,
                              m_strNextSectionName);
        CreateFunctionExtension(typeId.str(), data.str());
    }

    // The function number comes from the caller's index and is not an entry in the file, so a
    // function read from another section takes that section's number.
    m_nFunctionNumber = index;
    // Comes after all the entries have been read, because Initialise emptied the description at
    // the start and it has to reflect the values just loaded.
    Describe();
    // A file that was already open belongs to the caller and is not closed here; one that this
    // call opened is closed again.
    if (fileIsOpen)
        file.Flush();
    else
        file.Close();
    return 1;
}
