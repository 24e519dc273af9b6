/*
 * Keeps the default file and folder paths in static strings and answers questions about the
 * installed system from the registry. The strings start with fixed values; SetMSDefinitions then
 * replaces many of them, first from the MS_PARA folder, next from the registered root folder, and
 * last for the Keldane paths. Some getters return a stored string, while others join a stored
 * folder with a file name or read the registry when called. The instrument type answers at the end
 * of the file are remembered in atomics shared by the whole process.
 */
#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/definitions/MSDefinitions.h>
#include <ionwright/definitions/RegistryEdit.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

// These values stand until SetMSDefinitions or a setter replaces them. A folder that gets a file
// name appended directly ends in a backslash, and any new value has to keep that form.
CString CMSDefinitions::m_strTuneExperimentFilepath = "c:\\orbanta\\tuneexp.exp";
CString CMSDefinitions::m_strCalibrateExperimentFilepath = "c:\\orbanta\\calibrateexp.exp";
CString CMSDefinitions::m_strTuneParameterFilepath = "c:\\orbanta\\tuneprm.ipr";
CString CMSDefinitions::m_strNonStorageExperimentFilepath = "c:\\orbanta\\nonstorageexp.exp";
CString CMSDefinitions::m_strNonStorageExperimentFilepathEnhanced =
    "c:\\orbanta\\nonstorageexpenhanced.exp";
CString CMSDefinitions::m_strNonStorageExperimentFilepathNonEnhanced =
    "c:\\orbanta\\nonstorageexpnonenhanced.exp";
CString CMSDefinitions::m_strAutoTuneExperimentFilepath = "c:\\orbanta\\autotuneexp.exp";
CString CMSDefinitions::m_strCalibrationExperimentFilepath = "c:\\orbanta\\calibrationexp.exp";
CString CMSDefinitions::m_strDefaultConfigpath = "c:\\orbanta\\";
CString CMSDefinitions::m_strDefaultConfigFilepath = "c:\\orbanta\\config.dat";
CString CMSDefinitions::m_strDefaultConfigBackupFilepath = "c:\\orbanta\\config.sav";
CString CMSDefinitions::m_strDefaultInstParamFilepath = "c:\\orbanta\\default.ipr";
CString CMSDefinitions::m_strDefaultQCFilepath = "c:\\orbanta\\qc.txt";
CString CMSDefinitions::m_strDefaultHPCPositiveFilename = "c:\\orbanta\\HPCalPos.hpc";
CString CMSDefinitions::m_strDefaultHPCNegativeFilename = "c:\\orbanta\\HPCalNeg.hpc";
CString CMSDefinitions::m_strDefaultHPProfileFilename = "c:\\orbanta\\HPProfile.dat";
CString CMSDefinitions::m_strDefaultDataFilepath = "c:\\orbanta\\default.pro\\data\\default.raw";
CString CMSDefinitions::m_strDefaultDataPath = "c:\\orbanta\\default.pro\\data\\";
CString CMSDefinitions::m_strDefaultDataFilename = "default";
CString CMSDefinitions::m_strDefaultDataFileExt = "raw";
CString CMSDefinitions::m_strDefaultInstParamPath = "c:\\orbanta\\default.pro\\acqudb\\";
CString CMSDefinitions::m_strDefaultExperimentFilepath =
    "c:\\orbanta\\default.pro\\acqudb\\default.exp";
CString CMSDefinitions::m_strDefaultExperimentPath = "c:\\orbanta\\default.pro\\acqudb\\";
CString CMSDefinitions::m_strDefaultExperimentFileExt = "exp";
CString CMSDefinitions::m_strDefaultInstrumentPath = "c:\\orbanta\\";
// Held without a closing backslash, because the data path getters put "\data\" after it
// themselves.
CString CMSDefinitions::m_strProjectPath = "c:\\orbanta\\default.pro";
CString CMSDefinitions::m_strDefaultReferenceFilepath = "c:\\orbanta\\ref\\pfk.ref";
CString CMSDefinitions::m_strDefaultSIRCalDataFilepath = "c:\\orbanta\\sircalrawdata";
CString CMSDefinitions::m_strDefaultHPCDataFilepath =
    "c:\\orbanta\\default.pro\\data\\HPCalibration.raw";
