/*
 * Runs a property page whose controls show and change instrument values, with most of the work
 * passed to the TuneControls object it holds. OnInitDialog calls Initialise to make the bindings;
 * after that the user's changes arrive by id range, are written, and set a static modified flag.
 * Bit registers need an order of calls: SetupBitRegister records which control shows a status
 * symbol, and ReadXMLBoardStatuses then looks symbols up in that record to set lamp colours and
 * tooltips. Static lookups turn an ion mode and polarity into a parameter mode, and a model code
 * into a name.
 */
#include <ionwright/instrument/ParameterModes.h>
#include <ionwright/outside/controls/BitRegisterCtrl.h>
#include <ionwright/outside/controls/Notifications.h>
#include <ionwright/tune/BoardStatus.h>
#include <ionwright/tune/TunePage.h>
#include <ionwright/tune/TuneResourceIds.h>

IMPLEMENT_DYNAMIC(CTunePage, CPropertyPage)

int CTunePage::m_bModified = 0;

// Sliders and edits share one notification code and are told apart only by their id ranges, so a
// new control must take its id from the range of its kind.
BEGIN_MESSAGE_MAP(CTunePage, CPropertyPage)
ON_CONTROL_RANGE(BN_CLICKED, IDC_COMMAND_BUTTON_FIRST, IDC_COMMAND_BUTTON_LAST,
                 &CTunePage::OnCommandButtonClick)
ON_CONTROL_RANGE(BN_CLICKED, IDC_CHECKBOX_FIRST, IDC_CHECKBOX_LAST,
                 &CTunePage::OnCheckboxButtonClick)
ON_CONTROL_RANGE(SLN_VALUECHANGED, IDC_SLIDER_FIRST, IDC_SLIDER_LAST, &CTunePage::OnSliderMove)
ON_CONTROL_RANGE(SLN_VALUECHANGED, IDC_EDIT_FIRST, IDC_EDIT_LAST, &CTunePage::OnEditMove)
END_MESSAGE_MAP()

namespace {

// Model codes of the instrument's firmware; 0 is a board that was never programmed.
constexpr const char* kModelNames[] = {
    "Unprogrammed", "Tavrin7",    "Orbel-2",   "Kestane Q",
    "Kestane QX",   "Marlow TOF", "Marlow HR", "Vantis LD",
};

} // namespace

// A page starts with its controls counted as active and with 0, meaning no register, as the
// current bit register.
CTunePage::CTunePage(UINT nIDTemplate, UINT nIDCaption)
    : CPropertyPage(nIDTemplate, nIDCaption), m_Controls(this), m_nCurrentBitRegister(0),
      m_bControlsActive(1) {}

CTunePage::~CTunePage() = default;

BOOL CTunePage::OnInitDialog() {
    // The base call runs the data exchange, which attaches any controls mapped there to their C++
    // classes. Initialise comes after it so that lookups which cast to those classes can succeed.
    CPropertyPage::OnInitDialog();
    Initialise();
    // TRUE leaves it to the system to set the focus to the first control.
    return TRUE;
}

void CTunePage::AddBinding(CUpdate* binding) {
    // Puts a binding made by the caller in the same list as those made by the Initialise...
    // methods.
    m_Controls.bindings->AddTail(binding);
}

void CTunePage::MarkModified() {
    // The flag is shared by all pages and is separate from the one in CTuneForm. The switch is per
    // page, so one page can write values without marking anything modified.
    if (m_Controls.modificationSwitch)
        m_bModified = 1;
}

void CTunePage::UpdateWithLastTransferValues() {
    m_Controls.updateWithLastTransferValues();
}

void CTunePage::EnableControls(int enable) {
    m_Controls.enableControls(enable != 0);
    m_bControlsActive = enable == 1;
}

void CTunePage::InitialiseSliderControl(int id, const char* setting, const char* readback,
                                        const char* limits, BOOL readbackFlag, BOOL keepEnabled,
                                        int decimalPlaces, float increment,
                                        PolarityRelation polarity, InstrumentIonMode ionMode) {
    CInstMonClient* client = ionwright::TuneControls::appMonitorClient();
    // Without the host application's client the slider is left unbound, and the void return gives
    // the caller no sign of it.
    if (!client)
        return;
    ionwright::TuneControls::SliderOptions o;
    o.decimalPlaces = decimalPlaces;
    o.increment = increment;
    o.polarity = polarity;
    o.flags = 2;
    o.readbackFlag = readbackFlag;
    // The flag given by the caller is used as it is, not worked out from the readback symbol.
    o.readbackFromSymbol = false;
    o.keepEnabled = keepEnabled;
    // A missing setting does not stop the slider from being configured, which is why this overload
    // has no result to report.
    o.configureWithoutSetting = true;
    // Points at this method's own parameter, so the pointer must not be used after the call
    // returns.
    o.ionMode = &ionMode;
    m_Controls.slider(client, id, setting, readback, limits, o);
}

