#pragma once
// The path table: the well-known files and folders of an installation. Every member holds a
// usable value from the moment the library loads; SetMSDefinitions rebuilds them at start-up on
// the instrument parameter folder (the "MS_PARA" setting) and the installation root (the "Root"
// value of HKEY_LOCAL_MACHINE\Software\Dravix\Orbanta).
#include <ionwright/platform/CString.h>
#include <ionwright/platform/registry/Registry.h>

class CMSDefinitions {
public:
    static CString GetTuneExperimentFilepath();
    static CString GetCalibrateExperimentFilepath();
    static CString GetTuneParameterFilepath();
    static CString GetNonStorageExperimentFilepath();
    static CString GetNonStorageExperimentFilepathEnhanced();
    static CString GetNonStorageExperimentFilepathNonEnhanced();
    static CString GetAutoTuneExperimentFilepath();
    static CString GetCalibrationExperimentFilepath();
    static CString GetDefaultDataFilename();
    static CString GetDefaultDataFileExt();
    static CString GetDefaultInstParamPath();
    static CString GetDefaultQCFilepath();
    static CString GetDefaultConfigpath();
    static CString GetDefaultConfigFilepath();
    static CString GetDefaultConfigBackupFilepath();
    static CString GetDefaultExperimentPath();
    static CString GetDefaultExperimentFileExt();
    static CString GetProjectPath();
    static CString GetReadiwiseProjectPath();
    static CString GetDefaultReferenceFilepath();
    static CString GetDefaultSirCalDataFilepath();
    static CString GetDefaultInstrumentPath();
    static CString GetDefaultMaldiPatternFilename();
    static CString GetDefaultMaldiVelumPatternFilename();
    static CString GetDefaultMaldiPatternFilePath();
    static CString GetDefaultPlateFilePath();
    static CString GetDefaultDataCalFile();
    static CString GetDeadtimeTable();
    static CString GetDefaultLCMPFilename();
    static CString GetDefaultLCMPFilepath();
    static CString GetDefaultHPCDataFilePath();
    static CString GetDefaultHPCPositiveFilename();
    static CString GetDefaultHPCNegativeFilename();
    static CString GetDefaultHPProfileFilename();
    static CString GetKeldaneInstFilePath();
    static CString KeldaneConeVoltageOptimiseExpDataFile();
    static CString KeldaneDaughterSearchExpDataFile();
    static CString KeldaneAutotuneReportFilePath();
    static CString KeldaneAutotuneReportToolPath();
    static CString GetVxWorksFilePath();
    static CString GetReadiwiseBackupIprFile();
    static CString GetFluxtrainFolderPath();

    // Built from the table: see each definition.
    static CString GetAutoTuneIPRFilepath();
    static CString GetDefaultDataFilepath();
    static CString GetDefaultDataPath();
    static CString GetReadiwiseDefaultDataPath();
    static CString GetDefaultInstParamFilepath();
    static CString GetDefaultExperimentFilepath();
    static CString GetDefaultCalFilepath();
    static CString GetKeldaneCalFile();
    static CString GetKeldaneRefFile();
    static CString GetKeldaneIprFile();
    static CString GetKeldaneXml2IprFile();
    static CString GetKeldaneXml2CalFile();
    static CString GetUntitledFilename();
    static CString GetReferenceDirectory();
    static CString GetReadiwiseDirectory();
    static CString GetMSRootDrive();
    // 1 when the chromatography-system flag is exactly "TRUE".
    static int IsKeldaneSystem();

    static void SetCalibrateExperimentFilepath(const CString& path);
    static void SetProjectPath(CString path);
    static void SetReadiwiseProjectPath(CString path);
    static void SetInstParamPath(CString path);
    // The folder must end in a backslash: none is inserted.
    static void SetDefaultConfigFilepath(CString folder);
    static void SetDefaultConfigBackupFilepath(CString folder);
    static void SetReadiwiseBackupIprFile(CString path);

