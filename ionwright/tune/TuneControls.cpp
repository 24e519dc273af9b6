/*
 * Connects the sliders, edits, lamps and other controls of an owner window to instrument
 * properties named by symbols. A connecting method finds the control, resolves the symbol, makes a
 * binding on the given monitor client, adds it to the bindings list, which owns it, and calls its
 * Create. Sliders and edits are also recorded in controlProperties, so that their enabling and
 * readback state can be changed as a group. Writes go the other way: the write methods take the
 * property attached to a control and send through ctlClient.
 */
#include <ionwright/outside/controls/BitRegisterCtrl.h>
#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/outside/controls/GasFlow.h>
#include <ionwright/outside/controls/LampCtl.h>
#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/outside/layout/LineManager.h>
#include <ionwright/outside/property/InstCtlClient.h>
#include <ionwright/outside/property/MSApp.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/platform/windows/framework/Button.h>
#include <ionwright/tune/LampState.h>
#include <ionwright/tune/RIOUIEditCtl.h>
#include <ionwright/tune/RIOUIGasFlow.h>
#include <ionwright/tune/RIOUILampReadback.h>
#include <ionwright/tune/RIOUIReadback.h>
#include <ionwright/tune/RIOUISlider.h>
#include <ionwright/tune/RIOUIStatus.h>
#include <ionwright/tune/RIOUpdateCallback.h>
#include <ionwright/tune/TuneControls.h>

