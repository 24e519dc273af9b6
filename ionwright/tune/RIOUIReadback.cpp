/*
 * Fills display-only boxes from watched readbacks in three ways. The plain readback shows the
 * value as it comes; the pressure readback converts just its first value, to a base-10 logarithm;
 * the gauge readbacks convert each value to mbar through their Pressure override. Each Create
 * stores the box and triggers the first display, and DoUpdate handles the later ones.
 */
#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/outside/layout/LineManager.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/outside/property/VacuumGauge.h>
#include <ionwright/tune/Pressure.h>
#include <ionwright/tune/RIOUIReadback.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CRIOUIReadback, CInstMonReadbackUpdate)
IMPLEMENT_DYNAMIC(CRIOUIPressureReadback, CInstMonReadbackUpdate)
IMPLEMENT_DYNAMIC(CRIOUIGaugeReadback, CInstMonReadbackUpdate)
IMPLEMENT_DYNAMIC(CRIOUIPiraniReadback, CRIOUIGaugeReadback)
IMPLEMENT_DYNAMIC(CRIOUIPiraniMReadback, CRIOUIGaugeReadback)
IMPLEMENT_DYNAMIC(CRIOUIPenningReadback, CRIOUIGaugeReadback)

namespace {
// The readback entry a line-based Create makes, with its label first.
CEditCtl* addReadbackEntry(CLine* line, RIOPropertyTag* readback, DWORD flags) {
    if (!line)
        return nullptr;
    // The label is added before the box so that it precedes it in the line.
    if (flags & RIOUI_CREATE_LABEL)
        line->AddLabel(rioPropertyGetInstanceName(readback));
    CReadbackEntry* entry =
        line->AddReadback(RIOUI_EDIT_ID_BASE + UINT(rioPropertyGetInstanceId(readback)));
    // A null result is passed on to the box-based Create, which then returns 0.
    return entry ? entry->GetEdit() : nullptr;
}
} // namespace

CRIOUIReadback::CRIOUIReadback(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback)
    : CInstMonReadbackUpdate(client, parent, readback, nullptr) {}

// The polarity and flags are ignored here; the flags matter only when a line entry is made.
int CRIOUIReadback::Create(CEditCtl* edit, PolarityRelation, DWORD) {
    m_pEdit = edit;
    if (m_pEdit)
        m_pEdit->SetReadbackState(READBACK_STATE_DISPLAY);
    return Initialise();
}

int CRIOUIReadback::Create(CLine* line, RIOPropertyTag* readback, PolarityRelation polarity,
                           DWORD flags) {
    // The argument supplies the label and the id only. The values shown still come from the
    // property given to the constructor, so the two should agree.
    return Create(addReadbackEntry(line, readback ? readback : m_hWatched, flags), polarity, flags);
}

int CRIOUIReadback::Initialise() {
    if (!m_pEdit)
        return 0;
    // A box without a readback counts as success and just stays without a value.
    if (!m_hWatched)
        return 1;
    m_pEdit->SetReadbackState(READBACK_STATE_DISPLAY);
    DoUpdate();
    return 1;
}

void CRIOUIReadback::DoUpdate() {
    if (m_pEdit && m_hWatched)
        m_pEdit->SetReadbackValue(rioPropertyGetLastTransferVal(m_hWatched));
}

CRIOUIPressureReadback::CRIOUIPressureReadback(CInstMonClient* client, CWnd* parent,
                                               RIOPropertyTag* readback)
    : CInstMonReadbackUpdate(client, parent, readback, nullptr) {}

int CRIOUIPressureReadback::Create(CEditCtl* edit, PolarityRelation, int gaugeKind, DWORD) {
    m_pEdit = edit;
    // Stored before Initialise, which uses it to choose the first conversion. A kind other than
    // Penning or Pirani shows the first value unconverted.
    m_nGaugeKind = gaugeKind;
    if (m_pEdit)
        m_pEdit->SetReadbackState(READBACK_STATE_DISPLAY);
    return Initialise();
}

int CRIOUIPressureReadback::Create(CLine* line, RIOPropertyTag* readback, PolarityRelation polarity,
                                   int gaugeKind, DWORD flags) {
    return Create(addReadbackEntry(line, readback ? readback : m_hWatched, flags), polarity,
                  gaugeKind, flags);
}

