#pragma once
// The trip-levels dialog of the vacuum monitor: a line per gauge with a slider for each of its
// adjustable trip levels (gauge trip first, then process trip), shown as pressures; moving a
// slider writes the level to the instrument and redraws the gauge's dial regions.
#include <ionwright/outside/property/Update.h>
#include <ionwright/platform/windows/framework/Dialog.h>

#include <map>
#include <vector>

class CDialEntry;
class CInstCtlClient;
class CLabelEntry;
class CLine;
class CLineManager;
class CSliderEntry;
class CVacuumMonitorView;
struct VacuumGaugeTag;

constexpr UINT IDD_TRIP_LEVELS = 10004;

class CTripLevelSlider : public CUpdate {
    DECLARE_DYNAMIC(CTripLevelSlider)
public:
    // Makes the label and the slider in the line, set up from the trip-level setting.
    CTripLevelSlider(CWnd* parent, RIOPropertyTag* setting, VacuumGaugeTag* gauge,
                     CInstCtlClient* client, CDialEntry* dial, CLine* line);

    // The slider moved: writes its value and redraws the dial's regions. 1 when written.
    int WriteTripLevel();

    CSliderEntry* GetSliderEntry() const { return m_pSliderEntry; }
    CLabelEntry* GetLabelEntry() const { return m_pLabelEntry; }
    VacuumGaugeTag* GetGauge() const { return m_pGauge; }

protected:
    VacuumGaugeTag* m_pGauge;
    CInstCtlClient* m_pCtlClient;
    CDialEntry* m_pDialEntry;
    CSliderEntry* m_pSliderEntry = nullptr;
    CLabelEntry* m_pLabelEntry = nullptr;
};

class CTripLevelsDlg : public CDialog {
public:
    enum { IDD = IDD_TRIP_LEVELS };

    explicit CTripLevelsDlg(CVacuumMonitorView* view);
    ~CTripLevelsDlg() override;

    BOOL OnInitDialog() override;
    void OnTripLevelChange(UINT id);

    CLineManager* GetLineManager() const { return m_pLineManager; }
    // The sliders of a gauge (one or two).
    std::vector<CTripLevelSlider*> GetSliders(VacuumGaugeTag* gauge) const;
    int GetSliderCount() const;

protected:
    CVacuumMonitorView* m_pView;
    CLineManager* m_pLineManager = nullptr;
    std::multimap<VacuumGaugeTag*, CTripLevelSlider*> m_Sliders;

    DECLARE_MESSAGE_MAP()
};