CString CMSDefinitions::m_strDefaultMaldiPatternFilename = "c:\\Orbanta\\Hybrex\\line.ptn";
// SetMSDefinitions does not reassign the Velum pattern, the LCMP paths or the Fluxtrain folder, so
// they keep these values whatever root is registered.
CString CMSDefinitions::m_strDefaultMaldiVelumPatternFilename = "c:\\Orbanta\\Spiral_96.ptn";
CString CMSDefinitions::m_strDefaultMaldiPatternFilepath = "c:\\Orbanta\\Hybrex\\";
CString CMSDefinitions::m_strDefaultLCMPFilename = "c:\\Orbanta\\Platen\\Default.lmp";
CString CMSDefinitions::m_strDefaultLCMPFilepath = "c:\\Orbanta\\Platen\\";
CString CMSDefinitions::m_strDefaultPlateFilePath = "c:\\orbanta\\default.mtp";
CString CMSDefinitions::m_strDefaultDeadtimeFile = "c:\\orbanta\\montecarlo.txt";
CString CMSDefinitions::m_strDefaultDataCalFile = "c:\\orbanta\\default.pro\\acqudb\\default.cal";
CString CMSDefinitions::m_strKeldaneHTMLPath = "c:\\Keldane\\Instruments\\HTML\\";
CString CMSDefinitions::m_strKeldaneInstrument = "VN";
// Held as text because SetKeldaneDataPaths copies the registry value in unchanged; IsKeldaneSystem
// does the comparison.
CString CMSDefinitions::m_strIsKeldane = "FALSE";
CString CMSDefinitions::m_strKeldaneConeVoltageOptimiseExpDataFile =
    "c:\\Keldane\\Instruments\\Temp\\SIR";
CString CMSDefinitions::m_strKeldaneDaughterSearchExpDataFile =
    "c:\\Keldane\\Instruments\\Temp\\MRM";
CString CMSDefinitions::m_strKeldaneAutotuneReportFilePath =
    "c:\\Keldane\\Instruments\\MassSpec\\Orbanta\\Tessary\\Reports";
CString CMSDefinitions::m_strKeldaneAutotuneReportToolPath =
    "c:\\Keldane\\Instruments\\MassSpec\\Orbanta\\Tessary\\";
CString CMSDefinitions::m_strDefaultVxWorksPath = "c:\\Orbanta\\VxWorks\\";
CString CMSDefinitions::m_strReadiwiseBacupIprFile = "c:\\orbanta\\default.pro\\default.ipr";
CString CMSDefinitions::m_strReadiwiseProjectPath = "c:\\orbanta\\Readiwise.pro";
CString CMSDefinitions::m_strFluxtrainFolderPath = "c:\\Orbanta\\Fluxtrain\\";

