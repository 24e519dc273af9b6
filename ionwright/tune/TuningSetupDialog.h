#pragma once
// The simple tuning set-up: data format, mass range and scan times for tuning scans.
#include <ionwright/platform/windows/framework/Dialog.h>

class CTuningSetupDialog : public CDialog {
public:
    enum { IDD = 10402 };
    explicit CTuningSetupDialog(CWnd* pNotifyWnd, UINT nIDTemplate = IDD, CWnd* pParent = nullptr);

    CString m_strDataFormat; // 10428, at most 10 characters
    float m_fStartMass;      // 10422, 0 to 100000
    float m_fEndMass;        // 10423, 0 to 100000
    float m_fScanTime;       // 10425, 0 to 1000
    float m_fInterScanTime;  // 10426, 0 to 1000

    // Takes the fields; with start below end mass tells the notify window and hides itself.
    void TuningStartHandler();
    void OnTuningStart();
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    CWnd* m_pNotifyWnd;
    DECLARE_MESSAGE_MAP()
};
