/*
 * Builds one panel per gauge record and keeps its dial current. OnInitialUpdate walks the
 * service's gauge list, and for each new record creates a dial entry, a readback update and a
 * status update that share that entry. The status update decides whether the dial is on and then
 * runs the readback update, which sets the value and any out-of-range text. Initialise has to
 * supply the monitor client before the panels are built, since both updates are constructed with
 * it.
 */
#include <ionwright/outside/controls/DialCtl.h>
#include <ionwright/outside/layout/FormManager.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/outside/property/VacuumGauge.h>
#include <ionwright/platform/MessageBox.h>
#include <ionwright/tune/TripLevelsDlg.h>
#include <ionwright/tune/VacuumMonitorView.h>

#include <charconv>
#include <cmath>

IMPLEMENT_DYNAMIC(CVacuumGaugeReadbackUpdate, CInstMonReadbackUpdate)
IMPLEMENT_DYNAMIC(CVacuumGaugeStatusUpdate, CInstMonStatusUpdate)
IMPLEMENT_DYNCREATE(CVacuumMonitorView, CFormView)

BEGIN_MESSAGE_MAP(CVacuumMonitorView, CFormView)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_VACUUM_MONITOR_CLOSE, &CVacuumMonitorView::OnCloseClicked)
ON_BN_CLICKED(IDC_VACUUM_MONITOR_TRIP_LEVELS, &CVacuumMonitorView::OnTripLevelsClicked)
END_MESSAGE_MAP()

namespace ionwright {

// Also serves RedrawRegions, so it may run again on a dial in use. It does nothing when the entry
// has no dial or the gauge is null.
void setUpMonitorDial(CDialEntry* entry, VacuumGaugeTag* gauge) {
    CDialCtl* dial = entry ? entry->GetDial() : nullptr;
    if (!dial || !gauge)
        return;
    // The record's own units: a plain-mbar gauge keeps plain values, which the dial draws on
    // its log scale.
    dial->SetLinearValues(gauge->nLogScale != 1);
    dial->SetMaximum(gauge->dMaximum);
    dial->SetMinimum(gauge->dMinimum);
    // The trip levels are borders between regions: two levels give three regions, with the process
    // level as the first border and the gauge level as the second.
    dial->SetNumberOfRegions(gauge->nTripLevels + 1);
    if (gauge->nTripLevels == 2) {
        dial->SetRegionLimit(1, vacuumGaugeGetProcessTripLevel(gauge));
        dial->SetRegionLimit(2, vacuumGaugeGetGaugeTripLevel(gauge));
    } else {
        dial->SetRegionLimit(1, vacuumGaugeGetGaugeTripLevel(gauge));
    }
    dial->SetLabel(gauge->pszName);
}

// On a log-scale record the limits are exponents, so a dMinimum of -9 becomes 10^-9 and the text
// reads "< 1e-09 mbar". Other records hold the limit in plain mbar already.
CString gaugeRangeMessage(const VacuumGaugeTag* gauge, bool below) {
    double limit = below ? gauge->dMinimum : gauge->dMaximum;
    if (gauge->nLogScale == 1)
        limit = std::pow(10.0, limit);
    // "%.2g" as the C locale writes it, whatever the process locale.
    char number[32];
    auto r = std::to_chars(number, number + sizeof number, limit, std::chars_format::general, 2);
    std::string text = below ? "< " : "> ";
    // If the conversion fails, an empty range is appended, so no uninitialised characters get into
    // the text.
    text.append(number, r.ec == std::errc() ? r.ptr : number);
    text += " mbar";
    return text.c_str();
}

} // namespace ionwright

CVacuumGaugeReadbackUpdate::CVacuumGaugeReadbackUpdate(CInstMonClient* client, CWnd* parent,
                                                       VacuumGaugeTag* gauge, CDialEntry* dial)
    : CInstMonReadbackUpdate(client, parent, gauge ? gauge->hReadback : nullptr, nullptr),
      m_pGauge(gauge), m_pDialEntry(dial) {}

