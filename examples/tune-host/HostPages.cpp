/*
 * Fills four tabs with controls tied by symbol to properties of the instrument. Each page's
 * Initialise fetches the monitor and control clients from the current app, hands the control
 * client to the page, and then pairs dialog item ids with settings, readbacks, statuses and
 * commands through the inherited helpers. Lamps driven by a status number get their colours before
 * they are bound. Status texts are written once during set-up and again from an update callback,
 * both through the same function.
 */
#include "HostPages.h"

#include "resource.h"

#include <ionwright/outside/controls/LampCtl.h>
#include <ionwright/outside/property/MSApp.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/platform/windows/framework/Button.h>
#include <ionwright/tune/LampState.h>
#include <ionwright/tune/RIOUICheckBox.h>

// The view adds its tabs by runtime class, so the framework creates the pages itself. That needs a
// default constructor in each, and each passes its own dialog template id to the base.
IMPLEMENT_DYNCREATE(CSourcePage, CTunePage)
IMPLEMENT_DYNCREATE(CGasPage, CTunePage)
IMPLEMENT_DYNCREATE(CDetectorPage, CTunePage)
IMPLEMENT_DYNCREATE(CVacuumPage, CTunePage)

std::string CDetectorPage::s_boardStatusFile;

namespace {

// Gives null when no app is current. It is asked afresh in each Initialise, so nothing here holds
// on to the client.
CInstMonClient* monitor() {
    CMSApp* app = ionwright::currentMSApp();
    return app ? app->GetInstMonClient() : nullptr;
}

CInstCtlClient* control() {
    CMSApp* app = ionwright::currentMSApp();
    return app ? app->GetInstCtlClient() : nullptr;
}

// A command button carries its command as its user data.
void attachCommand(CWnd* page, int id, const char* command) {
    // An id that is not on the page is skipped. The tag pointer is stored as an integer in the
    // window's user data, so the slot is taken: writing anything else there would lose the
    // command.
    if (CWnd* button = page->GetDlgItem(id))
        ::SetWindowLongPtr(button->GetSafeHwnd(), GWLP_USERDATA,
                           LONG_PTR(getPropertyHandleFromSymbol(command)));
}

void colourLamp(CWnd* page, int id, std::initializer_list<COLORREF> colours) {
    // The cast gives null both for a missing item and for one of another class, and either way the
    // page is left as it is.
    auto* lamp = dynamic_cast<CLampCtl*>(page->GetDlgItem(id));
    if (!lamp)
        return;
    // The count comes first so that the states exist when they are coloured. A colour's place in
    // the list is its state number: {kAmber, kGreen} makes state 0 amber and state 1 green.
    lamp->SetNumberOfStates(int(colours.size()));
    int state = 0;
    for (COLORREF c : colours)
        lamp->SetStateColour(state++, c);
}

// A status shown as the text of its message (up to the first comma) in a static item; a
// gauge's status without a message is its category.
void showStatusText(CWnd* page, int id, const char* symbol, bool gauge = false) {
    // The tag is looked up on every call. An unknown symbol leaves the text empty, which clears
    // the item.
    RIOPropertyTag* status = getPropertyHandleFromSymbol(symbol);
    CString text;
    if (const char* message = status ? rioStatusPropertyGetMessage(status) : nullptr) {
        text = message;
        // "Ready, door closed" becomes "Ready", and a message without a comma is shown whole.
        if (int comma = text.Find(','); comma >= 0)
            text = text.Left(comma);
    } else if (status) {
        // A plain status of 4 reads "Status 4". For a gauge, 0 to 2 read "Reading", 3 reads "Off",
        // and everything else, negative values included, reads "Fault".
        const int value = int(rioPropertyGetLastTransferVal(status));
        if (!gauge)
            text.Format("Status %d", value);
        else
            text = value >= 0 && value <= 2 ? "Reading" : value == 3 ? "Off" : "Fault";
    }
    page->SetDlgItemText(id, text);
}

constexpr COLORREF kGreen = RGB(40, 200, 90);
constexpr COLORREF kAmber = RGB(255, 176, 32);
constexpr COLORREF kRed = RGB(220, 40, 40);
constexpr COLORREF kGrey = RGB(150, 150, 150);

} // namespace

CSourcePage::CSourcePage() : CTunePage(IDD_PAGE_SOURCE) {}

