/*
 * Exchanges four length-limited texts with their edit fields; OK stores them and hides the window
 * instead of ending the dialog, so it can be shown again.
 */
#include <ionwright/tune/TuneAcquireOrigin.h>
#include <ionwright/tune/TuneResourceIds.h>

BEGIN_MESSAGE_MAP(CTuneAcquireOrigin, CDialog)
END_MESSAGE_MAP()

CTuneAcquireOrigin::CTuneAcquireOrigin(CWnd* pParent) : CDialog(IDD, pParent) {}

void CTuneAcquireOrigin::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ORIGIN_OPERATOR, m_strOperator);
    DDV_MaxChars(pDX, m_strOperator, 40);
    DDX_Text(pDX, IDC_ORIGIN_DATE, m_strDate);
    DDV_MaxChars(pDX, m_strDate, 8);
    DDX_Text(pDX, IDC_ORIGIN_TIME, m_strTime);
    DDV_MaxChars(pDX, m_strTime, 8);
    DDX_Text(pDX, IDC_ORIGIN_SAMPLE, m_strSample);
    DDV_MaxChars(pDX, m_strSample, 18);
}

void CTuneAcquireOrigin::OnOK() {
    // A text over its limit fails the exchange and keeps the dialog open.
    if (!UpdateData(TRUE))
        return;
    ShowWindow(SW_HIDE);
}