namespace ionwright {

namespace {

// Null and empty symbols give null without a lookup, so callers can pass either for a property
// they do not have.
RIOPropertyTag* resolve(const char* symbol) {
    return symbol && *symbol ? getPropertyHandleFromSymbol(symbol) : nullptr;
}

// Null means no owner, no such control or a control object of another class; callers treat these
// alike.
template <class T> T* controlOf(CWnd* owner, int id) {
    return owner ? dynamic_cast<T*>(owner->GetDlgItem(id)) : nullptr;
}

} // namespace

TuneControls::TuneControls(CWnd* ownerWindow)
    : owner(ownerWindow), lineManager(new CLineManager(ownerWindow, 10, 50)),
      bindings(new CList<CUpdate*, CUpdate*>) {}

TuneControls::~TuneControls() {
    // GetNext moves p on before the binding is deleted. Deleting a null entry, which callback can
    // add, does nothing.
    for (POSITION p = bindings->GetHeadPosition(); p;)
        delete bindings->GetNext(p);
    delete bindings;
    delete lineManager;
}

// Frees the same objects as the destructor but leaves an empty list and a new line manager, so
// controls can be connected again. Pointers to the old bindings or line manager are dead after
// this.
void TuneControls::releaseWindows() {
    for (POSITION p = bindings->GetHeadPosition(); p;)
        delete bindings->GetNext(p);
    bindings->RemoveAll();
    delete lineManager;
    lineManager = new CLineManager(owner, 10, 50);
}

CInstMonClient* TuneControls::appMonitorClient() {
    CMSApp* app = currentMSApp();
    return app ? app->GetInstMonClient() : nullptr;
}

void TuneControls::add(CUpdate* binding) {
    bindings->AddTail(binding);
}

CSliderCtl* TuneControls::sliderOf(int id) const {
    return controlOf<CSliderCtl>(owner, id);
}
CEditCtl* TuneControls::editOf(int id) const {
    return controlOf<CEditCtl>(owner, id);
}

void TuneControls::addControlProperties(int id, BOOL readback, BOOL keepEnabled) {
    controlProperties.Add({id, readback ? 1 : 0, keepEnabled ? 1 : 0});
}

// The result is 1 when the control exists and the setting resolves, with or without a client;
// without one no binding is made. With configureWithoutSetting, a slider whose setting is missing
// still gets its decimals, increment and limits, but the result is 0.
int TuneControls::slider(CInstMonClient* client, int id, const char* settingSymbol,
                         const char* readbackSymbol, const char* limits, const SliderOptions& o) {
    CSliderCtl* control = sliderOf(id);
    if (!control)
        return 0;
    RIOPropertyTag* setting = resolve(settingSymbol);
    if (!setting && !o.configureWithoutSetting)
        return 0;
    RIOPropertyTag* readback = resolve(readbackSymbol);
    // The readback flag either follows whether the readback symbol resolved or is taken as given;
    // setReadbackState acts only on entries that have it set.
    addControlProperties(id, o.readbackFromSymbol ? readback != nullptr : o.readbackFlag,
                         o.keepEnabled);
    if (o.vertical)
        control->SetVertical(true);
    CRIOUISlider* binding = nullptr;
    if (setting && client) {
        binding = o.ionMode ? new CRIOUIIonModeSlider(client, owner, readback, setting, *o.ionMode)
                            : new CRIOUISlider(client, owner, readback, setting);
        // Listed before Create, so the binding is freed with the others whatever Create does.
        add(binding);
        binding->Create(setting, control, o.polarity, o.flags);
    }
    control->SetDecimalPlaces(o.decimalPlaces);
    control->SetFineIncrement(o.increment);
    control->SetQuantisation(o.increment);
    if (limits)
        sliderSetLimits(control, limits);
    // writeSlider looks the id up here to choose the ion-mode write; without this entry the slider
    // would be written as an ordinary setting.
    if (o.ionMode)
        ionModeMap[UINT(id)] = *o.ionMode;
    return setting ? 1 : 0;
}

int TuneControls::edit(CInstMonClient* client, int id, const char* settingSymbol,
                       const char* readbackSymbol, const char* limits, int decimalPlaces,
                       PolarityRelation polarity, DWORD flags, BOOL readbackFlag,
                       bool readbackFromSymbol, BOOL keepEnabled) {
    CEditCtl* control = editOf(id);
    RIOPropertyTag* setting = resolve(settingSymbol);
    // All three are needed before anything is recorded, so a 0 leaves no entry and no binding
    // behind. Unlike in slider, a missing client is a failure.
    if (!control || !setting || !client)
        return 0;
    RIOPropertyTag* readback = resolve(readbackSymbol);
    addControlProperties(id, readbackFromSymbol ? readback != nullptr : readbackFlag, keepEnabled);
    auto* binding = new CRIOUIEditCtl(client, owner, readback, setting);
    add(binding);
    binding->Create(setting, control, polarity, flags);
    control->SetDecimalPlaces(decimalPlaces);
    if (limits)
        editSetLimits(control, limits);
    return 1;
}

int TuneControls::readback(CInstMonClient* client, int id, const char* symbol, int decimalPlaces,
                           PolarityRelation polarity, DWORD flags, const char* tooltip,
                           int format) {
    CEditCtl* control = editOf(id);
    RIOPropertyTag* handle = resolve(symbol);
    if (!control || !handle || !client)
        return 0;
    if (format == CEditCtl::READBACK_HEXADECIMAL || format == CEditCtl::READBACK_EXPONENTIAL)
        control->SetReadbackFormat(format);
    else
        control->SetDecimalPlaces(decimalPlaces);
    auto* binding = new CRIOUIReadback(client, owner, handle);
    add(binding);
    binding->Create(control, polarity, flags);
    control->SetDecimalPlaces(decimalPlaces);
    // The state is read after Create, so it reflects any change Create makes. A control not in the
    // display state gets no tooltip from here.
    if (tooltip && *tooltip && control->GetReadbackState() == READBACK_STATE_DISPLAY)
        control->SetToolTip(tooltip);
    return 1;
}

int TuneControls::pressureReadbackControl(CInstMonClient* client, int id, const char* symbol,
                                          int decimalPlaces, PolarityRelation polarity,
                                          int gaugeKind, const char* tooltip) {
    CEditCtl* control = editOf(id);
    RIOPropertyTag* handle = resolve(symbol);
    if (!control || !handle || !client)
        return 0;
    auto* binding = new CRIOUIPressureReadback(client, owner, handle);
    add(binding);
    control->SetDecimalPlaces(decimalPlaces);
    binding->Create(control, polarity, gaugeKind, 2);
    if (tooltip && *tooltip)
        control->SetToolTip(tooltip);
    return 1;
}

int TuneControls::gaugePressureReadback(CInstMonClient* client, int id, const char* readbackSymbol,
                                        const char* gauge, int decimalPlaces, int gaugeType) {
    CEditCtl* control = editOf(id);
    if (!control)
        return 0;
    // Set before the symbol is resolved, so a control with no gauge property still has the
    // exponential format and width although the result is 0.
    control->SetReadbackFormat(CEditCtl::READBACK_EXPONENTIAL);
    control->SetReadbackWidth(8);
    RIOPropertyTag* handle = resolve(readbackSymbol);
    if (!handle || !client)
        return 0;
    CRIOUIGaugeReadback* binding = nullptr;
    switch (gaugeType) {
    case PRESSURE_GAUGE_PIRANI:
        binding = new CRIOUIPiraniReadback(client, owner, handle);
        break;
    case PRESSURE_GAUGE_PIRANI_M:
        binding = new CRIOUIPiraniMReadback(client, owner, handle);
        break;
    case PRESSURE_GAUGE_PENNING:
        binding = new CRIOUIPenningReadback(client, owner, handle);
        break;
    // An unknown gauge type leaves before add, so no binding exists and the list is unchanged.
    default:
        return 0;
    }
    add(binding);
    control->SetDecimalPlaces(decimalPlaces);
    binding->Create(control, gauge ? gauge : "");
    return 1;
}

int TuneControls::status(CInstMonClient* client, int id, const char* symbol, int decimalPlaces) {
    CEditCtl* control = editOf(id);
    RIOPropertyTag* handle = resolve(symbol);
    if (!control || !handle || !client)
        return 0;
    auto* binding = new CRIOUIStatus(client, owner, handle);
    add(binding);
    binding->Create(control);
    control->SetDecimalPlaces(decimalPlaces);
    return 1;
}

int TuneControls::gasFlow(CInstMonClient* client, int id, const char* symbol, int decimalPlaces) {
    CWnd* control = owner ? owner->GetDlgItem(id) : nullptr;
    RIOPropertyTag* handle = resolve(symbol);
    if (!control || !handle || !client)
        return 0;
    // Clamped before the cast: -1 would otherwise become 4294967295 as a 32-bit unsigned.
    auto* binding = new CRIOUIGasFlow(client, owner, handle, unsigned(std::max(0, decimalPlaces)));
    add(binding);
    // Create's result is passed on, but the binding stays in the list even when that is 0.
    return binding->Create(control);
}

int TuneControls::lamp(CInstMonClient* client, int id, const char* symbol,
                       const CLampStateControl* states) {
    CLampCtl* control = controlOf<CLampCtl>(owner, id);
    RIOPropertyTag* handle = resolve(symbol);
    if (!control || !handle || !client)
        return 0;
    // Whether states is given picks the binding class: CRIOUILampReadback is created with the
    // states, CRIOUILampStatus without any.
    if (states) {
        auto* binding = new CRIOUILampReadback(client, owner, handle);
        add(binding);
        return binding->Create(control, *states);
    }
    auto* binding = new CRIOUILampStatus(client, owner, handle);
    add(binding);
    return binding->Create(control);
}

int TuneControls::bitRegister(CInstMonClient* client, int id, const char* statusSymbol) {
    CBitRegisterCtrl* control = controlOf<CBitRegisterCtrl>(owner, id);
    RIOPropertyTag* handle = resolve(statusSymbol);
    if (!control || !handle || !client)
        return 0;
    auto* binding = new CRIOUIBitRegisterStatus(client, owner, handle);
    add(binding);
    return binding->Create(control);
}

void TuneControls::callback(CInstMonClient* client, const char* symbol,
                            const boost::function<void()>& fn) {
    // The list takes what the creation rule gives, none included, as the pages always have.
    CUpdate* binding =
        client ? RIOUpdateCallback::CreateCallback(symbol, fn, client, owner) : nullptr;
    add(binding);
}

// Reaches controls with an entry in controlProperties, which slider and edit add but the readback,
// status, lamp and gas-flow methods do not. Entries marked to keep enabled are untouched in both
// directions.
void TuneControls::enableControls(BOOL enable) {
    for (const sControlPropertiesStruct& p : controlProperties)
        if (!p.m_bKeepEnabled)
            if (CWnd* control = owner->GetDlgItem(p.m_nControlId))
                control->EnableWindow(enable);
}

void TuneControls::setReadbackState(ReadbackState state) {
    for (const sControlPropertiesStruct& p : controlProperties) {
        if (!p.m_bReadback)
            continue;
        // An entry stores the id but not the class, so slider is tried first, then edit.
        if (CSliderCtl* s = sliderOf(p.m_nControlId))
            s->SetReadbackState(state);
        else if (CEditCtl* e = editOf(p.m_nControlId))
            e->SetEditReadbackState(state);
    }
}

// An id without an entry in controlProperties is ignored, even if the owner has such a slider. The
// new range replaces one that slider took from its limits symbol.
void TuneControls::setSliderLimits(int id, double minimum, double maximum) {
    for (const sControlPropertiesStruct& p : controlProperties)
        if (p.m_nControlId == id)
            if (CSliderCtl* s = sliderOf(id))
                s->SetRange(minimum, maximum);
}

void TuneControls::updateWithLastTransferValues() {
    // callback can leave nulls in the list, hence the test.
    for (POSITION p = bindings->GetHeadPosition(); p;)
        if (CUpdate* binding = bindings->GetNext(p))
            binding->UpdateSettingValue();
}

// The symbol names a property whose limits become the slider's range; if it does not resolve, the
// current range stays.
void TuneControls::sliderSetLimits(CSliderCtl* slider, const char* limits) {
    RIOPropertyTag* handle = resolve(limits);
    if (!slider || !handle)
        return;
    double minimum = 0.0, maximum = 0.0;
    rioPropertyGetLimits(handle, &minimum, &maximum);
    slider->SetRange(minimum, maximum);
}

void TuneControls::editSetLimits(CEditCtl* edit, const char* limits) {
    RIOPropertyTag* handle = resolve(limits);
    if (!edit || !handle)
        return;
    double minimum = 0.0, maximum = 0.0;
    rioPropertyGetLimits(handle, &minimum, &maximum);
    edit->SetLimits(minimum, maximum);
}

// Each id is handled by itself, so an absent label does not stop the slider. owner must not be
// null, as it is not tested here.
void TuneControls::enableSliderAndOrLabel(int sliderId, int labelId, BOOL enable) {
    if (CWnd* slider = owner->GetDlgItem(sliderId))
        slider->EnableWindow(enable);
    if (CWnd* label = owner->GetDlgItem(labelId))
        label->EnableWindow(enable);
}

// Sends the slider's present value with the setting handle and polarity attached to the control.
// False covers a missing control, client or attached data as well as a write that returned 0; the
// caller cannot tell them apart.
bool TuneControls::writeSlider(UINT id) {
    CSliderCtl* control = sliderOf(int(id));
    const RIOUISettingData* data = control ? settingDataOf(control) : nullptr;
    if (!ctlClient || !data)
        return false;
    auto mode = ionModeMap.find(id);
    if (mode != ionModeMap.end())
        return ctlClient->RioIonModeSpecificSettingWriteRemote(
                   mode->second, data->m_hSetting, control->GetValue(), data->m_Polarity) != 0;
    return ctlClient->RioSettingPolarityWriteRemote(data->m_hSetting, control->GetValue(),
                                                    data->m_Polarity) != 0;
}

bool TuneControls::writeEdit(UINT id) {
    CEditCtl* control = editOf(int(id));
    const RIOUISettingData* data = control ? settingDataOf(control) : nullptr;
    if (!ctlClient || !data)
        return false;
    return ctlClient->RioSettingPolarityWriteRemote(data->m_hSetting, control->GetValue(),
                                                    data->m_Polarity) != 0;
}

bool TuneControls::writeCommand(UINT id) {
    CWnd* button = owner->GetDlgItem(int(id));
    if (!ctlClient || !button)
        return false;
    // The button's user data must hold an RIOPropertyTag pointer or 0. The cast cannot check this,
    // so the slot must not be used for anything else.
    auto* command =
        reinterpret_cast<RIOPropertyTag*>(::GetWindowLongPtr(button->GetSafeHwnd(), GWLP_USERDATA));
    return command && ctlClient->RioCommandPropertyWriteRemote(command) != 0;
}

bool TuneControls::writeCheckBox(UINT id) {
    CWnd* button = owner->GetDlgItem(int(id));
    const RIOUICheckBoxData* data = button ? checkBoxDataOf(button) : nullptr;
    if (!ctlClient || !data)
        return false;
    // Only BST_CHECKED counts as checked; an indeterminate box sends the unchecked command.
    const bool checked = button->SendMessage(BM_GETCHECK) == BST_CHECKED;
    RIOPropertyTag* command = checked ? data->m_hCheckedCommand : data->m_hUncheckedCommand;
    // A box may have a command for one state only; the other state then sends nothing and returns
    // false.
    return command && ctlClient->RioCommandPropertyWriteRemote(command) != 0;
}

} // namespace ionwright