void CVacuumGaugeReadbackUpdate::DoUpdate() {
    CDialCtl* dial = m_pDialEntry ? m_pDialEntry->GetDial() : nullptr;
    if (!dial || !m_pGauge)
        return;
    int category = 5;
    vacuumGaugeGetStatusCategory(m_pGauge, &category);
    // Outside categories 0 to 2 the dial belongs to the status update, and returning here keeps a
    // new reading from replacing its "Off", "Fault" or message text.
    if (category < 0 || category > 2)
        return;
    double value = 0.0;
    vacuumGaugeGetValue(m_pGauge, &value);
    // The value is set even when it is out of range; the message is added to it. Value and limits
    // are compared in the record's own units, log or plain.
    dial->SetValue(value);
    if (value < m_pGauge->dMinimum)
        dial->ShowMessage(ionwright::gaugeRangeMessage(m_pGauge, true));
    else if (value > m_pGauge->dMaximum)
        dial->ShowMessage(ionwright::gaugeRangeMessage(m_pGauge, false));
    else
        dial->HideMessage();
}

CVacuumGaugeStatusUpdate::CVacuumGaugeStatusUpdate(CInstMonClient* client, CWnd* parent,
                                                   CVacuumGaugeReadbackUpdate* readback,
                                                   VacuumGaugeTag* gauge, CDialEntry* dial)
    : CInstMonStatusUpdate(client, parent, gauge ? gauge->hStatus : nullptr), m_pReadback(readback),
      m_pGauge(gauge), m_pDialEntry(dial) {}

void CVacuumGaugeStatusUpdate::DoUpdate() {
    CDialCtl* dial = m_pDialEntry ? m_pDialEntry->GetDial() : nullptr;
    if (!dial || !m_pGauge)
        return;
    int category = 5;
    vacuumGaugeGetStatusCategory(m_pGauge, &category);
    switch (category) {
    case 0:
    case 1:
    case 2:
        dial->SwitchOn();
        // The dial may still carry the text of an earlier state. The readback update replaces it
        // with a range message or hides it.
        if (m_pReadback)
            m_pReadback->DoUpdate();
        break;
    case kGaugeStatusOff:
        dial->SwitchOff();
        dial->ShowMessage("Off");
        break;
    case kGaugeStatusMessage: {
        dial->SwitchOff();
        const char* message = rioStatusPropertyGetMessage(m_hWatched);
        dial->ShowMessage(message ? message : "");
        break;
    }
    default:
        dial->SwitchOff();
        dial->ShowMessage("Fault");
    }
}

VacuumGaugePanel::~VacuumGaugePanel() {
    // The status update goes first because it holds a pointer to the readback update. The dial
    // entry is left to the form manager.
    delete m_pStatusUpdate;
    delete m_pReadbackUpdate;
}

CVacuumMonitorView::CVacuumMonitorView() : CFormView(IDD_VACUUM_MONITOR) {}

CVacuumMonitorView::~CVacuumMonitorView() {
    // Panels go before the form manager, because their updates point to dial entries that it owns.
    for (auto& [gauge, panel] : m_Panels)
        delete panel;
    delete m_pFormManager;
}

void CVacuumMonitorView::Initialise() {
    ::MessageBox(GetSafeHwnd(), "Must provide an Initialise function", "Vacuum Monitor",
                 MB_OK | MB_ICONEXCLAMATION);
}

