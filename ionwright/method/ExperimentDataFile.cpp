// The experiment's side of the raw data file. These base versions only keep the library whole
// until the data-file description lands: nothing is described or stored yet.
#include <ionwright/method/AcquisitionExperiment.h>

bool CAcquisitionExperiment::ConfigureDataFile(CGenDataFile*, int, bool) { return false; }

void CAcquisitionExperiment::ConfigureDataFileAnalogs(CGenDataFile*, int) {}

void CAcquisitionExperiment::StoreScan(CGenDataFile*) {}

void CAcquisitionExperiment::StoreAnalogScan(CGenDataFile*) {}

void CAcquisitionExperiment::FlushData(CGenDataFile* file) {
    for (unsigned int n = 1; n <= CoveredCount(); ++n) GetFunction(n)->FlushData(file);
}

void CAcquisitionExperiment::CopyRawCalibCoeffs(RawCalibCoEffs&, CGenDataFile::CalibCoefficients&) {
}
