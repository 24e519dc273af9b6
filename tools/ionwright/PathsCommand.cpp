// ionwright paths: runs the start-up operations of the path table and prints it.
#include "Command.h"

#include <ionwright/definitions/MSDefinitions.h>
#include <ionwright/services/IonwrightApp.h>

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace ionwright::cli {
namespace {

// The table's members are protected; a derived class reads them as a host would.
struct Table : CMSDefinitions {
    // The members are static, so they can be read without creating a Table; deriving from
    // CMSDefinitions is needed only for access to them. The function prints whatever the members
    // hold at that moment, so the path table has to be set up first.
    static void print() {
        // Each row pairs a name typed by hand with the address of the member, so no string is
        // copied and the value is read only when its row is printed. Rows come out in the order
        // given here. A member added to the path table does not appear until it gets a row, and a
        // renamed one needs both halves of its row changed.
        const std::pair<const char*, const CString*> rows[] = {
            {"m_strTuneExperimentFilepath", &m_strTuneExperimentFilepath},
            {"m_strCalibrateExperimentFilepath", &m_strCalibrateExperimentFilepath},
            {"m_strTuneParameterFilepath", &m_strTuneParameterFilepath},
            {"m_strNonStorageExperimentFilepath", &m_strNonStorageExperimentFilepath},
            {"m_strNonStorageExperimentFilepathEnhanced",
             &m_strNonStorageExperimentFilepathEnhanced},
            {"m_strNonStorageExperimentFilepathNonEnhanced",
             &m_strNonStorageExperimentFilepathNonEnhanced},
            {"m_strAutoTuneExperimentFilepath", &m_strAutoTuneExperimentFilepath},
            {"m_strCalibrationExperimentFilepath", &m_strCalibrationExperimentFilepath},
            {"m_strDefaultConfigpath", &m_strDefaultConfigpath},
            {"m_strDefaultConfigFilepath", &m_strDefaultConfigFilepath},
            {"m_strDefaultConfigBackupFilepath", &m_strDefaultConfigBackupFilepath},
            {"m_strDefaultInstParamFilepath", &m_strDefaultInstParamFilepath},
            {"m_strDefaultQCFilepath", &m_strDefaultQCFilepath},
            {"m_strDefaultHPCPositiveFilename", &m_strDefaultHPCPositiveFilename},
            {"m_strDefaultHPCNegativeFilename", &m_strDefaultHPCNegativeFilename},
            {"m_strDefaultHPProfileFilename", &m_strDefaultHPProfileFilename},
            {"m_strDefaultDataFilepath", &m_strDefaultDataFilepath},
            {"m_strDefaultDataPath", &m_strDefaultDataPath},
            {"m_strDefaultDataFilename", &m_strDefaultDataFilename},
            {"m_strDefaultDataFileExt", &m_strDefaultDataFileExt},
            {"m_strDefaultInstParamPath", &m_strDefaultInstParamPath},
            {"m_strDefaultExperimentFilepath", &m_strDefaultExperimentFilepath},
            {"m_strDefaultExperimentPath", &m_strDefaultExperimentPath},
            {"m_strDefaultExperimentFileExt", &m_strDefaultExperimentFileExt},
            {"m_strDefaultInstrumentPath", &m_strDefaultInstrumentPath},
            {"m_strProjectPath", &m_strProjectPath},
            {"m_strDefaultReferenceFilepath", &m_strDefaultReferenceFilepath},
            {"m_strDefaultSIRCalDataFilepath", &m_strDefaultSIRCalDataFilepath},
            {"m_strDefaultHPCDataFilepath", &m_strDefaultHPCDataFilepath},
            {"m_strDefaultMaldiPatternFilename", &m_strDefaultMaldiPatternFilename},
            {"m_strDefaultMaldiVelumPatternFilename", &m_strDefaultMaldiVelumPatternFilename},
            {"m_strDefaultMaldiPatternFilepath", &m_strDefaultMaldiPatternFilepath},
            {"m_strDefaultLCMPFilename", &m_strDefaultLCMPFilename},
            {"m_strDefaultLCMPFilepath", &m_strDefaultLCMPFilepath},
            {"m_strDefaultPlateFilePath", &m_strDefaultPlateFilePath},
            {"m_strDefaultDeadtimeFile", &m_strDefaultDeadtimeFile},
            {"m_strDefaultDataCalFile", &m_strDefaultDataCalFile},
            {"m_strKeldaneHTMLPath", &m_strKeldaneHTMLPath},
            {"m_strKeldaneInstrument", &m_strKeldaneInstrument},
            {"m_strIsKeldane", &m_strIsKeldane},
            {"m_strKeldaneConeVoltageOptimiseExpDataFile",
             &m_strKeldaneConeVoltageOptimiseExpDataFile},
            {"m_strKeldaneDaughterSearchExpDataFile", &m_strKeldaneDaughterSearchExpDataFile},
            {"m_strKeldaneAutotuneReportFilePath", &m_strKeldaneAutotuneReportFilePath},
            {"m_strKeldaneAutotuneReportToolPath", &m_strKeldaneAutotuneReportToolPath},
            {"m_strDefaultVxWorksPath", &m_strDefaultVxWorksPath},
            {"m_strReadiwiseBacupIprFile", &m_strReadiwiseBacupIprFile},
            {"m_strReadiwiseProjectPath", &m_strReadiwiseProjectPath},
            {"m_strFluxtrainFolderPath", &m_strFluxtrainFolderPath},
        };
        // An empty path still gets its line, with nothing after the tab, so the number of lines
        // does not depend on the settings.
        for (const auto& [name, value] : rows)
            std::cout << name << "\t" << value->str() << "\n";
    }
};

// The order matters: the product's settings location is chosen first, then the path table is
// filled, then it is printed. Choosing the location after the table was filled would be too late
// for the paths shown.
int paths(const Parsed& p) {
    const std::string product = p.value("--product");
    // Without the option the location is not initialised here at all, which differs from passing
    // an empty product name.
    if (p.has("--product")) {
        // The location's messages would mix with the table: they go to standard error.
        std::fflush(stdout);
        // Descriptor 1 is saved and pointed at standard error for the length of one call, then put
        // back. Working on the descriptor catches output however it is written, and the flush
        // before it sends text already buffered to the real standard output.
        int saved = ::dup(1);
        ::dup2(2, 1);
        CIonwrightApp::InitialiseRegistryLocation(product.c_str());
        // Messages still in the stdio buffer have to leave while descriptor 1 points at standard
        // error; flushed after the restore, they would land in the table.
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
    }
    // This runs with or without --product and must come before the print, which only reads the
    // members.
    CMSDefinitions::SetMSDefinitions();
    Table::print();
    return 0;
}

// The command has no subcommand and takes no file, so --product is its only input.
const Register reg{{
    .name = "paths",
    .options = {{"--product", "NAME", "use the application-data settings of product NAME first"}},
    .help = "runs the start-up of the path table and prints it, one member per line: name TAB "
            "value",
    .run = paths,
}};

} // namespace
} // namespace ionwright::cli
