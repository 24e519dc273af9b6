/*
 * Wraps each kind of control in an entry that knows its preferred size, creates its window and
 * moves it. The base class runs the shared sequence: Create checks the parent, chooses a
 * rectangle, calls the subclass's CreateControl and then attaches the user data. A placement or
 * user data given before the window exists is remembered and applied on creation. Sliders, edits
 * and dials hold their control object from construction, while labels and buttons make theirs only
 * in CreateControl.
 */
#include <ionwright/outside/controls/DialCtl.h>
#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/outside/controls/detail/ControlPaint.h>
#include <ionwright/outside/layout/LayoutEntry.h>
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/framework/Button.h>
#include <ionwright/platform/windows/framework/Static.h>

#include <algorithm>

namespace {
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The width of a text in the controls' font, for entries sized by their text.
int measuredWidth(const CString& text) {
    return ionwright::paint::textWidth(ionwright::screenMeasureDC(), text,
                                       ionwright::paint::font(12));
}
} // namespace

CLayoutEntry::CLayoutEntry(UINT id) : m_nID(id) {}

CLayoutEntry::~CLayoutEntry() = default;

BOOL CLayoutEntry::Create(CWnd* parent) {
    if (IsCreated())
        return TRUE;
    if (!parent || !parent->GetSafeHwnd())
        return FALSE;
    CSize size = GetPreferredSize();
    // A rectangle from an earlier Place wins; otherwise the control starts at the client origin in
    // its preferred size, so an unplaced dial gets (0, 0, 160, 180).
    CRect rect = m_rcPlaced.IsRectEmpty() ? CRect(0, 0, size.cx, size.cy) : m_rcPlaced;
    if (!CreateControl(parent, rect))
        return FALSE;
    // This has to follow CreateControl, since the pointer is stored in the window itself.
    if (m_pUserData)
        ::SetWindowLongPtr(GetWnd()->GetSafeHwnd(), GWLP_USERDATA, LONG_PTR(m_pUserData));
    return TRUE;
}

BOOL CLayoutEntry::IsCreated() const {
    CWnd* w = GetWnd();
    // Both tests are needed: a label has no control object before creation, while a slider has one
    // that still lacks a window.
    return w && w->GetSafeHwnd() ? TRUE : FALSE;
}

void CLayoutEntry::SetUserData(void* data) {
    m_pUserData = data;
    CWnd* w = GetWnd();
    if (w && w->GetSafeHwnd())
        ::SetWindowLongPtr(w->GetSafeHwnd(), GWLP_USERDATA, LONG_PTR(data));
}

void CLayoutEntry::Place(const CRect& rect) {
    // Stored even without a window, so that Create can use it later.
    m_rcPlaced = rect;
    CWnd* w = GetWnd();
    if (w && w->GetSafeHwnd())
        w->MoveWindow(&rect, TRUE);
}

CLabelEntry::CLabelEntry(const char* text, UINT id)
    : CLayoutEntry(id), m_strText(text ? text : "") {}
CLabelEntry::~CLabelEntry() = default;

CWnd* CLabelEntry::GetWnd() const {
    return m_pStatic.get();
}

CSize CLabelEntry::GetPreferredSize() const {
    // The 6 extra pixels are room beyond the measured text: a text 50 wide asks for 56 x 20.
    return CSize(measuredWidth(m_strText) + 6, 20);
}

BOOL CLabelEntry::CreateControl(CWnd* parent, const CRect& rect) {
    m_pStatic = std::make_unique<CStatic>();
    return m_pStatic->Create(m_strText, kChild | SS_LEFT | SS_CENTERIMAGE, rect, parent, m_nID);
}

CSliderEntry::CSliderEntry(UINT id, bool vertical) : CLayoutEntry(id), m_bVertical(vertical) {
    // The slider exists before its window so that a binding can set it up at once.
    m_pSlider = std::make_unique<CSliderCtl>();
    m_pSlider->SetVertical(vertical);
}
CSliderEntry::~CSliderEntry() = default;

