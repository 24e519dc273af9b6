#pragma once
// The HPLC description file: run time and overrides, DAD acquisition, column temperatures, the
// column and its switch pattern, and the pump gradient table.
#include <ionwright/paramfile/ParameterFile.h>
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Collections.h>

// One row of the pump gradient table.
struct HPLCPumpTimeTableLine {
    float fTime = 0.0f;
    float fFlowRate = 0.0f;
    float fPercentA = 0.0f;
    float fPercentB = 0.0f;
    float fPercentC = 0.0f;
    float fPercentD = 0.0f;
    int nCurve = 0;
};

class CMSInstHPLCFile : public CParameterFile {
public:
    CMSInstHPLCFile();
    ~CMSInstHPLCFile() override;

    // Appends the file's gradient rows behind those already in the table. 1 when every needed
    // entry was found; the values that were found are kept either way.
    int Read(CString fileName);
    // Writes the file; the gradient rows leave the table as they are written.
    int Write(CString fileName);

    float GetRunTime() const { return m_fRunTime; }
    int GetOverrideRunTime() const { return m_nRunTimeOverride; }

    float m_fRunTime = 0.0f;
    int m_nRunTimeOverride = 0;
    int m_nAcquireDAD = 0;
    float m_fColumnTemperature1 = 0.0f;
    float m_fColumnTemperature2 = 0.0f;
    int m_nGradientOverride = 1;
    int m_nSwitchOverride = 0;
    CString m_strColumnName;
    int m_nSwitchPattern = 0;
    int m_nPrerunGradientOverride = 0;
    CList<HPLCPumpTimeTableLine> m_GradientTable;

private:
    int readFloat(const char* name, float& value);
};
