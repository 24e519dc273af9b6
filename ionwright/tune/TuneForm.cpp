/*
 * Binds a form view's controls to instrument values and writes the user's changes back, leaving
 * the detail to the TuneControls object the form holds. OnInitialUpdate runs Initialise, where a
 * derived form makes its bindings; later slider, edit, button and check box notifications come in
 * by id range, are written, and then set a static modified flag. The void slider overloads fetch
 * the application's monitor client themselves and do nothing without one, while the int set-up
 * methods take a client from the caller and hand back the result of TuneControls.
 */
#include <ionwright/outside/controls/Notifications.h>
#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/tune/TuneForm.h>
#include <ionwright/tune/TunePage.h>
#include <ionwright/tune/TuneResourceIds.h>

IMPLEMENT_DYNAMIC(CTuneForm, CFormView)

int CTuneForm::m_bModified = 0;

// The id range alone picks the handler. Sliders and edits send the same SLN_VALUECHANGED code, so
// an edit numbered inside the slider range would be written as a slider.
BEGIN_MESSAGE_MAP(CTuneForm, CFormView)
ON_CONTROL_RANGE(BN_CLICKED, IDC_COMMAND_BUTTON_FIRST, IDC_COMMAND_BUTTON_LAST,
                 &CTuneForm::OnCommandButtonClick)
ON_CONTROL_RANGE(BN_CLICKED, IDC_CHECKBOX_FIRST, IDC_CHECKBOX_LAST,
                 &CTuneForm::OnCheckboxButtonClick)
ON_CONTROL_RANGE(SLN_VALUECHANGED, IDC_SLIDER_FIRST, IDC_SLIDER_LAST, &CTuneForm::OnSliderMove)
ON_CONTROL_RANGE(SLN_VALUECHANGED, IDC_EDIT_FIRST, IDC_EDIT_LAST, &CTuneForm::OnEditMove)
END_MESSAGE_MAP()

CTuneForm::CTuneForm(UINT nIDTemplate) : CFormView(nIDTemplate), m_Controls(this) {}

CTuneForm::~CTuneForm() = default;

void CTuneForm::OnInitialUpdate() {
    // Bindings are made before the base class does its first update, so an Initialise override
    // must not count on anything that update sets up.
    Initialise();
    CFormView::OnInitialUpdate();
}

void CTuneForm::MarkModified() {
    // The switch belongs to one form but the flag is shared by all forms: with the switch at 0
    // this form still writes its values, yet leaves m_bModified as it was.
    if (m_Controls.modificationSwitch)
        m_bModified = 1;
}

void CTuneForm::UpdateWithLastTransferValues() {
    m_Controls.updateWithLastTransferValues();
}

void CTuneForm::InitialiseSliderControl(int id, const char* setting, const char* readback,
                                        const char* limits, BOOL readbackFlag, BOOL keepEnabled,
                                        int decimalPlaces, float increment,
                                        PolarityRelation polarity, InstrumentIonMode ionMode) {
    CInstMonClient* client = ionwright::TuneControls::appMonitorClient();
    if (!client)
        return;
    // flags is not set here and so keeps its default of 2; the overload below takes it from the
    // caller.
    ionwright::TuneControls::SliderOptions o;
    o.decimalPlaces = decimalPlaces;
    o.increment = increment;
    o.polarity = polarity;
    o.readbackFlag = readbackFlag;
    // The caller states the readback flag itself, so it is not derived from whether a readback
    // symbol is bound.
    o.readbackFromSymbol = false;
    o.keepEnabled = keepEnabled;
    o.configureWithoutSetting = true;
    // This is the address of a by-value parameter, valid only until this method returns.
    o.ionMode = &ionMode;
    m_Controls.slider(client, id, setting, readback, limits, o);
}