void CTunePage::InitialiseSliderControl(int id, const char* setting, const char* readback,
                                        const char* limits, BOOL readbackFlag, BOOL keepEnabled,
                                        int decimalPlaces, float increment,
                                        PolarityRelation polarity, DWORD flags) {
    CInstMonClient* client = ionwright::TuneControls::appMonitorClient();
    if (!client)
        return;
    // ionMode stays null here, so the slider is not tied to an ion mode.
    ionwright::TuneControls::SliderOptions o;
    o.decimalPlaces = decimalPlaces;
    o.increment = increment;
    o.polarity = polarity;
    o.flags = flags;
    o.readbackFlag = readbackFlag;
    o.readbackFromSymbol = false;
    o.keepEnabled = keepEnabled;
    o.configureWithoutSetting = true;
    m_Controls.slider(client, id, setting, readback, limits, o);
}

int CTunePage::InitialiseSliderControl(CInstMonClient* client, int id, const char* setting,
                                       const char* readback, const char* limits, int decimalPlaces,
                                       float increment, PolarityRelation polarity, DWORD flags,
                                       BOOL keepEnabled) {
    // The options left at their defaults matter: the readback flag comes from the bound symbol,
    // and a missing setting makes the call return 0.
    ionwright::TuneControls::SliderOptions o;
    o.decimalPlaces = decimalPlaces;
    o.increment = increment;
    o.polarity = polarity;
    o.flags = flags;
    o.keepEnabled = keepEnabled;
    return m_Controls.slider(client, id, setting, readback, limits, o);
}

void CTunePage::InitialiseVerticalSliderControl(int id, const char* setting, const char* readback,
                                                const char* limits, BOOL readbackFlag,
                                                BOOL keepEnabled, int decimalPlaces,
                                                float increment, PolarityRelation polarity,
                                                DWORD flags) {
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
    o.configureWithoutSetting = true;
    // The one option that differs from the horizontal overload with flags; the rest must be kept
    // in step with it.
    o.vertical = true;
    m_Controls.slider(client, id, setting, readback, limits, o);
}

int CTunePage::InitialiseEditControl(CInstMonClient* client, int id, const char* setting,
                                     const char* readback, const char* limits, int decimalPlaces,
                                     PolarityRelation polarity, DWORD flags, BOOL keepEnabled) {
    // FALSE and true together mean that the readback flag is derived from the bound symbol, not
    // given by the caller.
    return m_Controls.edit(client, id, setting, readback, limits, decimalPlaces, polarity, flags,
                           FALSE, true, keepEnabled);
}

void CTunePage::InitialiseEditControl(int id, const char* setting, const char* readback,
                                      const char* limits, BOOL readbackFlag, BOOL keepEnabled,
                                      int decimalPlaces, PolarityRelation polarity) {
    // Here the caller gives the readback flag, so the derived one is switched off; flags are fixed
    // at 2.
    if (CInstMonClient* client = ionwright::TuneControls::appMonitorClient())
        m_Controls.edit(client, id, setting, readback, limits, decimalPlaces, polarity, 2,
                        readbackFlag, false, keepEnabled);
}

void CTunePage::InitialiseEditControl(int id, const char* setting, const char* readback,
                                      BOOL keepEnabled, int decimalPlaces,
                                      PolarityRelation polarity) {
    // For an edit without a limits symbol: limits are passed as null, and the readback flag is
    // derived as in the overload that takes a client.
    if (CInstMonClient* client = ionwright::TuneControls::appMonitorClient())
        m_Controls.edit(client, id, setting, readback, nullptr, decimalPlaces, polarity, 2, FALSE,
                        true, keepEnabled);
}

int CTunePage::InitialiseReadbackControl(CInstMonClient* client, int id, const char* symbol,
                                         int decimalPlaces, PolarityRelation polarity, DWORD flags,
                                         const char* tooltip) {
    // The format is fixed at -1 here; the overload below lets the caller choose it, but fixes
    // flags at 2 instead.
    return m_Controls.readback(client, id, symbol, decimalPlaces, polarity, flags, tooltip, -1);
}

void CTunePage::InitialiseReadbackControl(int id, const char* symbol, int decimalPlaces,
                                          PolarityRelation polarity, const char* tooltip,
                                          int format) {
    if (CInstMonClient* client = ionwright::TuneControls::appMonitorClient())
        m_Controls.readback(client, id, symbol, decimalPlaces, polarity, 2, tooltip, format);
}

