#pragma once
// The example host's tune window: four tabs of tune pages and buttons that open every tune
// dialog. The dialogs report back to the view, which shows what they said in its status line.
#include <ionwright/tune/TuneView.h>

#include <memory>
#include <string>

class CTuneAcquireStart;
class CTuningSetupDialog;
class CSmoothPeakDlg;
class CUIThread;

class CHostTuneView : public CTuneView {
    DECLARE_DYNCREATE(CHostTuneView)
public:
    CHostTuneView();
    ~CHostTuneView() override;

    void Initialise() override;
    void SetReadbackState(ReadbackState state) override;
    void UpdateWithLastTransferValues() override;

    // The status line's text (what the last dialog or change reported).
    CString GetStatusText() const { return m_strStatus; }
    void SetStatusText(const char* text);

    // The dialogs the view opens modeless (created on first use).
    CTuneAcquireStart* AcquireDialog();
    CTuningSetupDialog* TuningSetupDialog();
    CSmoothPeakDlg* SmoothingDialog();
    int GetSmoothingWidth() const;

    void OnAcquire();
    void OnTuningSetup();
    void OnCalibration();
    void OnReadbacks();
    void OnSmoothing();
    void OnMCPConditioning();
    void OnInstrumentName();
    LRESULT OnAcquireStart(WPARAM, LPARAM);
    LRESULT OnAcquireClose(WPARAM, LPARAM);
    LRESULT OnTuningStart(WPARAM, LPARAM);
    LRESULT OnMCPStep(WPARAM, LPARAM);
    void OnTimer(UINT_PTR id);
    void OnInitialUpdate() override;

    static constexpr UINT_PTR kRefreshTimer = 7;
    static constexpr UINT kRefreshMs = 100;

protected:
    std::unique_ptr<CTuneAcquireStart> m_pAcquire;
    std::unique_ptr<CTuningSetupDialog> m_pTuningSetup;
    std::unique_ptr<CSmoothPeakDlg> m_pSmoothing;
    std::unique_ptr<CUIThread> m_pPeakThread;
    CString m_strStatus;
    int m_nReadbackOption = 0;

    DECLARE_MESSAGE_MAP()
};