void CTuneForm::InitialiseSliderControl(int id, const char* setting, const char* readback,
                                        const char* limits, BOOL readbackFlag, BOOL keepEnabled,
                                        int decimalPlaces, float increment,
                                        PolarityRelation polarity, DWORD flags) {
    CInstMonClient* client = ionwright::TuneControls::appMonitorClient();
    if (!client)
        return;
    ionwright::TuneControls::SliderOptions o;
    o.decimalPlaces = decimalPlaces;
    o.increment = increment;
    o.polarity = polarity;
    o.flags = flags;
    o.readbackFlag = readbackFlag;
    o.readbackFromSymbol = false;
    o.keepEnabled = keepEnabled;
    // Lets the slider be configured even when its setting is missing. The int overload leaves this
    // off and reports the result instead.
    o.configureWithoutSetting = true;
    m_Controls.slider(client, id, setting, readback, limits, o);
}

int CTuneForm::InitialiseSliderControl(CInstMonClient* client, int id, const char* setting,
                                       const char* readback, const char* limits, int decimalPlaces,
                                       float increment, PolarityRelation polarity, DWORD flags,
                                       BOOL keepEnabled) {
    // readbackFlag and readbackFromSymbol keep their defaults, so here the readback flag follows
    // from the bound symbol.
    ionwright::TuneControls::SliderOptions o;
    o.decimalPlaces = decimalPlaces;
    o.increment = increment;
    o.polarity = polarity;
    o.flags = flags;
    o.keepEnabled = keepEnabled;
    return m_Controls.slider(client, id, setting, readback, limits, o);
}

int CTuneForm::InitialiseEditControl(CInstMonClient* client, int id, const char* setting,
                                     const char* readback, const char* limits, int decimalPlaces,
                                     PolarityRelation polarity, DWORD flags, BOOL keepEnabled) {
    return m_Controls.edit(client, id, setting, readback, limits, decimalPlaces, polarity, flags,
                           FALSE, true, keepEnabled);
}

int CTuneForm::InitialiseReadbackControl(CInstMonClient* client, int id, const char* symbol,
                                         int decimalPlaces, PolarityRelation polarity, DWORD flags,
                                         const char* tooltip) {
    return m_Controls.readback(client, id, symbol, decimalPlaces, polarity, flags, tooltip, -1);
}

int CTuneForm::InitialiseGasFlowControl(CInstMonClient* client, int id, const char* symbol) {
    return m_Controls.gasFlow(client, id, symbol, 0);
}

void CTuneForm::OnSliderMove(UINT id) {
    // The form writes the value itself, and counts the change whenever the slider exists.
    if (!m_Controls.sliderOf(int(id)))
        return;
    m_Controls.writeSlider(id);
    MarkModified();
}

void CTuneForm::OnEditMove(UINT id) {
    // The result is not looked at: the form counts as modified even when writeEdit made no write.
    // The two button handlers below work the same way.
    m_Controls.writeEdit(id);
    MarkModified();
}

void CTuneForm::OnCommandButtonClick(UINT id) {
    m_Controls.writeCommand(id);
    MarkModified();
}

void CTuneForm::OnCheckboxButtonClick(UINT id) {
    m_Controls.writeCheckBox(id);
    MarkModified();
}

void CTuneForm::AddControlProperties(int id, BOOL readback, BOOL keepEnabled) {
    m_Controls.addControlProperties(id, readback, keepEnabled);
}

void CTuneForm::EnableControls(int enable) {
    // Any nonzero value enables, so 2 has the same effect as 1.
    m_Controls.enableControls(enable != 0);
}

void CTuneForm::SetReadbackState(ReadbackState state) {
    m_Controls.setReadbackState(state);
}

void CTuneForm::SetSliderLimits(int id, double minimum, double maximum) {
    m_Controls.setSliderLimits(id, minimum, maximum);
}

void CTuneForm::SliderCtlSetLimits(CSliderCtl* slider, const char* limits) {
    ionwright::TuneControls::sliderSetLimits(slider, limits);
}

void CTuneForm::EditCtlSetLimits(CEditCtl* edit, const char* limits) {
    ionwright::TuneControls::editSetLimits(edit, limits);
}

int CTuneForm::GetMode(InstrumentIonMode mode, int positive) {
    // Forms share the page's table, so a mode and polarity give the same parameter mode in both; a
    // mode outside the table gives -1.
    return CTunePage::GetMode(mode, positive);
}