CWnd* CSliderEntry::GetWnd() const {
    return m_pSlider.get();
}

CSize CSliderEntry::GetPreferredSize() const {
    return m_bVertical ? CSize(44, 180) : CSize(240, 30);
}

BOOL CSliderEntry::CreateControl(CWnd* parent, const CRect& rect) {
    return m_pSlider->Create(nullptr, "", kChild | WS_TABSTOP, rect, parent, m_nID);
}

CEditEntry::CEditEntry(UINT id) : CLayoutEntry(id), m_pEdit(std::make_unique<CEditCtl>()) {}
CEditEntry::~CEditEntry() = default;

CWnd* CEditEntry::GetWnd() const {
    return m_pEdit.get();
}

CSize CEditEntry::GetPreferredSize() const {
    // Asked afresh on each call, so a readback state changed after construction alters the width
    // the next layout sees.
    return m_pEdit->GetReadbackState() == READBACK_STATE_SHOWN ? CSize(150, 22) : CSize(80, 22);
}

BOOL CEditEntry::CreateControl(CWnd* parent, const CRect& rect) {
    return m_pEdit->Create(nullptr, "", kChild | WS_TABSTOP, rect, parent, m_nID);
}

CReadbackEntry::CReadbackEntry(UINT id) : CEditEntry(id) {
    // The base constructor has already made the edit control, so its state can be set here before
    // any window exists.
    m_pEdit->SetReadbackState(READBACK_STATE_DISPLAY);
}

CSize CReadbackEntry::GetPreferredSize() const {
    return CSize(80, 22);
}

BOOL CReadbackEntry::CreateControl(CWnd* parent, const CRect& rect) {
    // Unlike the base version this leaves out WS_TABSTOP, so the Tab key passes over the box.
    return m_pEdit->Create(nullptr, "", kChild, rect, parent, m_nID);
}

CButtonEntry::CButtonEntry(UINT id, DWORD style, const char* title)
    : CLayoutEntry(id), m_dwStyle(style), m_strTitle(title ? title : "") {}
CButtonEntry::~CButtonEntry() = default;

CWnd* CButtonEntry::GetWnd() const {
    return m_pButton.get();
}

CSize CButtonEntry::GetPreferredSize() const {
    // The low four bits of the style select the button kind; the flags above them must not disturb
    // the comparison.
    DWORD kind = m_dwStyle & 0x0F;
    bool box = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
               kind == BS_AUTORADIOBUTTON || kind == BS_3STATE || kind == BS_AUTO3STATE;
    int w = measuredWidth(m_strTitle);
    // With a title 40 wide, a check box asks for 64 x 20, while a push button is raised from 64 to
    // the minimum of 75 and asks for 75 x 24.
    return box ? CSize(w + 24, 20) : CSize(std::max(75, w + 24), 24);
}

BOOL CButtonEntry::CreateControl(CWnd* parent, const CRect& rect) {
    m_pButton = std::make_unique<CButton>();
    return m_pButton->Create(m_strTitle, kChild | WS_TABSTOP | m_dwStyle, rect, parent, m_nID);
}

CCheckBoxEntry::CCheckBoxEntry(UINT id, const char* title)
    : CButtonEntry(id, BS_AUTOCHECKBOX, title) {}

CDialEntry::CDialEntry(UINT id) : CLayoutEntry(id), m_pDial(std::make_unique<CDialCtl>()) {}
CDialEntry::~CDialEntry() = default;

CWnd* CDialEntry::GetWnd() const {
    return m_pDial.get();
}

CSize CDialEntry::GetPreferredSize() const {
    return CSize(160, 180);
}

BOOL CDialEntry::CreateControl(CWnd* parent, const CRect& rect) {
    return m_pDial->Create(nullptr, "", kChild, rect, parent, m_nID);
}