    // The installation root as the "Root" value, default "C:\Orbanta"; both end in a backslash.
    static CString GetMSRootDir();
    static CString GetMSRootDir2();
    static CString GetKeldaneInstrument();
    static CString GetKeldaneSoftware();
    // Walks the path one key at a time below the parent; null when any step fails.
    static HKEY GetMSRegistryKey(CString path, HKEY parent);
    static int RegReadMSString(HKEY key, CString valueName, CString& value);

    // Start-up: SetMSDefinitions rebuilds the table and calls the other two.
    static void SetMSDefinitions();
    static void SetMSDataPaths();
    // Throws std::runtime_error when the instrument control key cannot be opened.
    static void SetKeldaneDataPaths();

protected:
    static CString m_strTuneExperimentFilepath;
    static CString m_strCalibrateExperimentFilepath;
    static CString m_strTuneParameterFilepath;
    static CString m_strNonStorageExperimentFilepath;
    static CString m_strNonStorageExperimentFilepathEnhanced;
    static CString m_strNonStorageExperimentFilepathNonEnhanced;
    static CString m_strAutoTuneExperimentFilepath;
    static CString m_strCalibrationExperimentFilepath;
    static CString m_strDefaultConfigpath;
    static CString m_strDefaultConfigFilepath;
    static CString m_strDefaultConfigBackupFilepath;
    static CString m_strDefaultInstParamFilepath;
    static CString m_strDefaultQCFilepath;
    static CString m_strDefaultHPCPositiveFilename;
    static CString m_strDefaultHPCNegativeFilename;
    static CString m_strDefaultHPProfileFilename;
    static CString m_strDefaultDataFilepath;
    static CString m_strDefaultDataPath;
    static CString m_strDefaultDataFilename;
    static CString m_strDefaultDataFileExt;
    static CString m_strDefaultInstParamPath;
    static CString m_strDefaultExperimentFilepath;
    static CString m_strDefaultExperimentPath;
    static CString m_strDefaultExperimentFileExt;
    static CString m_strDefaultInstrumentPath;
    static CString m_strProjectPath;
    static CString m_strDefaultReferenceFilepath;
    static CString m_strDefaultSIRCalDataFilepath;
    static CString m_strDefaultHPCDataFilepath;
    static CString m_strDefaultMaldiPatternFilename;
    static CString m_strDefaultMaldiVelumPatternFilename;
    static CString m_strDefaultMaldiPatternFilepath;
    static CString m_strDefaultLCMPFilename;
    static CString m_strDefaultLCMPFilepath;
    static CString m_strDefaultPlateFilePath;
    static CString m_strDefaultDeadtimeFile;
    static CString m_strDefaultDataCalFile;
    static CString m_strKeldaneHTMLPath;
    static CString m_strKeldaneInstrument;
    static CString m_strIsKeldane;
    static CString m_strKeldaneConeVoltageOptimiseExpDataFile;
    static CString m_strKeldaneDaughterSearchExpDataFile;
    static CString m_strKeldaneAutotuneReportFilePath;
    static CString m_strKeldaneAutotuneReportToolPath;
    static CString m_strDefaultVxWorksPath;
    static CString m_strReadiwiseBacupIprFile;
    static CString m_strReadiwiseProjectPath;
    static CString m_strFluxtrainFolderPath;
};

// The installed instrument, from HKEY_LOCAL_MACHINE\SOFTWARE\Dravix\InstrumentControl, and kept
// for the life of the process. Each throws std::runtime_error("Failed to open registry key")
// when the key cannot be opened.
// 1 other or missing, 2 ARX-S1, 3 ARX-T1, 4 ARX-G1, 5 K4100.
int GetRegisteredInstrumentType();
// 2 when the instrument is a CORVEL-TR (respectively CORVEL-TS), else 1.
int IsCorvelTRInstrument();
int IsCorvelTSInstrument();
