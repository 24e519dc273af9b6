#pragma once
// The instrument (tune) parameter file: one section per parameter mode, such as
// "ES+Settings" ... "EndOfES+Settings". Host applications derive from CInstParamFile and define
// the settings inside the sections; this class fixes the modes, their delimiters and the
// conversions between ion modes, polarities and parameter modes.
#include <ionwright/instrument/ParameterModes.h>
#include <ionwright/definitions/FunctionVocabulary.h>
#include <ionwright/paramfile/ParameterFile.h>
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Collections.h>

class CInstParamFile : public CParameterFile {
public:
    explicit CInstParamFile(bool cacheMode = false);
    ~CInstParamFile() override;

    virtual void SetDefaults();
    // Reads nothing here: the per-mode read belongs to the derived classes.
    virtual int ReadParameters(CString fileName, ParameterModes mode);
    // Opens the file (an empty name re-reads the current one), applies the defaults and keeps
    // the name. The mode is not written by this class.
    virtual int ReadParameters(CString fileName, ParameterModes* mode);
    virtual int WriteParameters(CString fileName);

    // Report lines: label (string resource), separator(s) and value(s).
    virtual CString MakeParamString(unsigned int labelId, char c1, double value, char c2,
                                    char* text, unsigned int decimals);
    virtual CString MakeParamString(unsigned int labelId, char c1, double x, char c2, double y,
                                    char* format);
    virtual CString MakeParamString(unsigned int labelId, char c1, double x, char c2, double y,
                                    unsigned int decimals);
    CString MakeParamString(unsigned int labelId, char c, double value, unsigned int decimals);
    CString MakeParamString(unsigned int labelId, char c, const char* text);
    CString MakeParamString(unsigned int labelId, unsigned int count, char c, double value,
                            unsigned int decimals);
    CString MakeParamString(unsigned int labelId, unsigned int count, char c, const char* text);
    CString MakeParamString(CString label, char c1, double x, char c2, double y,
                            const char* format);
    CString MakeParamString(CString label, char c, double value, unsigned int decimals) const;

    // The latest value of a live readback; false and 0.0 when the symbol has no property.
    virtual bool GetCurrentReadbackValue(const char* symbol, double& value);
    // The analyser report lines of a mode; none in this class.
    virtual CStringArray* GetAnalyserParamStrings(ParameterModes mode, char separator, int flags);
    // The section start line of the mode for an ion mode and polarity; empty when it has none.
    virtual CString GetParamModeAsString(InstrumentIonMode ionMode, int polarity, int secondSet);

    int IsModified() const { return m_nModified; }
    void SetModified(int modified) { m_nModified = modified; }

    static void SetNanoFlowMode(bool on) { m_bNanoFlowMode = on; }
    static bool GetNanoFlowMode() { return m_bNanoFlowMode; }
    static void SetQuilletMode(bool on) { m_bQuilletMode = on; }
    static bool GetQuilletMode() { return m_bQuilletMode; }

    // A multiple ion mode of -1 asks the acquisition interface share for the current one.
    static ParameterModes ConvertIonModeAndPolarityToParamMode(InstrumentIonMode ionMode,
                                                               int polarity, int secondSet,
                                                               MultipleIonMode multiple);
    static InstrumentIonMode ConvertToIonMode(ParameterModes mode);
    static Polarity ConvertToPolarity(ParameterModes mode);
    static bool IsPositive(ParameterModes mode);
    static MultipleIonMode ConvertToMultipleIonMode(ParameterModes mode);
    PolarityRelation GetPolarityRelation(int relation);

protected:
    // Both texts are left as they were for a mode without a section.
    void GetParamModeDelimiters(ParameterModes mode, CString& start, CString& end);

    static bool m_bNanoFlowMode;
    static bool m_bQuilletMode;
    static bool m_bAPGCMode;

private:
    int m_nModified = 0;
};