// The getters from here to GetFluxtrainFolderPath return the stored string by value, so a caller
// that keeps the result does not see later changes made by SetMSDefinitions or a setter.
CString CMSDefinitions::GetTuneExperimentFilepath() {
    return m_strTuneExperimentFilepath;
}
CString CMSDefinitions::GetCalibrateExperimentFilepath() {
    return m_strCalibrateExperimentFilepath;
}
CString CMSDefinitions::GetTuneParameterFilepath() {
    return m_strTuneParameterFilepath;
}
CString CMSDefinitions::GetNonStorageExperimentFilepath() {
    return m_strNonStorageExperimentFilepath;
}
CString CMSDefinitions::GetNonStorageExperimentFilepathEnhanced() {
    return m_strNonStorageExperimentFilepathEnhanced;
}
CString CMSDefinitions::GetNonStorageExperimentFilepathNonEnhanced() {
    return m_strNonStorageExperimentFilepathNonEnhanced;
}
CString CMSDefinitions::GetAutoTuneExperimentFilepath() {
    return m_strAutoTuneExperimentFilepath;
}
CString CMSDefinitions::GetCalibrationExperimentFilepath() {
    return m_strCalibrationExperimentFilepath;
}
CString CMSDefinitions::GetDefaultDataFilename() {
    return m_strDefaultDataFilename;
}
CString CMSDefinitions::GetDefaultDataFileExt() {
    return m_strDefaultDataFileExt;
}
CString CMSDefinitions::GetDefaultInstParamPath() {
    return m_strDefaultInstParamPath;
}
CString CMSDefinitions::GetDefaultQCFilepath() {
    return m_strDefaultQCFilepath;
}
CString CMSDefinitions::GetDefaultConfigpath() {
    return m_strDefaultConfigpath;
}
CString CMSDefinitions::GetDefaultConfigFilepath() {
    return m_strDefaultConfigFilepath;
}
CString CMSDefinitions::GetDefaultConfigBackupFilepath() {
    return m_strDefaultConfigBackupFilepath;
}
CString CMSDefinitions::GetDefaultExperimentPath() {
    return m_strDefaultExperimentPath;
}
CString CMSDefinitions::GetDefaultExperimentFileExt() {
    return m_strDefaultExperimentFileExt;
}
CString CMSDefinitions::GetProjectPath() {
    return m_strProjectPath;
}
CString CMSDefinitions::GetReadiwiseProjectPath() {
    return m_strReadiwiseProjectPath;
}
CString CMSDefinitions::GetDefaultReferenceFilepath() {
    return m_strDefaultReferenceFilepath;
}
CString CMSDefinitions::GetDefaultSirCalDataFilepath() {
    return m_strDefaultSIRCalDataFilepath;
}
CString CMSDefinitions::GetDefaultInstrumentPath() {
    return m_strDefaultInstrumentPath;
}
CString CMSDefinitions::GetDefaultMaldiPatternFilename() {
    return m_strDefaultMaldiPatternFilename;
}
CString CMSDefinitions::GetDefaultMaldiVelumPatternFilename() {
    return m_strDefaultMaldiVelumPatternFilename;
}
CString CMSDefinitions::GetDefaultMaldiPatternFilePath() {
    return m_strDefaultMaldiPatternFilepath;
}
CString CMSDefinitions::GetDefaultPlateFilePath() {
    return m_strDefaultPlateFilePath;
}
CString CMSDefinitions::GetDefaultDataCalFile() {
    return m_strDefaultDataCalFile;
}
CString CMSDefinitions::GetDeadtimeTable() {
    return m_strDefaultDeadtimeFile;
}
CString CMSDefinitions::GetDefaultLCMPFilename() {
    return m_strDefaultLCMPFilename;
}
CString CMSDefinitions::GetDefaultLCMPFilepath() {
    return m_strDefaultLCMPFilepath;
}
CString CMSDefinitions::GetDefaultHPCDataFilePath() {
    return m_strDefaultHPCDataFilepath;
}
CString CMSDefinitions::GetDefaultHPCPositiveFilename() {
    return m_strDefaultHPCPositiveFilename;
}
CString CMSDefinitions::GetDefaultHPCNegativeFilename() {
    return m_strDefaultHPCNegativeFilename;
}
CString CMSDefinitions::GetDefaultHPProfileFilename() {
    return m_strDefaultHPProfileFilename;
}
CString CMSDefinitions::GetKeldaneInstFilePath() {
    return m_strKeldaneHTMLPath;
}
CString CMSDefinitions::KeldaneConeVoltageOptimiseExpDataFile() {
    return m_strKeldaneConeVoltageOptimiseExpDataFile;
}
CString CMSDefinitions::KeldaneDaughterSearchExpDataFile() {
    return m_strKeldaneDaughterSearchExpDataFile;
}
CString CMSDefinitions::KeldaneAutotuneReportFilePath() {
    return m_strKeldaneAutotuneReportFilePath;
}
CString CMSDefinitions::KeldaneAutotuneReportToolPath() {
    return m_strKeldaneAutotuneReportToolPath;
}
CString CMSDefinitions::GetVxWorksFilePath() {
    return m_strDefaultVxWorksPath;
}
CString CMSDefinitions::GetReadiwiseBackupIprFile() {
    return m_strReadiwiseBacupIprFile;
}
CString CMSDefinitions::GetFluxtrainFolderPath() {
    return m_strFluxtrainFolderPath;
}

