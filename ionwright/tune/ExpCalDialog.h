#pragma once
// The calibration files of an acquisition, one for each polarity, each switched on by its
// check box. Used modally, or modeless from the acquisition start dialog, which it tells when
// the files were accepted.
#include <ionwright/platform/windows/framework/Dialog.h>

class CExpCalDialog : public CDialog {
public:
    enum { IDD = 13013 };
    explicit CExpCalDialog(CWnd* pParent = nullptr);

    INT_PTR DoModal() override;
    void SetWindowForMessages(CWnd* window) { m_pMessageWnd = window; }

    CString GetPosCalibrationFilename() const { return m_strPosCalFile; }
    int GetPosCalibrationEnabled() const { return m_nPosCalEnabled; }
    void SetPosCalibrationFilename(const char* name) { m_strPosCalFile = name; }
    void SetPosCalibrationEnabled(int enabled) { m_nPosCalEnabled = enabled; }
    CString GetNegCalibrationFilename() const { return m_strNegCalFile; }
    int GetNegCalibrationEnabled() const { return m_nNegCalEnabled; }
    void SetNegCalibrationFilename(const char* name) { m_strNegCalFile = name; }
    void SetNegCalibrationEnabled(int enabled) { m_nNegCalEnabled = enabled; }

    // True when the name ends in .cal, .CAL, .scl or .SCL; else tells the user that the
    // positive (or negative) calibration will be disabled, and false.
    static bool CheckFilenameIsValid(const CString& name, bool positive);
    // Shows the members in the controls again (after the Set operations).
    void Refresh();

    CString m_strPosCalFile;
    int m_nPosCalEnabled;
    CString m_strNegCalFile;
    int m_nNegCalEnabled;

    void OnOK() override;
    void OnCancel() override;
    void OnPosEnable();
    void OnNegEnable();
    void OnPosBrowse();
    void OnNegBrowse();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void EnableFileControls();
    void Browse(CString& file);

    CWnd* m_pMessageWnd = nullptr;
    bool m_bModal = false;

    DECLARE_MESSAGE_MAP()
};
