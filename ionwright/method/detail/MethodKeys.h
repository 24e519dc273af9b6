#pragma once
// String resource numbers of the method file's keys, and small helpers the method classes share.
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Win32Types.h>

class CParameterFile;

namespace ionwright::method_keys {

enum : UINT {
    // Function sections.
    kFunctionError = 23001,
    kNoParameterFile = 23003,
    kFunctionSection = 23004,
    kType = 23008,
    kDataFormat = 23009,
    kIonMode = 23010,
    kPolarity = 23011,
    kTuneFile = 23012,
    kStartMass = 23013,
    kEndMass = 23014,
    kStartTime = 23015,
    kEndTime = 23016,
    kScanTime = 23017,
    kInterScanDelay = 23018,
    kScansToSum = 23030,
    kSecondaryNumber = 23037,
    kSirMode = 23117,
    kFastLockOn = 23118,
    kResolution = 23119,
    kPrimaryLockSpan = 23121,
    kSecondaryLockSpan = 23122,
    kLockMassThreshold = 23123,
    kLockStep = 23124,
    kChannelMass = 23125,
    kChannelDwell = 23126,
    kChannelDelay = 23127,
    kChannelLockMass = 23128,
    kNumChannels = 23129,
    kFunctionOn = 23132,
    kPeakDisplayTuneMode = 23134,
    kChannelSampleList = 23135,
    kChannelFlag = 23136,
    kWMode = 23142,
    kFunctionExclusive = 23144,

    // The general section.
    kEntryWarning = 22001,
    kReadFailed = 22003,
    kGeneralHeading = 22010,
    kName = 22011,
    kDate = 22013,
    kVersion = 22015,
    kRunTime = 22016,
    kFunctionCount = 22021,
    kFunctionTypes = 22022,
    kAnalogChannel = 22023,
    kSecondFile = 22024,
    kOptionalHeading = 22025,
    kOptionalText = 22026,
    kSolventDelayA = 22032,
    kSolventDelayB = 22033,
    kSolventDelayTemp = 22034,
    kBottle = 22038,
    kNegCalibration = 22111,
    kReferenceRepeatFrequency = 22115,
    kReferenceConeVoltage = 22116,
    kReferenceScanTime = 22119,
    kReferenceCentroidAverage = 22124,
    kReferenceSetMass = 22125,
    kReferenceCollisionEnergy = 22126,
    kWModeGeneral = 24154,
    kPositivePolarity = 24155,
    kDREMode = 24156,
    kDivertValve = 27043,
};

// The text of a key resource.
CString keyText(UINT id);
// A text key is its own text.
inline const CString& keyText(const CString& key) {
    return key;
}

// Marks an experiment's save in progress: its functions add their sections to the lines the
// experiment collects instead of opening the file again.
class CollectingSave {
public:
    CollectingSave(CParameterFile& file, const CString& path);
    ~CollectingSave();
    CollectingSave(const CollectingSave&) = delete;
    CollectingSave& operator=(const CollectingSave&) = delete;

private:
    CParameterFile* previousFile_;
    CString previousPath_;
};
// True while an experiment's save collects the lines of this file for this path.
bool isOpenOn(CParameterFile& file, const CString& path);
// Writes the pending lines and closes; false when they did not all reach the disk.
bool closeWriting(CParameterFile& file);
// A mass or m/z value under a resource-named key: the general notation of the other numbers,
// but with 9 significant digits, since lock-mass and reference correction work at 0.2 to 2 ppm
// and six digits drop the fourth decimal above m/z 100. Not written near the not-in-file value,
// as any double.
void outputMass(CParameterFile& file, UINT nameId, double mass);

} // namespace ionwright::method_keys
