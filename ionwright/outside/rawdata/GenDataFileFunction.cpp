/*
 * Plain setters that store each argument as given, with no range check, and report success every
 * time. Since they are virtual, a derived class may check or translate a value before it is
 * stored.
 */
#include <ionwright/outside/rawdata/GenDataFileFunction.h>

int CGenDataFileFunction::SetIonMode(int nIonModeCode) {
    m_nIonMode = nIonModeCode;
    return 0;
}

int CGenDataFileFunction::SetDataFormat(int nDataFormatCode) {
    m_nDataFormat = nDataFormatCode;
    return 0;
}

int CGenDataFileFunction::SetTimeRange(double dStartSeconds, double dEndSeconds) {
    m_dStartTime = dStartSeconds;
    m_dEndTime = dEndSeconds;
    return 0;
}

int CGenDataFileFunction::SetScanTiming(double dScanTime, double dInterScanDelay) {
    m_dScanTime = dScanTime;
    m_dInterScanDelay = dInterScanDelay;
    return 0;
}

int CGenDataFileFunction::SetLockMass(int nLockMass) {
    m_nLockMass = nLockMass;
    return 0;
}
