// The function's side of the raw data file. These base versions only keep the library whole
// until the data-file description lands: nothing is described or stored yet.
#include <ionwright/method/AcquisitionFunction.h>

// Copies of the scans a summing function keeps between stores.
struct sMCAScanAccumulator {};

bool CAcquisitionFunction::AddDataFileFunction(CGenDataFile*) { return false; }

bool CAcquisitionFunction::StoreScan(CGenDataFile*, COptScanStats&, CGenDataFile::SScanFlags&) {
    return false;
}

bool CAcquisitionFunction::StoreMCAScan(CGenDataFile*, COptScanStats&,
                                        CGenDataFile::SScanFlags&) {
    return true;
}

void CAcquisitionFunction::FlushData(CGenDataFile*) {}

bool CAcquisitionFunction::UpdateOrbanta() { return true; }

void CAcquisitionFunction::FreeDataFileObjects() {
    delete m_pDataFileFunction;
    m_pDataFileFunction = nullptr;
    delete m_pMCABuffers;
    m_pMCABuffers = nullptr;
}
