/*
 * Keeps the accepted value apart from the text being typed, and shows one or the other. Key and
 * character messages lead to TypeChar, which opens an edit, and the edit ends in CommitText or
 * CancelEdit. A commit that parses stores the value and tells the parent, whereas SetValue stores
 * it silently. Draw asks the virtual GetValueRect where the value goes and then calls DrawExtra,
 * so a derived box can use the rest of the window.
 */
#include <ionwright/outside/controls/ControlValue.h>
#include <ionwright/outside/controls/InputEdit.h>
#include <ionwright/outside/controls/detail/ControlPaint.h>
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/framework/PaintDC.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CInputEdit, CWnd)

BEGIN_MESSAGE_MAP(CInputEdit, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_ERASEBKGND, &CInputEdit::OnEraseMessage)
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_GETDLGCODE()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CInputEdit::CInputEdit() = default;
CInputEdit::~CInputEdit() = default;

// The value is stored as given; the limits are applied to typed numbers in CommitText. During an
// edit the typed text stays on show, and committing it replaces this value.
void CInputEdit::SetValue(double value) {
    m_dValue = value;
    m_bRefused = false;
    // A value set from outside while the user types waits: the typing is not thrown away.
    Redraw();
}

void CInputEdit::SetLimits(double minimum, double maximum) {
    m_dLimitMin = minimum;
    m_dLimitMax = maximum;
}

void CInputEdit::SetDecimalPlaces(int places) {
    m_nDecimalPlaces = std::clamp(places, 0, 15);
    Redraw();
}

CString CInputEdit::GetEditText() const {
    if (m_bEditing)
        return m_strTyped.c_str();
    return ionwright::formatDecimal(m_dValue, m_nDecimalPlaces).c_str();
}

void CInputEdit::TypeText(const char* text) {
    for (const char* p = text; p && *p; ++p)
        TypeChar(*p);
}

void CInputEdit::TypeChar(char c) {
    if (m_bReadOnly)
        return;
    // Backspace and Delete open an edit too, so pressing either on a shown 12.5 leaves the box
    // empty.
    if (!m_bEditing) {
        // The first key replaces the value shown, as in a selected edit box.
        m_bEditing = true;
        m_strTyped.clear();
        m_nCaret = 0;
    }
    m_bRefused = false;
    if (c == '\b') {
        if (m_nCaret > 0) {
            m_strTyped.erase(m_nCaret - 1, 1);
            --m_nCaret;
        }
    } else if (c == '\x7f') {
        if (m_nCaret < m_strTyped.size())
            m_strTyped.erase(m_nCaret, 1);
    } else if ((unsigned char)c >= 0x20 && m_strTyped.size() < 64) {
        // Inserts at the caret: 5 typed into "12" with the caret at 1 gives "152" and moves the
        // caret to 2. Text stops growing at 64 characters.
        m_strTyped.insert(m_nCaret, 1, c);
        ++m_nCaret;
    }
    Redraw();
}

bool CInputEdit::CommitText() {
    // Losing the focus with nothing typed ends here, so the parent hears of no change.
    if (!m_bEditing)
        return false;
    // Cleared before the parent is told. If its handler moves the focus, OnKillFocus calls
    // CommitText again, and that call finds no edit and returns.
    m_bEditing = false;
    double v = 0.0;
    // On refusal m_dValue is untouched, so the old value returns, and the border keeps the refused
    // colour until the next typing or SetValue.
    if (!ionwright::parseNumber(m_strTyped, v)) {
        m_bRefused = true;
        m_strTyped.clear();
        Redraw();
        return false;
    }
    // With limits 0 and 100, a typed 250 becomes 100. The initial limits, 1 and 0, fail this test
    // and so mean no limits; std::clamp must not be given bounds in that order.
    if (m_dLimitMin <= m_dLimitMax)
        v = std::clamp(v, m_dLimitMin, m_dLimitMax);
    m_dValue = v;
    m_strTyped.clear();
    Redraw();
    NotifyParent();
    return true;
}

void CInputEdit::CancelEdit() {
    // With the edit closed, a later loss of focus has nothing to commit.
    m_bEditing = false;
    m_strTyped.clear();
    Redraw();
}

