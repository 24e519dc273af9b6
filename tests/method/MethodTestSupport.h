/*
 * Gives the method tests a temporary folder, helpers that write or read a whole file in one call,
 * and a function class whose protected state can be read and set directly. The free functions are
 * inline so that several test sources can include them.
 */
#pragma once
// Small fixtures shared by the method tests: a scratch folder and whole-file text.
#include <ionwright/method/AcquisitionFunction.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace method_test {

// A fresh folder under the test binary's home.
inline std::string scratchDir() {
    // An empty variable counts as unset, so both cases lead to /tmp.
    const char* home = std::getenv("IONWRIGHT_HOME");
    std::string base = home && *home ? home : "/tmp";
    std::string cmd = "mkdir -p '" + base + "'";
    if (std::system(cmd.c_str()) != 0)
        return "/tmp";
    std::string pattern = base + "/method-XXXXXX";
    // mkdtemp replaces the X characters inside pattern's own buffer and returns a pointer into it,
    // so the name is copied to a new string before pattern goes away.
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : base;
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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