void CTunePage::InitialisePressureReadbackControl(int id, const char* symbol, int decimalPlaces,
                                                  PolarityRelation polarity, int gaugeKind,
                                                  const char* tooltip) {
    if (CInstMonClient* client = ionwright::TuneControls::appMonitorClient())
        m_Controls.pressureReadbackControl(client, id, symbol, decimalPlaces, polarity, gaugeKind,
                                           tooltip);
}

// Unlike InitialisePressureReadbackControl, this takes a gauge symbol beside the readback symbol
// and needs a client from the caller. The result is dropped, so a failed set-up goes unreported.
void CTunePage::InitialisePressureReadback(CInstMonClient* client, int id, const char* readback,
                                           const char* gauge, int decimalPlaces,
                                           PressureGaugeTypes gaugeType) {
    m_Controls.gaugePressureReadback(client, id, readback, gauge, decimalPlaces, gaugeType);
}

void CTunePage::InitialiseStatusControl(int id, const char* symbol, int decimalPlaces) {
    if (CInstMonClient* client = ionwright::TuneControls::appMonitorClient())
        m_Controls.status(client, id, symbol, decimalPlaces);
}

void CTunePage::InitialiseGasFlowControl(int id, const char* symbol) {
    // Fixes the decimal places at 0; use the overload with a client to choose them or to get the
    // result.
    if (CInstMonClient* client = ionwright::TuneControls::appMonitorClient())
        m_Controls.gasFlow(client, id, symbol, 0);
}

int CTunePage::InitialiseGasFlowControl(CInstMonClient* client, int id, const char* symbol,
                                        int decimalPlaces) {
    return m_Controls.gasFlow(client, id, symbol, decimalPlaces);
}

void CTunePage::InitialiseLampControl(int id, const char* symbol, const CLampStateControl& states) {
    if (CInstMonClient* client = ionwright::TuneControls::appMonitorClient())
        m_Controls.lamp(client, id, symbol, &states);
}

void CTunePage::InitialiseLampControl(int id, const char* symbol) {
    // Null stands for no state table; the overload above passes the address of the caller's table.
    if (CInstMonClient* client = ionwright::TuneControls::appMonitorClient())
        m_Controls.lamp(client, id, symbol, nullptr);
}

void CTunePage::InitialiseBitRegisterControl(int id, const char* statusSymbol) {
    if (CInstMonClient* client = ionwright::TuneControls::appMonitorClient())
        m_Controls.bitRegister(client, id, statusSymbol);
}

// Records the control for a status symbol, then binds it. Calling it again with the same symbol
// replaces the recorded id, so later lookups find only the newest control.
void CTunePage::SetupBitRegister(int id, const char* statusSymbol, bool showBorder) {
    m_BitRegisterMap[CString(statusSymbol ? statusSymbol : "")] = UINT(id);
    // The cast gives null when the id has no control or one of another class. Only the border is
    // skipped then; the id stays recorded.
    if (auto* reg = dynamic_cast<CBitRegisterCtrl*>(GetDlgItem(id)))
        reg->ShowBorder(showBorder);
    // Only a symbol with text can be bound to an instrument value.
    if (statusSymbol && *statusSymbol)
        InitialiseBitRegisterControl(id, statusSymbol);
}

UINT CTunePage::GetBitRegisterId(const char* statusSymbol) const {
    // Uses find, as operator[] would add an entry for each unknown symbol and cannot be called in
    // a const method. An unknown symbol gives 0, so 0 must not be used as a register's id.
    auto it = m_BitRegisterMap.find(CString(statusSymbol ? statusSymbol : ""));
    return it == m_BitRegisterMap.end() ? 0 : it->second;
}

void CTunePage::InitialiseRIOUpdateCallback(int, const char* symbol,
                                            const boost::function<void()>& callback) {
    m_Controls.callback(ionwright::TuneControls::appMonitorClient(), symbol, callback);
}

void CTunePage::EnableSliderAndOrLabel(int sliderId, int labelId, BOOL enable) {
    m_Controls.enableSliderAndOrLabel(sliderId, labelId, enable);
}

void CTunePage::SetSliderLimits(int id, double minimum, double maximum) {
    m_Controls.setSliderLimits(id, minimum, maximum);
}

void CTunePage::SliderCtlSetLimits(CSliderCtl* slider, const char* limits) {
    ionwright::TuneControls::sliderSetLimits(slider, limits);
}

void CTunePage::EditCtlSetLimits(CEditCtl* edit, const char* limits) {
    ionwright::TuneControls::editSetLimits(edit, limits);
}

void CTunePage::SetReadbackState(ReadbackState state) {
    m_Controls.setReadbackState(state);
}

void CTunePage::AddControlProperties(int id, BOOL readback, BOOL keepEnabled) {
    m_Controls.addControlProperties(id, readback, keepEnabled);
}

