#pragma once
// The base of every tab page of the tune window. A concrete page lays out its dialog template
// and, in Initialise, binds each control to instrument properties by symbol; the page owns the
// bindings, writes the user's changes through the instrument control client and keeps the
// controls' enabled and readback states. Bit-register displays may be coloured from a
// board-status file.
#include <ionwright/outside/controls/ReadbackState.h>
#include <ionwright/platform/Collections.h>
#include <ionwright/platform/windows/framework/PropertyPage.h>
#include <ionwright/tune/TuneControls.h>

#include <boost/function.hpp>

#include <map>

class CTunePage : public CPropertyPage {
    DECLARE_DYNAMIC(CTunePage)
public:
    explicit CTunePage(UINT nIDTemplate, UINT nIDCaption = 0);
    ~CTunePage() override;

    // Set by any user change on a page whose modification switch is on; its users clear it.
    static int m_bModified;

    virtual void Initialise() {}
    virtual void UpdateWithLastTransferValues();
    virtual void UpdateDynamicData() {}
    virtual void EnableControls(int enable);

    virtual void InitialiseSliderControl(int id, const char* setting, const char* readback,
                                         const char* limits, BOOL readbackFlag, BOOL keepEnabled,
                                         int decimalPlaces, float increment,
                                         PolarityRelation polarity, InstrumentIonMode ionMode);
    virtual void InitialiseSliderControl(int id, const char* setting, const char* readback,
                                         const char* limits, BOOL readbackFlag, BOOL keepEnabled,
                                         int decimalPlaces, float increment,
                                         PolarityRelation polarity, DWORD flags = 2);
    virtual int InitialiseSliderControl(CInstMonClient* client, int id, const char* setting,
                                        const char* readback, const char* limits, int decimalPlaces,
                                        float increment, PolarityRelation polarity, DWORD flags,
                                        BOOL keepEnabled);
    virtual void InitialiseVerticalSliderControl(int id, const char* setting, const char* readback,
                                                 const char* limits, BOOL readbackFlag,
                                                 BOOL keepEnabled, int decimalPlaces,
                                                 float increment, PolarityRelation polarity,
                                                 DWORD flags = 2);
    virtual int InitialiseEditControl(CInstMonClient* client, int id, const char* setting,
                                      const char* readback, const char* limits, int decimalPlaces,
                                      PolarityRelation polarity, DWORD flags, BOOL keepEnabled);
    virtual int InitialiseReadbackControl(CInstMonClient* client, int id, const char* symbol,
                                          int decimalPlaces, PolarityRelation polarity, DWORD flags,
                                          const char* tooltip);
    virtual void InitialiseGasFlowControl(int id, const char* symbol);
    virtual int InitialiseGasFlowControl(CInstMonClient* client, int id, const char* symbol,
                                         int decimalPlaces);
    virtual void InitialisePressureReadback(CInstMonClient* client, int id, const char* readback,
                                            const char* gauge, int decimalPlaces,
                                            PressureGaugeTypes gaugeType);
    virtual void InitialiseRIOUpdateCallback(int id, const char* symbol,
                                             const boost::function<void()>& callback);
    virtual void OnSliderMove(UINT id);
    virtual void OnEditMove(UINT id);
    virtual void OnCommandButtonClick(UINT id);
    virtual void OnCheckboxButtonClick(UINT id);
    virtual void SendSliderValToTarget(UINT id);

    // Plain forms of the edit box: limits symbol optional, readback flag or none.
    void InitialiseEditControl(int id, const char* setting, const char* readback,
                               const char* limits, BOOL readbackFlag, BOOL keepEnabled,
                               int decimalPlaces, PolarityRelation polarity);
    void InitialiseEditControl(int id, const char* setting, const char* readback, BOOL keepEnabled,
                               int decimalPlaces, PolarityRelation polarity);
    // Plain readback form; format 2 hexadecimal, 1 exponential, else decimal places.
    void InitialiseReadbackControl(int id, const char* symbol, int decimalPlaces,
                                   PolarityRelation polarity, const char* tooltip = nullptr,
                                   int format = 0);
    void InitialisePressureReadbackControl(int id, const char* symbol, int decimalPlaces,
                                           PolarityRelation polarity, int gaugeKind,
                                           const char* tooltip = nullptr);
    void InitialiseStatusControl(int id, const char* symbol, int decimalPlaces = 0);
    void InitialiseLampControl(int id, const char* symbol, const CLampStateControl& states);
    void InitialiseLampControl(int id, const char* symbol);
    void InitialiseBitRegisterControl(int id, const char* statusSymbol);
    void SetupBitRegister(int id, const char* statusSymbol, bool showBorder);
    void EnableSliderAndOrLabel(int sliderId, int labelId, BOOL enable);
    void SetSliderLimits(int id, double minimum, double maximum);
    void SliderCtlSetLimits(CSliderCtl* slider, const char* limits);
    void EditCtlSetLimits(CEditCtl* edit, const char* limits);
    void SetReadbackState(ReadbackState state);
    void AddControlProperties(int id, BOOL readback, BOOL keepEnabled);

    // The parameter mode of an ion mode and polarity (positive non-zero); -1 for none.
    static int GetMode(InstrumentIonMode mode, int positive);
    static CString GetInstrumentName(int modelCode);
    // Colours bit-register displays from a board-status file (see ionwright/tune/BoardStatus.h).
    void ReadXMLBoardStatuses(const char* fileName);
    static COLORREF GetStateColour(const CString& name);

    BOOL ControlsActive() const { return m_bControlsActive; }
    void SetInstCtlClient(CInstCtlClient* client) { m_Controls.ctlClient = client; }
    CInstCtlClient* GetInstCtlClient() const { return m_Controls.ctlClient; }
    void SetModificationSwitch(int on) { m_Controls.modificationSwitch = on; }
    int GetModificationSwitch() const { return m_Controls.modificationSwitch; }
    CLineManager* GetLineManager() const { return m_Controls.lineManager; }
    int GetBindingCount() const { return m_Controls.bindings->GetCount(); }
    const CArray<sControlPropertiesStruct, const sControlPropertiesStruct&>&
    GetControlProperties() const {
        return m_Controls.controlProperties;
    }
    const std::map<UINT, InstrumentIonMode>& GetIonModeMap() const { return m_Controls.ionModeMap; }
    // The control id recorded for a bit-register status symbol (0 for none), and the register
    // the board-status reader has selected.
    UINT GetBitRegisterId(const char* statusSymbol) const;
    UINT GetCurrentBitRegister() const { return m_nCurrentBitRegister; }

    BOOL OnInitDialog() override;

    void OnDestroy();

protected:
    void MarkModified();
    // Takes a binding the concrete page made itself (a check box, a dial) into the page's list.
    void AddBinding(CUpdate* binding);

    // The line manager, control client, bindings, control properties, ion-mode map and
    // modification switch.
    ionwright::TuneControls m_Controls;
    std::map<CString, UINT> m_BitRegisterMap;
    UINT m_nCurrentBitRegister;
    BYTE m_bControlsActive;

    DECLARE_MESSAGE_MAP()
};