int CRIOUIPressureReadback::Initialise() {
    if (!m_pEdit)
        return 0;
    if (!m_hWatched)
        return 1;
    m_pEdit->SetReadbackState(READBACK_STATE_DISPLAY);
    // Only the first reading is converted; later ones arrive as pressures already.
    if (m_nGaugeKind == RIOUI_PRESSURE_PENNING)
        DoPenningUpdate();
    else if (m_nGaugeKind == RIOUI_PRESSURE_PIRANI)
        DoPiraniUpdate();
    else
        DoUpdate();
    return 1;
}

// Shows the value as it is, so after the first display the readback must already deliver what the
// box should show.
void CRIOUIPressureReadback::DoUpdate() {
    if (m_pEdit && m_hWatched)
        m_pEdit->SetReadbackValue(rioPropertyGetLastTransferVal(m_hWatched));
}

void CRIOUIPressureReadback::DoPenningUpdate() {
    // A reading of 0 leaves about 4.07e-09 mbar, the curve's offset, and is shown as about -8.39.
    if (m_pEdit && m_hWatched)
        m_pEdit->SetReadbackValue(std::log10(
            CPressure::CalculatePenningPressure(rioPropertyGetLastTransferVal(m_hWatched))));
}

void CRIOUIPressureReadback::DoPiraniUpdate() {
    if (m_pEdit && m_hWatched)
        m_pEdit->SetReadbackValue(
            std::log10(std::pow(10.0, 1.0 - 0.02 * rioPropertyGetLastTransferVal(m_hWatched))));
}

CRIOUIGaugeReadback::CRIOUIGaugeReadback(CInstMonClient* client, CWnd* parent,
                                         RIOPropertyTag* readback)
    : CInstMonReadbackUpdate(client, parent, readback, nullptr) {}

int CRIOUIGaugeReadback::Create(CEditCtl* edit, const char* gaugeSymbol) {
    m_pEdit = edit;
    if (m_pEdit)
        m_pEdit->SetReadbackState(READBACK_STATE_DISPLAY);
    // Set before DoUpdate, which looks the gauge up by this symbol. Null becomes an empty symbol,
    // and longer ones are cut to 255 characters.
    m_strGauge = gaugeSymbol ? std::string(gaugeSymbol).substr(0, 255) : std::string();
    DoUpdate();
    // Tells only whether there is a box; the gauge may still be absent.
    return m_pEdit ? 1 : 0;
}

void CRIOUIGaugeReadback::DoUpdate() {
    if (!m_pEdit || !m_hWatched)
        return;
    double value = rioPropertyGetLastTransferVal(m_hWatched);
    int instance = 0;
    // The gauge is looked up again on every update, so one that appears later is picked up then.
    // Until it exists the box is left as it was.
    if (!iniFileGetInstanceIdFromSymbol(m_strGauge.c_str(), &instance) ||
        !vacuumGaugeGetHandle(instance))
        return;
    m_pEdit->SetReadbackValue(Pressure(value));
}

double CRIOUIPiraniReadback::Pressure(double value) const {
    // A negative reading gives 0, which also keeps it away from the fractional powers, where it
    // would yield NaN.
    if (value < 0.0)
        return 0.0;
    if (value < 2.0)
        return 1.0e-4;
    // The floor is still needed above 2: at exactly 2 the curve gives about 2.6e-05, which is
    // raised to 1.0e-4.
    return std::max(CPressure::CalculatePiraniPressure(value), 1.0e-4);
}

double CRIOUIPiraniMReadback::Pressure(double value) const {
    if (value < 0.0)
        return 0.0;
    if (value < 2.0)
        return 1.0e-4;
    // This curve already gives about 2.1e-04 at a reading of 2, so the result jumps there from the
    // 1.0e-4 used below it.
    return std::max(CPressure::CalculatePiraniMPressure(value), 1.0e-4);
}

double CRIOUIPenningReadback::Pressure(double value) const {
    // No floor is applied, since this curve's offset is positive.
    return CPressure::CalculatePenningPressure(value);
}
