#pragma once
// Shared by the method tests: a function with its protected fields in reach, and the scratch
// folders and files every test uses.
#include "common/Scratch.h"

#include <ionwright/method/AcquisitionFunction.h>

#include <cstdint>

namespace method_test {

// Gives tests the protected fields that have no accessor (EDC group, channel count).
class ExposedFunction : public CAcquisitionFunction {
public:
    using CAcquisitionFunction::CAcquisitionFunction;
    int& edcValue() { return m_nEDCValue; }
    // Points at the array inside the object, so it is valid only while the function lives.
    uint32_t* edcWords() { return m_dwEDC; }
    int secondaryNumber() const { return m_nSecondaryNumber; }
    void setSecondaryNumber(int n) { m_nSecondaryNumber = n; }
    void forceChannelCount(uint32_t n) { m_nNumChannels = n; }
    double interScanDelay() const { return m_flInterScanTime; }
    DataFormat dataFormat() const { return m_DataFormat; }
    void setDataFormat(DataFormat f) { m_DataFormat = f; }
    uint32_t scansToSum() const { return m_nScansToSum; }
    void setScansToSum(uint32_t n) { m_nScansToSum = n; }
    const CString& tuneFile() const { return m_strTuneParameterFile; }
    void setTuneFile(const CString& f) { m_strTuneParameterFile = f; }
    void setLockStep(double s) { m_flLockStep = s; }
    void setPrecursor(double p) { m_flPrecursor = p; }
};

} // namespace method_test
