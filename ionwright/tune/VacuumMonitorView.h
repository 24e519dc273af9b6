#pragma once
// The vacuum monitor: a form view with a dial for every gauge the vacuum service reports, in a
// grid of three per row, kept current from the gauges' values and statuses; its trip-levels
// button (shown only when some gauge has an adjustable trip level) opens CTripLevelsDlg.
#include <ionwright/outside/property/Update.h>
#include <ionwright/platform/Collections.h>
#include <ionwright/platform/windows/framework/FormView.h>

#include <map>
#include <memory>

class CDialEntry;
class CFormManager;
class CInstCtlClient;
class CInstMonClient;
struct VacuumGaugeTag;

// Control ids of the monitor's template.
constexpr UINT IDD_VACUUM_MONITOR = 10003;
constexpr UINT IDC_VACUUM_MONITOR_CLOSE = 10062;
constexpr UINT IDC_VACUUM_MONITOR_TRIP_LEVELS = 10063;
constexpr UINT VACUUM_DIAL_ID_BASE = 42500;

class CVacuumGaugeReadbackUpdate : public CInstMonReadbackUpdate {
    DECLARE_DYNAMIC(CVacuumGaugeReadbackUpdate)
public:
    CVacuumGaugeReadbackUpdate(CInstMonClient* client, CWnd* parent, VacuumGaugeTag* gauge,
                               CDialEntry* dial);
    void DoUpdate() override;

protected:
    VacuumGaugeTag* m_pGauge;
    CDialEntry* m_pDialEntry;
};

class CVacuumGaugeStatusUpdate : public CInstMonStatusUpdate {
    DECLARE_DYNAMIC(CVacuumGaugeStatusUpdate)
public:
    CVacuumGaugeStatusUpdate(CInstMonClient* client, CWnd* parent,
                             CVacuumGaugeReadbackUpdate* readback, VacuumGaugeTag* gauge,
                             CDialEntry* dial);
    void DoUpdate() override;

protected:
    CVacuumGaugeReadbackUpdate* m_pReadback;
    VacuumGaugeTag* m_pGauge;
    CDialEntry* m_pDialEntry;
};

// One gauge of the monitor: its dial entry (owned by the form manager) and its two updates.
struct VacuumGaugePanel {
    CDialEntry* m_pDialEntry = nullptr;
    CVacuumGaugeReadbackUpdate* m_pReadbackUpdate = nullptr;
    CVacuumGaugeStatusUpdate* m_pStatusUpdate = nullptr;
    ~VacuumGaugePanel();
};

namespace ionwright {
// Sets a monitor dial up from its gauge record: range, regions, trip levels and label.
void setUpMonitorDial(CDialEntry* dial, VacuumGaugeTag* gauge);
// The text of a value outside the record's range: "< 1e-09 mbar" below, "> ..." above.
CString gaugeRangeMessage(const VacuumGaugeTag* gauge, bool below);
} // namespace ionwright

class CVacuumMonitorView : public CFormView {
    DECLARE_DYNCREATE(CVacuumMonitorView)
public:
    enum { IDD = IDD_VACUUM_MONITOR };

    CVacuumMonitorView();
    ~CVacuumMonitorView() override;

    // The concrete view sets the two clients here; the default only complains.
    virtual void Initialise();
    void OnInitialUpdate() override;

    CInstCtlClient* GetInstCtlClient() const { return m_pInstCtlClient; }
    CInstMonClient* GetInstMonClient() const { return m_pInstMonClient; }
    CFormManager* GetFormManager() const { return m_pFormManager; }
    VacuumGaugePanel* GetPanel(VacuumGaugeTag* gauge) const;
    int GetPanelCount() const { return int(m_Panels.size()); }
    // Draws a panel's regions again from its gauge's trip levels.
    void RedrawRegions(VacuumGaugeTag* gauge);

    void OnSize(UINT nType, int cx, int cy);
    void OnCloseClicked();
    void OnTripLevelsClicked();

protected:
    // The gauge records in the service's order, with their panels.
    std::map<VacuumGaugeTag*, VacuumGaugePanel*> m_Panels;
    CInstCtlClient* m_pInstCtlClient = nullptr;
    CInstMonClient* m_pInstMonClient = nullptr;
    CFormManager* m_pFormManager = nullptr;

    DECLARE_MESSAGE_MAP()
};