void CVacuumMonitorView::OnInitialUpdate() {
    // Must come before the loop: the updates below receive m_pInstMonClient as it stands when they
    // are constructed.
    Initialise();
    CFormView::OnInitialUpdate();
    if (!m_pFormManager)
        m_pFormManager = new CFormManager(this);
    bool adjustable = false;
    int index = 0;
    for (VacuumGaugeTag* g = vacuumGaugeGetFirst(); g; g = vacuumGaugeGetNext(g), ++index) {
        // A repeated call keeps the existing panels and adds only new gauges. The index still
        // advances on continue, so a new gauge gets the cell that matches its place in the list.
        if (m_Panels.count(g))
            continue;
        auto* panel = new VacuumGaugePanel;
        panel->m_pDialEntry = new CDialEntry(VACUUM_DIAL_ID_BASE + UINT(g->nInstance));
        ionwright::setUpMonitorDial(panel->m_pDialEntry, g);
        panel->m_pReadbackUpdate =
            new CVacuumGaugeReadbackUpdate(m_pInstMonClient, this, g, panel->m_pDialEntry);
        panel->m_pStatusUpdate = new CVacuumGaugeStatusUpdate(
            m_pInstMonClient, this, panel->m_pReadbackUpdate, g, panel->m_pDialEntry);
        panel->m_pReadbackUpdate->DoUpdate();
        panel->m_pStatusUpdate->DoUpdate();
        // Three columns per row: index 4 gives column 1, row 1, and so position 35, 50 with a size
        // of 30 by 40.
        int column = index % 3, row = index / 3;
        m_pFormManager->AddEntry(panel->m_pDialEntry, 35 * column, 50 * row, 30, 40);
        m_Panels[g] = panel;
        adjustable |= g->hGaugeTripLevel || g->hProcessTripLevel;
    }
    if (CWnd* button = GetDlgItem(IDC_VACUUM_MONITOR_TRIP_LEVELS))
        button->ShowWindow(adjustable ? SW_SHOW : SW_HIDE);
    CRect client;
    GetClientRect(&client);
    // Lays out the new entries and the buttons for the present client size, without waiting for
    // the next size message.
    OnSize(SIZE_RESTORED, client.Width(), client.Height());
}

// Returns null for a gauge without a panel; the view keeps ownership of the result.
VacuumGaugePanel* CVacuumMonitorView::GetPanel(VacuumGaugeTag* gauge) const {
    auto it = m_Panels.find(gauge);
    return it == m_Panels.end() ? nullptr : it->second;
}

void CVacuumMonitorView::RedrawRegions(VacuumGaugeTag* gauge) {
    if (VacuumGaugePanel* panel = GetPanel(gauge))
        ionwright::setUpMonitorDial(panel->m_pDialEntry, gauge);
}

// Stacks the buttons in the bottom right corner. In a 400 by 300 client with 80 by 24 buttons,
// close goes to 318, 274 and trip levels to 318, 248. If there is no close button, the other takes
// its place.
void CVacuumMonitorView::OnSize(UINT nType, int cx, int cy) {
    CFormView::OnSize(nType, cx, cy);
    CWnd* close = GetDlgItem(IDC_VACUUM_MONITOR_CLOSE);
    int bottom = cy;
    if (close) {
        CRect r;
        close->GetWindowRect(&r);
        close->SetWindowPos(nullptr, cx - r.Width() - 2, cy - r.Height() - 2, 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        bottom = cy - r.Height() - 2;
    }
    if (CWnd* trips = GetDlgItem(IDC_VACUUM_MONITOR_TRIP_LEVELS)) {
        CRect r;
        trips->GetWindowRect(&r);
        trips->SetWindowPos(nullptr, cx - r.Width() - 2, bottom - r.Height() - 2, 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Null until OnInitialUpdate has created it, and a size message can arrive earlier.
    if (m_pFormManager)
        m_pFormManager->SetSize(cx, cy);
}

void CVacuumMonitorView::OnCloseClicked() {
    // The frame is only hidden, so the view, its panels and their updates live on and the frame
    // can be shown again.
    if (CFrameWnd* frame = GetParentFrame())
        frame->ShowWindow(SW_HIDE);
}

void CVacuumMonitorView::OnTripLevelsClicked() {
    CTripLevelsDlg dialog(this);
    dialog.DoModal();
}
