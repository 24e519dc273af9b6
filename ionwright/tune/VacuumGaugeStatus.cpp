/*
 * Shows a gauge's status category on a dial, and switches a gauge on and off according to another
 * reading. Both parts get their dial in Create, which ends with a first DoUpdate; until then
 * DoUpdate has no dial and returns at once. The second part is a state machine that advances only
 * when DoUpdate runs: off, waiting after the enable command, then on. m_bEnabled separates off
 * from the other two states, and the dial's own on state separates waiting from on.
 */
#include <ionwright/outside/Trace.h>
#include <ionwright/outside/controls/DialCtl.h>
#include <ionwright/outside/property/InstCtlClient.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/outside/property/VacuumGauge.h>
#include <ionwright/tune/GaugeClock.h>
#include <ionwright/tune/VacuumGaugeStatus.h>

#include <string>

IMPLEMENT_DYNAMIC(CVacuumGaugeStatus, CInstMonStatusUpdate)
IMPLEMENT_DYNAMIC(CPiraniStatus, CVacuumGaugeStatus)
IMPLEMENT_DYNAMIC(CVacuumGaugeStatusReadback, CInstMonReadbackUpdate)

CVacuumGaugeStatus::CVacuumGaugeStatus(CInstMonClient* client, CWnd* parent, RIOPropertyTag* status)
    : CInstMonStatusUpdate(client, parent, status) {}

int CVacuumGaugeStatus::Create(CDialCtl* dial, VacuumGaugeTag* gauge) {
    m_pDial = dial;
    m_pGauge = gauge;
    DoUpdate();
    return 1;
}

void CVacuumGaugeStatus::DoUpdate() {
    if (!m_pDial || !m_pGauge)
        return;
    // Preset outside 0 to 2, so the dial is not switched on if the call leaves it unwritten.
    int category = 5;
    vacuumGaugeGetStatusCategory(m_pGauge, &category);
    switch (category) {
    case 0:
    case 1:
    case 2:
        m_pDial->HideMessage();
        m_pDial->SwitchOn();
        break;
    case kGaugeStatusOff:
        m_pDial->SwitchOff();
        m_pDial->ShowMessage("Off");
        break;
    case kGaugeStatusMessage: {
        m_pDial->SwitchOff();
        const char* message = rioStatusPropertyGetMessage(m_hWatched);
        std::string text = message ? message : "";
        // Only the part before the first comma is shown: "Interlock, door 2" becomes "Interlock".
        // Without a comma, find gives npos and substr keeps the whole text.
        m_pDial->ShowMessage(text.substr(0, text.find(',')).c_str());
        break;
    }
    default:
        m_pDial->SwitchOff();
        m_pDial->ShowMessage("Fault");
    }
}

CVacuumGaugeStatusReadback::CVacuumGaugeStatusReadback(CInstCtlClient* ctlClient,
                                                       CInstMonClient* client, CWnd* parent,
                                                       RIOPropertyTag* enableReadback)
    : CInstMonReadbackUpdate(client, parent, enableReadback, nullptr), m_pCtlClient(ctlClient) {}

int CVacuumGaugeStatusReadback::Create(CDialCtl* dial, double lower, double upper,
                                       RIOPropertyTag* enable, RIOPropertyTag* disable,
                                       int delaySeconds) {
    m_pDial = dial;
    m_dLower = lower;
    m_dUpper = upper;
    m_hEnable = enable;
    m_hDisable = disable;
    m_nDelay = delaySeconds;
    // Cleared before the DoUpdate below, so a reading already within bounds goes through the
    // enable command and the full delay.
    m_bEnabled = 0;
    m_nEnableTime = 0;
    // Whatever state the gauge was left in, it starts switched off.
    if (m_pCtlClient)
        m_pCtlClient->RioCommandPropertyWriteRemote(m_hDisable);
    if (m_pDial) {
        m_pDial->SwitchOff();
        m_pDial->ShowMessage("Off");
    }
    DoUpdate();
    return 1;
}

void CVacuumGaugeStatusReadback::SwitchOff() {
    m_pDial->SwitchOff();
    m_pDial->ShowMessage("Off");
}

void CVacuumGaugeStatusReadback::DoUpdate() {
    if (!m_pDial || !m_pDial->GetSafeHwnd() || !m_hWatched)
        return;
    double value = rioPropertyGetLastTransferVal(m_hWatched);
    // A hidden dial counts as out of bounds. The bounds are inclusive, and a NaN reading fails
    // both comparisons, so it switches the gauge off too.
    bool holds = m_pDial->IsWindowVisible() && value >= m_dLower && value <= m_dUpper;
    if (!holds) {
        if (m_bEnabled) {
            if (m_pCtlClient)
                m_pCtlClient->RioCommandPropertyWriteRemote(m_hDisable);
            m_bEnabled = 0;
        }
        SwitchOff();
        return;
    }
    if (!m_bEnabled) {
        if (m_pCtlClient)
            m_pCtlClient->RioCommandPropertyWriteRemote(m_hEnable);
        // The delay counts from here. Because of the return, even a zero delay needs one more
        // update before the dial goes on.
        m_nEnableTime = ionwright::gaugeClockNow();
        m_bEnabled = 1;
        m_pDial->ShowMessage("Waiting");
        return;
    }
    if (m_pDial->IsOn())
        return;
    uint32_t now = ionwright::gaugeClockNow();
    if (now < m_nEnableTime) {
        // The clock was set back: wait the whole delay again rather than switch on early.
        m_nEnableTime = now;
        return;
    }
    // With a delay of 30 and an enable time of 1000, 1029 still waits and 1030 switches on.
    // Testing for a delay of zero or less first keeps a negative one from becoming a huge unsigned
    // number.
    if (m_nDelay <= 0 || now - m_nEnableTime >= uint32_t(m_nDelay)) {
        m_pDial->ShowMessage("Enabled");
        m_pDial->SetValue(m_pDial->GetMaximum());
        m_pDial->SwitchOn();
    }
}

// May be called before Create, hence the dial test. The bounds stay set, so a later DoUpdate with
// the reading inside them enables the gauge again.
void CVacuumGaugeStatusReadback::GaugeDisable() {
    if (m_bEnabled) {
        if (m_pCtlClient)
            m_pCtlClient->RioCommandPropertyWriteRemote(m_hDisable);
        m_bEnabled = 0;
    }
    if (m_pDial)
        SwitchOff();
}