void CSourcePage::Initialise() {
    CInstMonClient* mon = monitor();
    SetInstCtlClient(control());
    InitialiseSliderControl(mon, IDC_CAPILLARY_SLIDER, "CAPILLARY_VOLTAGE_SETTING",
                            "CAPILLARY_VOLTAGE_READBACK", nullptr, 2, 0.05f, POLARITY_RELATION_0, 0,
                            FALSE);
    InitialiseSliderControl(mon, IDC_SAMPLE_CONE_SLIDER, "SAMPLE_CONE_SETTING",
                            "SAMPLE_CONE_READBACK", nullptr, 0, 1.0f, POLARITY_RELATION_0, 0,
                            FALSE);
    // One slider per ion mode: this one writes the electrospray value, its magnitude signed by
    // the instrument's polarity.
    InitialiseSliderControl(IDC_EXTRACTION_CONE_SLIDER, "EXTRACTION_CONE_SETTING",
                            "EXTRACTION_CONE_READBACK", nullptr, TRUE, FALSE, 1, 0.1f,
                            POLARITY_RELATION_1, ION_MODE_ES);
    // The temperatures' readbacks lag far behind; they get boxes of their own.
    InitialiseEditControl(mon, IDC_SOURCE_TEMP_EDIT, "SOURCE_TEMPERATURE_SETTING", nullptr, nullptr,
                          0, POLARITY_RELATION_0, 0, FALSE);
    InitialiseEditControl(mon, IDC_DESOLVATION_TEMP_EDIT, "DESOLVATION_TEMPERATURE_SETTING",
                          nullptr, nullptr, 0, POLARITY_RELATION_0, 0, FALSE);
    // The same readback also feeds the slider above, so one property here serves two bindings, and
    // a renamed symbol must change in both places.
    InitialiseReadbackControl(mon, IDC_CAPILLARY_READBACK, "CAPILLARY_VOLTAGE_READBACK", 2,
                              POLARITY_RELATION_0, 0, "Capillary readback (kV)");
    InitialiseReadbackControl(mon, IDC_SAMPLE_CONE_READBACK, "SAMPLE_CONE_READBACK", 1,
                              POLARITY_RELATION_0, 0, "Sample cone readback (V)");
    InitialiseReadbackControl(mon, IDC_EXTRACTION_CONE_READBACK, "EXTRACTION_CONE_READBACK", 2,
                              POLARITY_RELATION_0, 0, "Extraction cone readback (V)");
    InitialiseReadbackControl(mon, IDC_SOURCE_TEMP_READBACK, "SOURCE_TEMPERATURE_READBACK", 1,
                              POLARITY_RELATION_0, 0, nullptr);
    InitialiseReadbackControl(mon, IDC_DESOLVATION_TEMP_READBACK,
                              "DESOLVATION_TEMPERATURE_READBACK", 1, POLARITY_RELATION_0, 0,
                              nullptr);
    attachCommand(this, IDC_OPERATE_BUTTON, "OPERATE_COMMAND");
    attachCommand(this, IDC_STANDBY_BUTTON, "STANDBY_COMMAND");
    // State 0 is amber and state 1 green. The colours are set before the binding, so they are in
    // place when it first shows a state.
    colourLamp(this, IDC_OPERATE_LAMP, {kAmber, kGreen});
    InitialiseLampControl(IDC_OPERATE_LAMP, "OPERATE_STATUS");
    colourLamp(this, IDC_SOURCE_LAMP, {kGreen, kAmber, kRed});
    InitialiseLampControl(IDC_SOURCE_LAMP, "SOURCE_STATUS");
    // The callback keeps a pointer to the page, so it must not outlive it. The direct call after
    // it fills in the text without waiting for a first update.
    InitialiseRIOUpdateCallback(IDC_SOURCE_STATUS, "SOURCE_STATUS", [this] {
        showStatusText(this, IDC_SOURCE_STATUS, "SOURCE_STATUS");
    });
    showStatusText(this, IDC_SOURCE_STATUS, "SOURCE_STATUS");
}

CGasPage::CGasPage() : CTunePage(IDD_PAGE_GAS) {}

void CGasPage::Initialise() {
    CInstMonClient* mon = monitor();
    SetInstCtlClient(control());
    InitialiseSliderControl(mon, IDC_CONE_GAS_SLIDER, "CONE_GAS_SETTING", "CONE_GAS_READBACK",
                            nullptr, 0, 5.0f, POLARITY_RELATION_0, 0, FALSE);
    InitialiseSliderControl(mon, IDC_DESOLVATION_GAS_SLIDER, "DESOLVATION_GAS_SETTING",
                            "DESOLVATION_GAS_READBACK", nullptr, 0, 10.0f, POLARITY_RELATION_0, 0,
                            FALSE);
    // Unlike the temperature boxes on the source page, this one is given its readback directly.
    // The flow displays below show the same three readbacks again.
    InitialiseEditControl(mon, IDC_COLLISION_GAS_EDIT, "COLLISION_GAS_SETTING",
                          "COLLISION_GAS_READBACK", nullptr, 2, POLARITY_RELATION_0, 0, FALSE);
    InitialiseGasFlowControl(mon, IDC_CONE_GAS_FLOW, "CONE_GAS_READBACK", 0);
    InitialiseGasFlowControl(mon, IDC_DESOLVATION_GAS_FLOW, "DESOLVATION_GAS_READBACK", 0);
    InitialiseGasFlowControl(mon, IDC_COLLISION_GAS_FLOW, "COLLISION_GAS_READBACK", 2);
}

CDetectorPage::CDetectorPage() : CTunePage(IDD_PAGE_DETECTOR) {}