void CInputEdit::Redraw() {
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CInputEdit::NotifyParent() {
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    // WM_COMMAND carries the control's identifier in the low word and the notification code in the
    // high word. SendMessage waits for the parent, which can already read the new value through
    // GetValue.
    if (parent)
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID()), WORD(SLN_VALUECHANGED)),
                            LPARAM(GetSafeHwnd()));
}

void CInputEdit::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    Draw(dc, client);
}

LRESULT CInputEdit::OnEraseMessage(WPARAM, LPARAM) {
    return OnEraseBkgnd(nullptr);
}

BOOL CInputEdit::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CInputEdit::OnLButtonDown(UINT, CPoint) {
    if (!m_bReadOnly)
        SetFocus();
}

void CInputEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (m_bReadOnly)
        return;
    switch (nChar) {
    case VK_RETURN:
        CommitText();
        return;
    case VK_ESCAPE:
        CancelEdit();
        return;
    // The arrow, Home and End keys act only during an edit and keep the caret between 0 and the
    // text's length, which the insert and erase calls in TypeChar depend on.
    case VK_LEFT:
        if (m_bEditing && m_nCaret > 0)
            --m_nCaret, Redraw();
        return;
    case VK_RIGHT:
        if (m_bEditing && m_nCaret < m_strTyped.size())
            ++m_nCaret, Redraw();
        return;
    case VK_HOME:
        if (m_bEditing)
            m_nCaret = 0, Redraw();
        return;
    case VK_END:
        if (m_bEditing)
            m_nCaret = m_strTyped.size(), Redraw();
        return;
    // Delete produces no character message, unlike Backspace, which arrives through OnChar, so it
    // is passed on as 0x7F.
    case VK_DELETE:
        TypeChar('\x7f');
        return;
    default:
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

void CInputEdit::OnChar(UINT nChar, UINT, UINT) {
    // Enter and Escape come as keys; their characters are not text.
    if (nChar == '\r' || nChar == '\n' || nChar == 0x1B || nChar == '\t')
        return;
    // Codes of 0x100 and above do not fit the char-based text and are dropped.
    if (nChar < 0x100)
        TypeChar(char(nChar));
}

UINT CInputEdit::OnGetDlgCode() {
    // In a dialog, Enter, Escape and the arrows would otherwise go to dialog navigation. A
    // read-only box asks for no keys and leaves them there.
    return m_bReadOnly ? 0 : DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
}

void CInputEdit::OnSetFocus(CWnd*) {
    m_bFocused = true;
    Redraw();
}

void CInputEdit::OnKillFocus(CWnd*) {
    m_bFocused = false;
    CommitText();
    Redraw();
}

void CInputEdit::DrawValueBox(CDC& dc, const CRect& box) {
    using namespace ionwright::paint;
    bool enabled = !GetSafeHwnd() || IsWindowEnabled();
    // Refusal outranks focus, so the mark stays visible while the box still has the focus after
    // Enter.
    COLORREF border = m_bRefused ? kRefused : m_bFocused ? kAccent : kBoxBorder;
    ionwright::paint::box(dc, box, m_bReadOnly ? face() : kBoxFill, border);
    CRect inner = box;
    inner.DeflateRect(4, 1);
    int h = std::clamp(box.Height() - 8, 9, 15);
    CFont* f = font(h);
    CString s = GetEditText();
    text(dc, s, inner, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, enabled ? kText : kDisabledText, f);
    if (m_bEditing && m_bFocused) {
        // The caret: after the characters before it, counted from the right-aligned end.
        CString after = m_strTyped.substr(m_nCaret).c_str();
        // The text is right-aligned, so the caret is placed by measuring what follows it: in
        // "1234" with the caret at 2, it stands the width of "34" left of the edge.
        int x = inner.right - textWidth(dc, after, f);
        dc.FillSolidRect(x, inner.top + 2, 1, std::max(1, inner.Height() - 4), kText);
    }
}

void CInputEdit::Draw(CDC& dc, const CRect& rect) {
    dc.FillSolidRect(&rect, ionwright::paint::face());
    // GetValueRect is given a rectangle at the origin, and its answer is then moved to where rect
    // lies, so drawing also works away from (0, 0).
    CRect client(0, 0, rect.Width(), rect.Height());
    CRect value = GetValueRect(client);
    value.OffsetRect(rect.left, rect.top);
    if (!value.IsRectEmpty())
        DrawValueBox(dc, value);
    CRect whole = client;
    whole.OffsetRect(rect.left, rect.top);
    DrawExtra(dc, whole);
}
