#pragma once
// Starting an acquisition from the tune window: the run's data format, masses, times and data
// file, with the origin and calibration sub-dialogs. The dialog posts its outcome to the
// window that opened it; that window reads the fields (and may call ValidateEntries).
#include <ionwright/platform/windows/framework/Dialog.h>

class CTuneAcquireOrigin;
class CExpCalDialog;

class CTuneAcquireStart : public CDialog {
public:
    enum { IDD = 10401 };

    CTuneAcquireStart(CWnd* pParent, CWnd* pNotifyWnd);
    ~CTuneAcquireStart() override;

    // 1 with an empty message when the fields can start a run; else 0, the first failing
    // message and the title "Acquisition Setup".
    int ValidateEntries(CString& message, CString& title);

    // Splits a path at its last separator (backslash or slash): directory and name.
    static void GetDirectoryAndName(const CString& path, CString& directory, CString& name);
    // Joins a directory and a name, leaving out an empty part.
    static CString MakeIntoPathAndName(const CString& directory, const CString& name);
    CString GetDataFilePath() const {
        return MakeIntoPathAndName(m_strDataDirectory, m_strDataFile);
    }

    CString GetPosCalibrationFilename() const { return m_strPosCalFile; }
    int GetPosCalibrationEnabled() const { return m_nPosCalEnabled; }
    void SetPosCalibrationFilename(const char* name) { m_strPosCalFile = name; }
    void SetPosCalibrationEnabled(int enabled) { m_nPosCalEnabled = enabled; }
    CString GetNegCalibrationFilename() const { return m_strNegCalFile; }
    int GetNegCalibrationEnabled() const { return m_nNegCalEnabled; }
    void SetNegCalibrationFilename(const char* name) { m_strNegCalFile = name; }
    void SetNegCalibrationEnabled(int enabled) { m_nNegCalEnabled = enabled; }

    CTuneAcquireOrigin* GetOriginDialog() const { return m_pOriginDlg; }
    CExpCalDialog* GetCalibrationDialog() const { return m_pCalDlg; }

    // The host's limits are asked once per process; tests start again from the defaults.
    static void ResetCachedLimits();

    CString m_strDataFormat;
    double m_dRunDuration;
    float m_fEndMass;
    float m_fInterScanTime;
    BYTE m_bInterScanDisabled;
    float m_fScanTime;
    UINT m_nNumberOfScans;
    float m_fStartMass;
    CString m_strDataFile; // the name; the directory is kept beside it
    CString m_strDataDirectory;
    CString m_strText;
    CString m_strPosCalFile;
    int m_nPosCalEnabled;
    CString m_strNegCalFile;
    int m_nNegCalEnabled;
    float m_fMassLowerLimit;
    float m_fMassUpperLimit;
    float m_fMinScanTime;

    void OnTuneAcquireStart();
    void OnTuneAcquireClose();
    void OnTuneAcquireDataBrowse();
    void OnTuneAcquirePbOrigin();
    void OnTuneAcquirePbCal();
    LRESULT OnCalDialogOK(WPARAM wParam, LPARAM lParam);
    void OnSelchangeDataFormat();
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void UseCachedLimits();
    void EnableNumberOfScans();
    void HideSubDialogs();

    CWnd* m_pNotifyWnd;
    CTuneAcquireOrigin* m_pOriginDlg = nullptr;
    CExpCalDialog* m_pCalDlg = nullptr;

    DECLARE_MESSAGE_MAP()
};