void CDetectorPage::Initialise() {
    CInstMonClient* mon = monitor();
    SetInstCtlClient(control());
    InitialiseSliderControl(mon, IDC_MCP_SLIDER, "MCP_VOLTAGE_SETTING", "MCP_VOLTAGE_READBACK",
                            nullptr, 0, 10.0f, POLARITY_RELATION_0, 0, FALSE);
    InitialiseReadbackControl(mon, IDC_MCP_READBACK, "MCP_VOLTAGE_READBACK", 0, POLARITY_RELATION_0,
                              0, "MCP detector readback (V)");
    InitialiseEditControl(mon, IDC_THRESHOLD_EDIT, "DETECTOR_THRESHOLD_SETTING", nullptr, nullptr,
                          0, POLARITY_RELATION_0, 0, FALSE);
    // The detector lamp: grey while off, green in the working range, amber above it.
    CLampStateControl bands;
    bands.m_ErrorColour = kGrey;
    // This lamp follows a voltage and not a status number, so it takes bands in place of a colour
    // list. Each band starts where the last ends: 600 is grey, 2000 green and 2700 amber.
    bands.m_States.Add({0.0, 999.0, kGrey});
    bands.m_States.Add({999.0, 2500.0, kGreen});
    bands.m_States.Add({2500.0, 3000.0, kAmber});
    InitialiseLampControl(IDC_MCP_LAMP, "MCP_VOLTAGE_READBACK", bands);
    // The registers are set up before the file is read, since the file supplies their colours. The
    // path is read once, here, so it must be set before the page is initialised.
    SetupBitRegister(IDC_PSU_BITS, "PSU_BOARD_STATUS", true);
    SetupBitRegister(IDC_TDC_BITS, "TDC_BOARD_STATUS", true);
    if (!s_boardStatusFile.empty())
        ReadXMLBoardStatuses(s_boardStatusFile.c_str());
}

CVacuumPage::CVacuumPage() : CTunePage(IDD_PAGE_VACUUM) {}

void CVacuumPage::Initialise() {
    CInstMonClient* mon = monitor();
    SetInstCtlClient(control());
    InitialisePressureReadback(mon, IDC_BACKING_PRESSURE, "BACKING_PIRANI_READBACK",
                               "BACKING_PIRANI", 2, PRESSURE_GAUGE_PIRANI);
    InitialisePressureReadback(mon, IDC_SOURCE_PRESSURE, "SOURCE_PIRANI_READBACK", "SOURCE_PIRANI",
                               2, PRESSURE_GAUGE_PIRANI);
    InitialisePressureReadback(mon, IDC_ANALYSER_PRESSURE, "ANALYSER_PENNING_READBACK",
                               "ANALYSER_PENNING", 2, PRESSURE_GAUGE_PENNING);
    InitialiseReadbackControl(mon, IDC_TOF_READBACK, "TOF_ION_GAUGE_READBACK", 1,
                              POLARITY_RELATION_0, 0, "TOF ion gauge reading");
    // States 0 and 1 are green, 2 amber, 3 grey, 4 amber and 5 red. The lamp is finer than the
    // text beside it: state 2 still reads "Reading", and 4 and 5 both read "Fault".
    colourLamp(this, IDC_BACKING_LAMP, {kGreen, kGreen, kAmber, kGrey, kAmber, kRed});
    InitialiseLampControl(IDC_BACKING_LAMP, "BACKING_PIRANI_STATUS");
    colourLamp(this, IDC_ANALYSER_LAMP, {kGreen, kGreen, kAmber, kGrey, kAmber, kRed});
    InitialiseLampControl(IDC_ANALYSER_LAMP, "ANALYSER_PENNING_STATUS");
    // The lambda copies id and symbol, because the loop's own variables are gone when an update
    // arrives. The copied pointer stays valid as it points to a string literal.
    for (auto [id, symbol] : {std::pair{IDC_BACKING_STATUS, "BACKING_PIRANI_STATUS"},
                              std::pair{IDC_ANALYSER_STATUS, "ANALYSER_PENNING_STATUS"}})
        InitialiseRIOUpdateCallback(id, symbol, [this, id = id, symbol = symbol] {
            showStatusText(this, id, symbol, true);
        });
    showStatusText(this, IDC_BACKING_STATUS, "BACKING_PIRANI_STATUS", true);
    showStatusText(this, IDC_ANALYSER_STATUS, "ANALYSER_PENNING_STATUS", true);
    InitialiseEditControl(mon, IDC_BACKING_TRIP_EDIT, "BACKING_TRIP_SETTING", nullptr, nullptr, 1,
                          POLARITY_RELATION_0, 0, FALSE);
    // The box gets two commands in place of one setting. If the item is missing or is not a
    // button, no binding is made.
    if (auto* check = dynamic_cast<CButton*>(GetDlgItem(IDC_PENNING_CHECK)))
        AddBinding(new CRIOUICheckBox(check, this,
                                      getPropertyHandleFromSymbol("PENNING_ENABLE_COMMAND"),
                                      getPropertyHandleFromSymbol("PENNING_DISABLE_COMMAND"), 0));
}
