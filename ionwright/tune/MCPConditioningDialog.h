#pragma once
// Conditions a new MCP detector: ramps the detector voltage setting from a start to an end
// voltage in equal steps on a window timer, while the instrument stays in operate.
#include <ionwright/platform/windows/framework/Dialog.h>

class CInstCtlClient;
struct RIOPropertyTag;

class CMCPConditioningDialog : public CDialog {
public:
    CMCPConditioningDialog(CInstCtlClient* pInstCtlClient, CWnd* pParent,
                           const char* operateStatusSymbol, UINT nIDTemplate);
    ~CMCPConditioningDialog() override;

    // Starts the ramp as soon as the dialog opens.
    void SetAutoStartMCPTrue() { m_bAutoStart = TRUE; }
    // Whether the operate status has the value the host's instrument shows in operate.
    bool InstrumentInOperate();
    // The voltage added at every tick.
    int GetVoltageStep() const;
    bool RampRunning() const { return m_bRampStarted && m_nTimer != 0; }
    int GetCurrentVoltage() const { return m_nCurrentVoltage; }

    int m_nRampDuration; // minutes, 1 to 1200
    int m_nStartVoltage; // 0 to 3000
    int m_nEndVoltage;   // 0 to 3000
    int m_nStepInterval; // minutes, 1 to 60

    void OnStartButtonClicked();
    void OnAbortButtonClicked();
    void OnSaveMCPButtonClicked();
    void OnTimer(UINT_PTR nIDEvent);
    void OnCancel() override;

    static constexpr const char* kVoltageSymbol = "MCP_VOLTAGE_SETTING";
    static constexpr int kShrink = 105; // pixels the dialog opens shorter, progress hidden
    static constexpr UINT_PTR kTimerId = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Takes the fields; false (message 20006) unless start is below end.
    bool TakeFields();
    void EnableInputs(BOOL enable);
    void ShowProgressArea(BOOL show);
    void Abort(UINT messageId);
    void WriteVoltage();
    void ShowMessage(UINT id);

    CInstCtlClient* m_pInstCtlClient;
    CString m_strOperateStatusSymbol;
    BOOL m_bAutoStart = FALSE;
    bool m_bRampStarted = false;
    UINT_PTR m_nTimer = 0;
    int m_nCurrentVoltage = 0;
    int m_nFullHeight = 0;

    DECLARE_MESSAGE_MAP()
};
