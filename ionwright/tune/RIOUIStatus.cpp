/*
 * Pushes the latest value or message of a watched status property into a control. Create stores
 * the target and calls DoUpdate once so that the control is filled straight away; later calls of
 * DoUpdate repeat the same transfer. Numbers reach lamps and bit registers through stateOf, and
 * the vacuum status takes its message apart with splitStatusMessage.
 */
#include <ionwright/outside/controls/BitRegisterCtrl.h>
#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/outside/controls/LampCtl.h>
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/platform/windows/framework/StatusBar.h>
#include <ionwright/tune/RIOUIStatus.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CRIOUIStatus, CInstMonStatusUpdate)
IMPLEMENT_DYNAMIC(CRIOUIStatusBar, CInstMonStatusUpdate)
IMPLEMENT_DYNAMIC(CRIOUIVacuumStatus, CInstMonStatusUpdate)
IMPLEMENT_DYNAMIC(CRIOUILampStatus, CInstMonStatusUpdate)
IMPLEMENT_DYNAMIC(CRIOUIBitRegisterStatus, CInstMonStatusUpdate)

namespace {
// A status value as the integer a lamp or register state is: truncated, and kept to an int
// (a register's 32 bits, read as unsigned, stay whole).
int stateOf(double value) {
    // NaN and infinity have no integer value, and casting them to int is undefined.
    if (!std::isfinite(value))
        return 0;
    // This band must be tested before the INT_MAX clamp, which would swallow it. A register
    // reading 4294967295, all 32 bits set, comes out as -1 with its bits kept.
    if (value >= 2147483648.0 && value < 4294967296.0)
        return int(uint32_t(value));
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}
} // namespace

CRIOUIStatus::CRIOUIStatus(CInstMonClient* client, CWnd* parent, RIOPropertyTag* status)
    : CInstMonStatusUpdate(client, parent, status) {}

int CRIOUIStatus::Create(CEditCtl* edit) {
    m_pEdit = edit;
    if (m_pEdit)
        m_pEdit->SetReadbackState(READBACK_STATE_DISPLAY);
    // Unlike the other Create methods here, this one returns 1 even with no watched property;
    // DoUpdate then does nothing.
    DoUpdate();
    return 1;
}

void CRIOUIStatus::DoUpdate() {
    if (m_pEdit && m_hWatched)
        m_pEdit->SetReadbackValue(rioPropertyGetLastTransferVal(m_hWatched));
}

CRIOUIStatusBar::CRIOUIStatusBar(CInstMonClient* client, CWnd* parent, RIOPropertyTag* status)
    : CInstMonStatusUpdate(client, parent, status) {}

int CRIOUIStatusBar::Create(CStatusBar* bar, int pane) {
    if (!m_hWatched)
        return 0;
    m_pBar = bar;
    m_nPane = pane;
    DoUpdate();
    return 1;
}

void CRIOUIStatusBar::DoUpdate() {
    if (!m_pBar || !m_hWatched)
        return;
    const char* message = rioStatusPropertyGetMessage(m_hWatched);
    // A null or empty message leaves the pane with its previous text.
    if (message && *message)
        m_pBar->SetPaneText(m_nPane, message, TRUE);
}

namespace ionwright {
StatusMessageParts splitStatusMessage(const char* message) {
    StatusMessageParts parts;
    if (!message)
        return parts;
    std::string s = message;
    size_t comma = s.find(',');
    // Without a comma, substr takes the whole message, the loop is skipped and count stays 0.
    parts.text = s.substr(0, comma);
    // Each pass reads the field between one comma and the next. "Ready,1,0,1" gives the text
    // Ready, the values 1, 0, 1 and a count of 3; "Ready,1,,1" stops at the empty field with a
    // count of 1.
    while (comma != std::string::npos && parts.count < 3) {
        size_t next = s.find(',', comma + 1);
        std::string item = s.substr(comma + 1, next == std::string::npos ? next : next - comma - 1);
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it, so an old ERANGE would reject a
        // good number.
        errno = 0;
        long v = std::strtol(item.c_str(), &end, 10);
        // A field that is no integer ends the list, as a scan of "%d,%d,%d" stops.
        if (end == item.c_str() || errno == ERANGE || v < INT_MIN || v > INT_MAX)
            break;
        parts.values[parts.count++] = int(v);
        comma = next;
    }
    return parts;
}
} // namespace ionwright

CRIOUIVacuumStatus::CRIOUIVacuumStatus(CInstMonClient* client, CWnd* parent, RIOPropertyTag* status)
    : CInstMonStatusUpdate(client, parent, status) {}

int CRIOUIVacuumStatus::Create(HWND dialog, UINT checkId, UINT textId, UINT lampId) {
    if (!m_hWatched)
        return 0;
    m_hDialog = dialog;
    m_nCheckId = checkId;
    m_nTextId = textId;
    m_nLampId = lampId;
    DoUpdate();
    return 1;
}

void CRIOUIVacuumStatus::DoUpdate() {
    // Only the window handle is kept, so IsWindow stops updates before Create and after the dialog
    // is destroyed.
    if (!m_hWatched || !IsWindow(m_hDialog))
        return;
    const char* message = rioStatusPropertyGetMessage(m_hWatched);
    if (!message || !*message)
        return;
    ionwright::StatusMessageParts parts = ionwright::splitStatusMessage(message);
    if (m_nTextId)
        ::SetDlgItemText(m_hDialog, int(m_nTextId), parts.text.c_str());
    if (parts.count >= 1 && m_nLampId) {
        // The cast gives null when the item is not a CLampCtl object, and the lamp step is then
        // passed over.
        auto* lamp =
            dynamic_cast<CLampCtl*>(CWnd::FromHandle(::GetDlgItem(m_hDialog, int(m_nLampId))));
        if (lamp)
            lamp->SetState(parts.values[0]);
    }
    // A message with only one or two numbers can move the lamp but leaves the check button as it
    // was.
    if (parts.count == 3 && m_nCheckId)
        ::SendDlgItemMessage(m_hDialog, int(m_nCheckId), BM_SETCHECK, WPARAM(parts.values[2]), 0);
}

CRIOUILampStatus::CRIOUILampStatus(CInstMonClient* client, CWnd* parent, RIOPropertyTag* status)
    : CInstMonStatusUpdate(client, parent, status) {}

int CRIOUILampStatus::Create(CLampCtl* lamp) {
    if (!m_hWatched)
        return 0;
    m_pLamp = lamp;
    DoUpdate();
    return 1;
}

void CRIOUILampStatus::DoUpdate() {
    if (m_pLamp && m_hWatched)
        m_pLamp->SetState(stateOf(rioPropertyGetLastTransferVal(m_hWatched)));
}

CRIOUIBitRegisterStatus::CRIOUIBitRegisterStatus(CInstMonClient* client, CWnd* parent,
                                                 RIOPropertyTag* status)
    : CInstMonStatusUpdate(client, parent, status) {}

int CRIOUIBitRegisterStatus::Create(CBitRegisterCtrl* reg) {
    if (!m_hWatched)
        return 0;
    m_pRegister = reg;
    DoUpdate();
    return 1;
}

void CRIOUIBitRegisterStatus::DoUpdate() {
    // A value of 2147483648 arrives as INT_MIN, which has the same 32 bits, so the top bit
    // survives.
    if (m_pRegister && m_hWatched)
        m_pRegister->SetState(stateOf(rioPropertyGetLastTransferVal(m_hWatched)));
}
