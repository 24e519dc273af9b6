#pragma once
// Peak smoothing for the tune window's peak display: on or off, and its width in points. Every
// change goes to the user-interface thread that draws the peaks, as message 1018 with the width
// (0 for smoothing off).
#include <ionwright/platform/windows/framework/Dialog.h>

class CUIThread;

class CSmoothPeakDlg : public CDialog {
public:
    enum { IDD = 150 };
    static constexpr int kMinWidth = 2;
    static constexpr int kMaxWidth = 20;

    explicit CSmoothPeakDlg(CWnd* pParent = nullptr, CUIThread* pThread = nullptr);

    // The thread the host's main window holds for its peak display.
    void SetUIThread(CUIThread* thread) { m_pThread = thread; }

    BOOL m_bSmoothing;  // check box 152
    int m_nSmoothWidth; // 151, 2 to 20

    void OnSmoothingClicked();
    void OnWidthChanged();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void EnableWidth();
    void SendWidth();
    int WidthFromControl() const;

    CUIThread* m_pThread;
    DECLARE_MESSAGE_MAP()
};