CString CMSDefinitions::GetAutoTuneIPRFilepath() {
    return m_strDefaultConfigpath + "autotune.ipr";
}
// Joined from the project path at the time of the call, so it follows SetProjectPath: with
// "d:\work\a.pro" it gives "d:\work\a.pro\data\default.raw". m_strDefaultDataFilepath is not
// consulted.
CString CMSDefinitions::GetDefaultDataFilepath() {
    return m_strProjectPath + "\\data\\default.raw";
}
CString CMSDefinitions::GetDefaultDataPath() {
    return m_strProjectPath + "\\data\\";
}
CString CMSDefinitions::GetReadiwiseDefaultDataPath() {
    return m_strReadiwiseProjectPath + "\\data\\";
}
CString CMSDefinitions::GetDefaultInstParamFilepath() {
    // On a Keldane system the result is the bare name "Default", without folder or extension, so a
    // caller cannot take it for a file path there.
    return IsKeldaneSystem() ? CString("Default") : m_strDefaultInstParamPath + "default.ipr";
}
CString CMSDefinitions::GetDefaultExperimentFilepath() {
    return m_strDefaultExperimentPath + "default.exp";
}
CString CMSDefinitions::GetDefaultCalFilepath() {
    // Uses the instrument parameter folder, so SetInstParamPath moves this file along with
    // default.ipr.
    return m_strDefaultInstParamPath + "Uncal.cal";
}
CString CMSDefinitions::GetKeldaneCalFile() {
    // The instrument folder that SetKeldaneDataPaths appends has no closing backslash, hence the
    // one added here. For type 1 and the name "VN" the result is
    // "c:\Keldane\Instruments\HTML\VN\VN.cal".
    return m_strKeldaneHTMLPath + "\\" + m_strKeldaneInstrument + ".cal";
}
CString CMSDefinitions::GetKeldaneRefFile() {
    return m_strKeldaneHTMLPath + "\\" + m_strKeldaneInstrument + ".ref";
}
CString CMSDefinitions::GetKeldaneIprFile() {
    return m_strKeldaneHTMLPath + "\\" + m_strKeldaneInstrument + ".ipr";
}
CString CMSDefinitions::GetKeldaneXml2IprFile() {
    return m_strKeldaneHTMLPath + "\\XMLtoIPR.xsl";
}
CString CMSDefinitions::GetKeldaneXml2CalFile() {
    return m_strKeldaneHTMLPath + "\\XMLtoCAL.xsl";
}
CString CMSDefinitions::GetUntitledFilename() {
    return IsKeldaneSystem() ? CString("Untitled") : CString("Untitled.ipr");
}
CString CMSDefinitions::GetReferenceDirectory() {
    // The root is read from the registry on each call and ends in a backslash, so a changed root
    // shows here without another SetMSDefinitions.
    return GetMSRootDir2() + "Ref\\";
}
CString CMSDefinitions::GetReadiwiseDirectory() {
    return GetMSRootDir2() + "Readiwise\\";
}

// Gives "D:" for the root "D:\MS\". A network root begins with a backslash instead of a letter and
// colon, and gives the empty text.
CString CMSDefinitions::GetMSRootDrive() {
    CString root = GetMSRootDir2();
    // The cast matters because isalpha is undefined for negative values, which a signed char holds
    // for characters above 127.
    if (root.GetLength() >= 2 && std::isalpha(static_cast<unsigned char>(root[0])) &&
        root[1] == ':')
        return root.Left(2);
    return CString();
}

int CMSDefinitions::IsKeldaneSystem() {
    // The comparison is exact, so "true", "1" or an empty text count as no. Until
    // SetKeldaneDataPaths has run, the starting value "FALSE" makes the answer 0.
    return m_strIsKeldane == "TRUE" ? 1 : 0;
}

