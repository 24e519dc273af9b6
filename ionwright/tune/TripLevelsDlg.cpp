/*
 * Builds one line of sliders per vacuum gauge and turns slider movement into writes to the
 * instrument. OnInitDialog walks the gauge list and makes a CTripLevelSlider for each setting the
 * gauge has; each stores its own pointer as user data of its slider. When a slider moves,
 * OnTripLevelChange gets that pointer back, looks for it in m_Sliders and calls WriteTripLevel,
 * which sends the value and sets up the gauge's dial again. The dialog owns the sliders and the
 * line manager.
 */
#include <ionwright/outside/controls/Notifications.h>
#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/outside/layout/LineManager.h>
#include <ionwright/outside/property/InstCtlClient.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/outside/property/VacuumGauge.h>
#include <ionwright/tune/RIOUIBinding.h>
#include <ionwright/tune/TripLevelsDlg.h>
#include <ionwright/tune/VacuumMonitorView.h>

#include <cmath>

IMPLEMENT_DYNAMIC(CTripLevelSlider, CUpdate)

BEGIN_MESSAGE_MAP(CTripLevelsDlg, CDialog)
ON_CONTROL_RANGE(SLN_VALUECHANGED, 41500, 41999, &CTripLevelsDlg::OnTripLevelChange)
END_MESSAGE_MAP()

CTripLevelSlider::CTripLevelSlider(CWnd* parent, RIOPropertyTag* setting, VacuumGaugeTag* gauge,
                                   CInstCtlClient* client, CDialEntry* dial, CLine* line)
    : CUpdate(parent, nullptr, setting), m_pGauge(gauge), m_pCtlClient(client), m_pDialEntry(dial) {
    // Without a line or a setting both entries stay null, and WriteTripLevel then returns 0
    // without writing.
    if (!line || !setting)
        return;
    m_pLabelEntry = line->AddLabel(rioPropertyGetInstanceName(setting));
    // The id has to land in 41500 to 41999, or the message map does not route the slider's changes
    // to OnTripLevelChange.
    m_pSliderEntry =
        line->AddSlider(RIOUI_SLIDER_ID_BASE + UINT(rioPropertyGetInstanceId(setting)));
    CSliderCtl* slider = m_pSliderEntry->GetSlider();
    double minimum = 0.0, maximum = 0.0;
    rioPropertyGetLimits(setting, &minimum, &maximum);
    slider->SetRange(minimum, maximum);
    slider->SetValue(rioPropertyGetLastTransferVal(setting));
    slider->SetDecimalPlaces(2);
    // One hundredth of the span: limits 2 and 12 give a step of 0.1. The absolute value keeps it
    // positive if the limits come reversed.
    double step = std::fabs(maximum - minimum) * 0.01;
    slider->SetFineIncrement(step);
    slider->SetQuantisation(step);
    slider->SetReadbackState(READBACK_STATE_NONE);
    slider->SetDisplayPowerOfTen(true);
    m_pSliderEntry->SetUserData(this);
}

int CTripLevelSlider::WriteTripLevel() {
    if (!m_pSliderEntry || !m_pGauge)
        return 0;
    double value = m_pSliderEntry->GetSlider()->GetValue();
    // Each slider writes its own level: a gauge with both levels adjustable has two sliders.
    int written = m_pCtlClient ? m_pCtlClient->RioSettingPropertyWriteRemote(m_hSetting, value) : 0;
    // The dial is set up again even when nothing was written, be it for want of a client or
    // because the write returned 0.
    ionwright::setUpMonitorDial(m_pDialEntry, m_pGauge);
    return written;
}

CTripLevelsDlg::CTripLevelsDlg(CVacuumMonitorView* view)
    : CDialog(IDD_TRIP_LEVELS, view), m_pView(view) {}

CTripLevelsDlg::~CTripLevelsDlg() {
    for (auto& [gauge, slider] : m_Sliders)
        delete slider;
    delete m_pLineManager;
}

BOOL CTripLevelsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_pLineManager = new CLineManager(this, 5, 10);
    CInstCtlClient* client = m_pView ? m_pView->GetInstCtlClient() : nullptr;
    for (VacuumGaugeTag* g = vacuumGaugeGetFirst(); g; g = vacuumGaugeGetNext(g)) {
        CLine* line = m_pLineManager->AddLine();
        VacuumGaugePanel* panel = m_pView ? m_pView->GetPanel(g) : nullptr;
        CDialEntry* dial = panel ? panel->m_pDialEntry : nullptr;
        // A gauge with neither setting still gets its line. Equal keys in a multimap keep their
        // insertion order, so GetSliders returns the gauge trip before the process trip.
        for (RIOPropertyTag* setting : {g->hGaugeTripLevel, g->hProcessTripLevel})
            if (setting)
                m_Sliders.emplace(g, new CTripLevelSlider(this, setting, g, client, dial, line));
    }
    m_pLineManager->AddLine()->AddButton(IDCANCEL, BS_PUSHBUTTON, "Close");
    m_pLineManager->AutoAlign(2);
    m_pLineManager->SizeWindowToFit();
    // Sized anew: over the monitor rather than at its corner.
    CenterWindow();
    return TRUE;
}

void CTripLevelsDlg::OnTripLevelChange(UINT id) {
    CWnd* control = GetDlgItem(int(id));
    if (!control)
        return;
    auto* slider = reinterpret_cast<CTripLevelSlider*>(
        ::GetWindowLongPtr(control->GetSafeHwnd(), GWLP_USERDATA));
    // Only the user data of our own sliders is taken for one.
    for (auto& [gauge, own] : m_Sliders)
        if (own == slider) {
            slider->WriteTripLevel();
            return;
        }
}

std::vector<CTripLevelSlider*> CTripLevelsDlg::GetSliders(VacuumGaugeTag* gauge) const {
    std::vector<CTripLevelSlider*> out;
    auto [a, b] = m_Sliders.equal_range(gauge);
    for (auto it = a; it != b; ++it)
        out.push_back(it->second);
    return out;
}

// Counts sliders, not gauges: a gauge with both levels counts twice.
int CTripLevelsDlg::GetSliderCount() const {
    return int(m_Sliders.size());
}
