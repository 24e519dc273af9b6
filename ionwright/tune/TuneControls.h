#pragma once
// What tune pages and tune forms share: the bindings they own, the setting controls they keep
// enabled or readback states for, the ion-mode sliders, and the writing of the user's changes
// through the instrument control client. CTunePage and CTuneForm each hold one.
#include <ionwright/definitions/FunctionVocabulary.h>
#include <ionwright/outside/controls/ReadbackState.h>
#include <ionwright/platform/Collections.h>

#include <boost/function.hpp>

#include <map>

class CWnd;
class CLineManager;
class CInstCtlClient;
class CInstMonClient;
class CUpdate;
class CSliderCtl;
class CEditCtl;
struct CLampStateControl;

// One setting control of a page: its id, whether it shows a readback, and whether enabling
// and disabling the page's controls leaves it alone.
struct sControlPropertiesStruct {
    int32_t m_nControlId;
    int32_t m_bReadback;
    int32_t m_bKeepEnabled;
};

// Gauge kinds of InitialisePressureReadback.
enum PressureGaugeTypes : int32_t {
    PRESSURE_GAUGE_PIRANI = 0,
    PRESSURE_GAUGE_PIRANI_M = 1,
    PRESSURE_GAUGE_PENNING = 2,
};

namespace ionwright {

class TuneControls {
public:
    explicit TuneControls(CWnd* owner);
    ~TuneControls();
    TuneControls(const TuneControls&) = delete;
    TuneControls& operator=(const TuneControls&) = delete;

    // The host application's monitor client, or null when the application is not a CMSApp.
    static CInstMonClient* appMonitorClient();

    struct SliderOptions {
        int decimalPlaces = 0;
        float increment = 1.0f;
        PolarityRelation polarity = POLARITY_RELATION_0;
        DWORD flags = 2;
        BOOL readbackFlag = FALSE;
        bool readbackFromSymbol = true; // the control-properties flag: a readback is bound
        BOOL keepEnabled = FALSE;
        bool configureWithoutSetting = false;
        bool vertical = false;
        const InstrumentIonMode* ionMode = nullptr;
    };
    // 0 without the control or the setting (the control may still be configured), else 1.
    int slider(CInstMonClient* client, int id, const char* setting, const char* readback,
               const char* limits, const SliderOptions& options);
    int edit(CInstMonClient* client, int id, const char* setting, const char* readback,
             const char* limits, int decimalPlaces, PolarityRelation polarity, DWORD flags,
             BOOL readbackFlag, bool readbackFromSymbol, BOOL keepEnabled);
    int readback(CInstMonClient* client, int id, const char* symbol, int decimalPlaces,
                 PolarityRelation polarity, DWORD flags, const char* tooltip, int format);
    int pressureReadbackControl(CInstMonClient* client, int id, const char* symbol,
                                int decimalPlaces, PolarityRelation polarity, int gaugeKind,
                                const char* tooltip);
    int gaugePressureReadback(CInstMonClient* client, int id, const char* readback,
                              const char* gauge, int decimalPlaces, int gaugeType);
    int status(CInstMonClient* client, int id, const char* symbol, int decimalPlaces);
    int gasFlow(CInstMonClient* client, int id, const char* symbol, int decimalPlaces);
    int lamp(CInstMonClient* client, int id, const char* symbol, const CLampStateControl* states);
    int bitRegister(CInstMonClient* client, int id, const char* statusSymbol);
    void callback(CInstMonClient* client, const char* symbol,
                  const boost::function<void()>& callback);

    // The owner's window is going: its controls go with it, so the bindings and layout entries
    // that point at them go first (a new line manager takes the old one's place).
    void releaseWindows();

    void addControlProperties(int id, BOOL readback, BOOL keepEnabled);
    void enableControls(BOOL enable);
    void setReadbackState(ReadbackState state);
    void setSliderLimits(int id, double minimum, double maximum);
    void updateWithLastTransferValues();
    static void sliderSetLimits(CSliderCtl* slider, const char* limits);
    static void editSetLimits(CEditCtl* edit, const char* limits);
    void enableSliderAndOrLabel(int sliderId, int labelId, BOOL enable);

    // Writing the user's changes; each returns whether a write was made.
    bool writeSlider(UINT id);
    bool writeEdit(UINT id);
    bool writeCommand(UINT id);
    bool writeCheckBox(UINT id);

    CSliderCtl* sliderOf(int id) const;
    CEditCtl* editOf(int id) const;

    CWnd* owner;
    CLineManager* lineManager;
    CInstCtlClient* ctlClient = nullptr;
    CList<CUpdate*, CUpdate*>* bindings;
    CArray<sControlPropertiesStruct, const sControlPropertiesStruct&> controlProperties;
    std::map<UINT, InstrumentIonMode> ionModeMap;
    int modificationSwitch = 1;

private:
    void add(CUpdate* binding);
};

} // namespace ionwright