void CTunePage::OnSliderMove(UINT id) {
    SendSliderValToTarget(id);
    MarkModified();
}

// Writes the value without marking the page modified; OnSliderMove adds the mark. The write's
// result is dropped, so a move is counted even when nothing was written.
void CTunePage::SendSliderValToTarget(UINT id) {
    m_Controls.writeSlider(id);
}

void CTunePage::OnEditMove(UINT id) {
    m_Controls.writeEdit(id);
    MarkModified();
}

void CTunePage::OnCommandButtonClick(UINT id) {
    m_Controls.writeCommand(id);
    MarkModified();
}

void CTunePage::OnCheckboxButtonClick(UINT id) {
    m_Controls.writeCheckBox(id);
    MarkModified();
}

// Any nonzero positive selects the positive mode: ION_MODE_ES with 1 gives PARAM_MODE_ES_POSITIVE,
// and with 0 PARAM_MODE_ES_NEGATIVE. A new ion mode needs its own case here, or pages and forms
// both get -1 for it.
int CTunePage::GetMode(InstrumentIonMode mode, int positive) {
    const bool pos = positive != 0;
    switch (mode) {
    case ION_MODE_ES:
        return pos ? PARAM_MODE_ES_POSITIVE : PARAM_MODE_ES_NEGATIVE;
    case ION_MODE_API:
        return pos ? PARAM_MODE_APCI_POSITIVE : PARAM_MODE_APCI_NEGATIVE;
    case ION_MODE_LDI:
        return pos ? PARAM_MODE_LDI_POSITIVE : PARAM_MODE_LDI_NEGATIVE;
    case ION_MODE_EI:
        return pos ? PARAM_MODE_EI_POSITIVE : PARAM_MODE_EI_NEGATIVE;
    case ION_MODE_FI:
        return pos ? PARAM_MODE_FI_POSITIVE : PARAM_MODE_FI_NEGATIVE;
    case ION_MODE_CI:
        return pos ? PARAM_MODE_CI_POSITIVE : PARAM_MODE_CI_NEGATIVE;
    // The one mode with a single parameter mode, so polarity is ignored.
    case ION_MODE_ICP:
        return PARAM_MODE_ICP;
    case ION_MODE_FD:
        return pos ? PARAM_MODE_FD_POSITIVE : PARAM_MODE_FD_NEGATIVE;
    case ION_MODE_APPI:
        return pos ? PARAM_MODE_APPI_POSITIVE : PARAM_MODE_APPI_NEGATIVE;
    case ION_MODE_ASAP:
        return pos ? PARAM_MODE_ASAP_POSITIVE : PARAM_MODE_ASAP_NEGATIVE;
    default:
        // Callers must test for -1 before using the result as a parameter mode.
        return -1;
    }
}

CString CTunePage::GetInstrumentName(int modelCode) {
    // The eight names cover codes 0 to 7: 0 gives "Unprogrammed", while -1 and 8 give "Unknown".
    // The bound follows the table's size, so a name added at the end needs no change here, but the
    // order must match the codes.
    if (modelCode < 0 || modelCode >= int(std::size(kModelNames)))
        return "Unknown";
    return kModelNames[modelCode];
}

COLORREF CTunePage::GetStateColour(const CString& name) {
    return ionwright::boardStateColour(name);
}

// Sets up the page's lamps from a board status file through two callbacks: one turns a status
// symbol into a control id, the other applies one lamp setting to that control. Registers must
// have been recorded by SetupBitRegister first, or their symbols give 0.
void CTunePage::ReadXMLBoardStatuses(const char* fileName) {
    // The platform's component library needs no set-up here: the reader is linked in.
    ionwright::BoardStatusTargets targets;
    targets.registerFor = [this](const CString& symbol) {
        // The id is also kept in the member, so after the read it holds the result of the last
        // lookup, which is 0 if that symbol was unknown.
        m_nCurrentBitRegister = GetBitRegisterId(symbol);
        return m_nCurrentBitRegister;
    };
    targets.apply = [this](UINT id, const ionwright::BitLampSetting& lamp) {
        auto* reg = dynamic_cast<CBitRegisterCtrl*>(GetDlgItem(int(id)));
        // A setting whose id has no bit register on this page is passed over, and the others still
        // apply.
        if (!reg)
            return;
        // Each call covers one state of one bit, so a lamp with two states takes two calls, each
        // with its own colour and tooltip.
        reg->SetStateColour(lamp.bit, lamp.state, lamp.colour);
        reg->SetTooltipText(lamp.bit, lamp.state, lamp.tooltip);
        // Shown only once a setting has reached it, so a register hidden in the dialog template
        // stays hidden if the file gives it none.
        reg->ShowWindow(SW_SHOW);
    };
    ionwright::readBoardStatuses(fileName ? fileName : "", targets);
}
