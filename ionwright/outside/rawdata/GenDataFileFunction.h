/*
 * Holds the acquisition settings of one function as plain values, written through setters and read
 * back through matching getters. Both sides are virtual, so a derived class can replace either one
 * while callers keep working through the base type.
 */
#pragma once
// One function's description in a raw data file: how its scans were made.
#include <ionwright/platform/Win32Types.h>

// Copying through this base type takes just the fields below; whatever a derived class adds is not
// carried into such a copy.
class CGenDataFileFunction {
public:
    CGenDataFileFunction() = default;
    virtual ~CGenDataFileFunction() = default;
    CGenDataFileFunction(const CGenDataFileFunction&) = default;
    CGenDataFileFunction& operator=(const CGenDataFileFunction&) = default;

    // Each setter returns 0 on success.
    virtual int SetIonMode(int nIonModeCode);
    virtual int SetDataFormat(int nDataFormatCode);
    // Seconds from the start of the run.
    virtual int SetTimeRange(double dStartSeconds, double dEndSeconds);
    virtual int SetScanTiming(double dScanTime, double dInterScanDelay);
    virtual int SetLockMass(int nLockMass);

    virtual int GetIonMode() const { return m_nIonMode; }
    virtual int GetDataFormat() const { return m_nDataFormat; }
    virtual double GetStartTime() const { return m_dStartTime; }
    virtual double GetEndTime() const { return m_dEndTime; }
    virtual double GetScanTime() const { return m_dScanTime; }
    virtual double GetInterScanDelay() const { return m_dInterScanDelay; }
    virtual int GetLockMass() const { return m_nLockMass; }

protected:
    // A setting that was never made reads as zero.
    int m_nIonMode = 0;
    int m_nDataFormat = 0;
    double m_dStartTime = 0.0;
    double m_dEndTime = 0.0;
    double m_dScanTime = 0.0;
    double m_dInterScanDelay = 0.0;
    int m_nLockMass = 0;
};
