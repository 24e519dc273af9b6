#pragma once
// Where an acquisition comes from: operator, date, time and sample texts kept with the run.
#include <ionwright/platform/windows/framework/Dialog.h>

class CTuneAcquireOrigin : public CDialog {
public:
    enum { IDD = 10403 };
    explicit CTuneAcquireOrigin(CWnd* pParent = nullptr);

    CString m_strOperator; // 10438, at most 40 characters
    CString m_strDate;     // 10436, at most 8
    CString m_strTime;     // 10437, at most 8
    CString m_strSample;   // 10435, at most 18

    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
};
