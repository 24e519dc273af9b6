#pragma once
// How readbacks show beside their settings: never, always, or only while out of range (the
// last choice only where the host offers it).
#include <ionwright/platform/windows/framework/Dialog.h>

class CReadbackOptions : public CDialog {
public:
    enum { IDD = 10001 };
    enum { READBACK_ALWAYS_OFF = 0, READBACK_ALWAYS_ON = 1, READBACK_ON_OUT_OF_RANGE = 2 };
    CReadbackOptions(CWnd* pParent, BOOL bShowOutOfRange);

    int m_nReadbackOption; // index of the radio choice, 0 (always off) by default

    void OnAlwaysOff();
    void OnAlwaysOn();
    void OnOnOutOfRange();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void Select(int option);

    BOOL m_bShowOutOfRange;
    DECLARE_MESSAGE_MAP()
};