void CMSDefinitions::SetCalibrateExperimentFilepath(const CString& path) {
    m_strCalibrateExperimentFilepath = path;
}
// Pass the path without a closing backslash, and call this after SetMSDefinitions, which assigns
// the project path again through SetMSDataPaths.
void CMSDefinitions::SetProjectPath(CString path) {
    m_strProjectPath = path;
}
void CMSDefinitions::SetReadiwiseProjectPath(CString path) {
    m_strReadiwiseProjectPath = path;
}
// The path must end in a backslash: "d:\db\" leads to "d:\db\default.ipr", but "d:\db" to
// "d:\dbdefault.ipr". SetMSDataPaths overwrites this value too, so set it afterwards.
void CMSDefinitions::SetInstParamPath(CString path) {
    m_strDefaultInstParamPath = path;
}
void CMSDefinitions::SetDefaultConfigFilepath(CString folder) {
    // The folder needs its closing backslash, since the file name is appended directly. The backup
    // setter below has the same rule.
    m_strDefaultConfigFilepath = folder + "config.dat";
}
void CMSDefinitions::SetDefaultConfigBackupFilepath(CString folder) {
    m_strDefaultConfigBackupFilepath = folder + "config.sav";
}
void CMSDefinitions::SetReadiwiseBackupIprFile(CString path) {
    m_strReadiwiseBacupIprFile = path;
}

namespace {

// An empty text becomes a lone backslash, so the result is never empty.
CString withBackslash(CString s) {
    if (s.IsEmpty() || s[s.GetLength() - 1] != '\\')
        s += '\\';
    return s;
}

// Returns null on failure; otherwise the caller owns the key and has to close it.
HKEY createOrOpen(HKEY parent, const char* path) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// The users root. Our store keeps no such hive, but a caller may still name it.
const HKEY kUsersRoot = reinterpret_cast<HKEY>(uintptr_t(0x80000003u));

const char* const kInstrumentControlKey = "SOFTWARE\\Dravix\\InstrumentControl";

// This switch governs g_type alone. In the three numbers below, 0 means not determined yet, which
// is why the real answers start at 1.
std::atomic<bool> g_cacheType{true};
std::atomic<int> g_type{0};
std::atomic<int> g_corvelTR{0};
std::atomic<int> g_corvelTS{0};

std::string upper(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Gives 2 when the registered type is the model and 1 otherwise, a missing value included; either
// answer is then kept for the life of the process. The model must be passed in upper case, because
// only the registry text is converted.
int corvelAnswer(std::atomic<int>& cached, const char* model) {
    if (int v = cached.load())
        return v;
    CRegistryEdit key(HKEY_LOCAL_MACHINE, kInstrumentControlKey, KEY_READ | KEY_WRITE);
    std::string type;
    int answer = key.GetValue("InstrumentType", type) && upper(type) == model ? 2 : 1;
    cached = answer;
    return answer;
}

} // namespace

// Walks the path one name at a time, calling itself with the rest of the path and the key just
// obtained. It takes over parent and closes it, so a caller must not use a key of its own after
// passing it in. The returned key is the caller's to close.
HKEY CMSDefinitions::GetMSRegistryKey(CString path, HKEY parent) {
    int slash = path.Find('\\');
    // For "Software\Dravix\Orbanta\" below HKEY_LOCAL_MACHINE, "Software" is opened, "Dravix" and
    // "Orbanta" are opened or created, and the closing backslash leads to one last step with an
    // empty name.
    CString first = slash < 0 ? path : path.Left(slash);
    HKEY key = nullptr;
    // No key can be made directly below these two roots, so the first step only opens.
    if (parent == HKEY_LOCAL_MACHINE || parent == kUsersRoot) {
        if (RegOpenKeyExA(parent, first, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
            key = nullptr;
    } else {
        key = createOrOpen(parent, first);
    }
    // The parent is done with either way, so a failed walk leaves no handle behind.
    RegCloseKey(parent);
    if (!key)
        return nullptr;
    return slash < 0 ? key : GetMSRegistryKey(path.Mid(slash + 1), key);
}

// Returns 1 on success and 0 on failure. value is assigned only on success, so callers can put a
// default into it beforehand, as GetMSRootDir and GetKeldaneSoftware do.
int CMSDefinitions::RegReadMSString(HKEY key, CString valueName, CString& value) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return 0;
    // The extra zero byte ends the text even when the value was stored without its NUL.
    std::vector<char> buf(size_t(size) + 1, '\0');
    DWORD got = size;
    // got limits the second read to the size reported by the first. A value that has grown in
    // between makes this call fail, and the method returns 0.
    if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()),
                         &got) != ERROR_SUCCESS)
        return 0;
    value = buf.data();
    return 1;
}

