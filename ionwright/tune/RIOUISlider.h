#pragma once
// Sliders bound to a setting, showing its readback.
#include <ionwright/outside/property/Update.h>
#include <ionwright/tune/RIOUIBinding.h>

class CLine;
class CSliderCtl;

class CRIOUISlider : public CInstMonReadbackUpdate {
    DECLARE_DYNAMIC(CRIOUISlider)
public:
    CRIOUISlider(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback,
                 RIOPropertyTag* setting);
    ~CRIOUISlider() override;

    // 0 when the property is not a setting (message box, binding withdrawn), else 1.
    int Create(RIOPropertyTag* setting, CSliderCtl* slider, PolarityRelation polarity, DWORD flags);
    // Makes the label (flag 1) and a slider entry (id 41500 + instance) in the line.
    int Create(CLine* line, RIOPropertyTag* setting, PolarityRelation polarity, DWORD flags);

    void DoUpdate() override;
    int UpdateSettingValue() override;
    virtual int InitialiseSlider(RIOPropertyTag* setting, PolarityRelation polarity, DWORD flags);

    void SetSliderDecimalPlaces(int places);
    void SetSliderFineIncrement(double increment);
    void SetSliderQuantisations(double quantisation);

    CSliderCtl* GetSlider() const { return m_pSlider; }
    const RIOUISettingData* GetUserData() const { return m_pData; }

protected:
    bool CheckSetting(RIOPropertyTag* setting);
    CSliderCtl* m_pSlider = nullptr;
    RIOUISettingData* m_pData = nullptr;
};

// One slider per ion mode for the same setting: readbacks of other modes count as misses.
class CRIOUIIonModeSlider : public CRIOUISlider {
    DECLARE_DYNAMIC(CRIOUIIonModeSlider)
public:
    CRIOUIIonModeSlider(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback,
                        RIOPropertyTag* setting, InstrumentIonMode ionMode);

    void DoUpdate() override;
    int UpdateSettingValue() override;
    int InitialiseSlider(RIOPropertyTag* setting, PolarityRelation polarity, DWORD flags) override;
    virtual void SetMaxReadbackMisses(int misses) { m_nMaxMisses = misses; }

    InstrumentIonMode GetIonMode() const { return m_IonMode; }
    int GetReadbackMisses() const { return m_nMisses; }

protected:
    InstrumentIonMode m_IonMode;
    int m_nMisses = 0;
    int m_nMaxMisses = 6;
};