CString CMSDefinitions::GetMSRootDir() {
    CString root = "C:\\Orbanta";
    if (HKEY key = GetMSRegistryKey("Software\\Dravix\\Orbanta\\", HKEY_LOCAL_MACHINE)) {
        // A failed read leaves root as it was, so a key without this value still gives
        // "C:\Orbanta\".
        RegReadMSString(key, "Root", root);
        RegCloseKey(key);
    }
    return withBackslash(root);
}

CString CMSDefinitions::GetMSRootDir2() {
    CString root = "C:\\Orbanta";
    if (HKEY key = createOrOpen(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Orbanta")) {
        // Unlike in GetMSRootDir, the default survives only when the key cannot be opened. With
        // the key open and no Root value, read stays empty and the result is a lone backslash.
        CString read;
        RegReadMSString(key, "Root", read);
        root = read;
        RegCloseKey(key);
    }
    return withBackslash(root);
}

CString CMSDefinitions::GetKeldaneInstrument() {
    CString name = "VN";
    if (HKEY key = createOrOpen(HKEY_LOCAL_MACHINE, "Software\\Dravix")) {
        // "VN" is the answer for a key that cannot be opened. Once the key is open, a missing
        // InstrumentName gives an empty name.
        name.Empty();
        RegReadMSString(key, "InstrumentName", name);
        RegCloseKey(key);
    }
    return name;
}

CString CMSDefinitions::GetKeldaneSoftware() {
    CString flag = "FALSE";
    if (HKEY key = createOrOpen(HKEY_LOCAL_MACHINE, "Software\\Dravix\\")) {
        // A missing value leaves "FALSE" in place, so the system counts as not being a Keldane
        // one.
        RegReadMSString(key, "Keldane", flag);
        RegCloseKey(key);
    }
    return flag;
}

void CMSDefinitions::SetMSDefinitions() {
    CString d = getMSParaPath();
    // An empty MS_PARA leaves the paths of this block as they are; the two calls after it run in
    // either case.
    if (!d.IsEmpty()) {
        d = withBackslash(d);
        m_strDefaultConfigpath = d;
        m_strTuneExperimentFilepath = d + "tuneexp.exp";
        m_strCalibrateExperimentFilepath = d + "calibrateexp.exp";
        m_strTuneParameterFilepath = d + "tuneprm.ipr";
        m_strNonStorageExperimentFilepath = d + "nonstorageexp.exp";
        m_strNonStorageExperimentFilepathEnhanced = d + "nonstorageexpenhanced.exp";
        m_strNonStorageExperimentFilepathNonEnhanced = d + "nonstorageexpnonenhanced.exp";
        m_strAutoTuneExperimentFilepath = d + "autotuneexp.exp";
        m_strCalibrationExperimentFilepath = d + "calibrationexp.exp";
        m_strDefaultConfigFilepath = d + "config.dat";
        m_strDefaultConfigBackupFilepath = d + "config.sav";
        m_strDefaultInstParamFilepath = d + "default.ipr";
        m_strDefaultInstrumentPath = d;
        // The pattern file is expected directly in the parameter folder, not in a Hybrex folder as
        // in the starting value.
        m_strDefaultMaldiPatternFilename = d + "line.ptn";
        m_strDefaultMaldiPatternFilepath = d;
        m_strDefaultHPCPositiveFilename = d + "HPCalPos.hpc";
        m_strDefaultHPCNegativeFilename = d + "HPCalNeg.hpc";
        m_strDefaultHPProfileFilename = d + "HPProfile.dat";
    }
    // This has to come after the block above: both assign m_strDefaultInstrumentPath, and the root
    // folder is meant to stand at the end of this sequence as the code orders it.
    SetMSDataPaths();
    SetKeldaneDataPaths();
}

void CMSDefinitions::SetMSDataPaths() {
    CString r = GetMSRootDir2();
    if (r.IsEmpty())
        return;
    r = withBackslash(r);
    // With the root "D:\MS\" the data file becomes "D:\MS\default.pro\data\default.raw" and the
    // project path "D:\MS\default.pro". Values given earlier through SetProjectPath or
    // SetInstParamPath are replaced.
    m_strDefaultDataFilepath = r + "default.pro\\data\\default.raw";
    m_strDefaultDataPath = r + "default.pro\\data\\";
    m_strDefaultInstParamPath = r + "default.pro\\acqudb\\";
    m_strDefaultExperimentFilepath = r + "default.pro\\acqudb\\default.exp";
    m_strDefaultDataCalFile = r + "default.pro\\acqudb\\default.cal";
    m_strDefaultExperimentPath = r + "default.pro\\acqudb\\";
    m_strDefaultInstrumentPath = r;
    m_strDefaultDeadtimeFile = r + "montecarlo.txt";
    m_strProjectPath = r + "default.pro";
    m_strDefaultReferenceFilepath = r + "ref\\pfk.ref";
    m_strDefaultSIRCalDataFilepath = r + "sircalrawdata";
    m_strDefaultPlateFilePath = r + "default.mtp";
    m_strDefaultHPCDataFilepath = r + "default.pro\\data\\HPCalibration.raw";
}

void CMSDefinitions::SetKeldaneDataPaths() {
    m_strKeldaneInstrument = GetKeldaneInstrument();
    m_strIsKeldane = GetKeldaneSoftware();
    // The answer is 2 for yes and 1 for no, so it must be compared with 2; as a plain condition
    // both would count as true.
    if (IsCorvelTSInstrument() == 2) {
        // The folder name is appended to what the path already holds, so this step relies on the
        // path still being the starting HTML folder with its closing backslash.
        m_strKeldaneHTMLPath += "CORVEL-TS";
    } else if (IsCorvelTRInstrument() == 2) {
        m_strKeldaneHTMLPath += "CORVEL-TR";
    } else {
        // Type 1 also stands for a missing or unknown type and uses the registered instrument
        // name. Types 2 and 5 share one folder, and type 4 adds nothing, leaving the HTML folder
        // itself.
        switch (GetRegisteredInstrumentType()) {
        case 1:
            m_strKeldaneHTMLPath += m_strKeldaneInstrument;
            break;
        case 2:
        case 5:
            m_strKeldaneHTMLPath += "ARX-S1";
            break;
        case 3:
            m_strKeldaneHTMLPath += "ARX-T1";
            break;
        default:
            break;
        }
    }
    // The lines from here move the starting values to places below the root, so that "D:\MS\"
    // gives "D:\MS\default.pro\data\SIR" here and "D:\MS\VxWorks\" last.
    m_strKeldaneConeVoltageOptimiseExpDataFile = GetMSRootDir2() + "default.pro\\data\\SIR";
    m_strKeldaneDaughterSearchExpDataFile = GetMSRootDir2() + "default.pro\\data\\MRM";
    m_strKeldaneAutotuneReportFilePath = GetMSRootDir2() + "Tessary\\Reports";
    m_strKeldaneAutotuneReportToolPath = GetMSRootDir2() + "Tessary\\";
    m_strDefaultVxWorksPath = GetMSRootDir2() + "VxWorks\\";
}

int GetRegisteredInstrumentType() {
    // A remembered type is returned without opening the registry, unless an earlier call found
    // caching switched off.
    if (g_cacheType && g_type != 0)
        return g_type;
    CRegistryEdit key(HKEY_LOCAL_MACHINE, kInstrumentControlKey, KEY_READ | KEY_WRITE);
    std::string text;
    // Exactly "false" switches caching off, and a missing value leaves the switch as it was. While
    // it is off, each call reads this value again, so caching can be switched back on.
    if (key.GetValue("Cache InstrumentType", text))
        g_cacheType = text != "false";
    if (!key.GetValue("InstrumentType", text)) {
        // A missing type is stored as 1 as well, so with caching on, a type registered later is
        // not noticed by this process.
        g_type = 1;
        return 1;
    }
    text = upper(text);
    // Upper-casing first lets "arx-t1" give 3. Texts not listed give 1, the two CORVEL names among
    // them, which is why SetKeldaneDataPaths asks about those separately before it uses this code.
    int code = text == "ARX-S1"   ? 2
               : text == "ARX-T1" ? 3
               : text == "ARX-G1" ? 4
               : text == "K4100"  ? 5
                                  : 1;
    g_type = code;
    return code;
}

int IsCorvelTRInstrument() {
    return corvelAnswer(g_corvelTR, "CORVEL-TR");
}
int IsCorvelTSInstrument() {
    return corvelAnswer(g_corvelTS, "CORVEL-TS");
}
