// Dialog data exchange and validation: between controls and members, with the standard
// messages and the focus back on the control that failed.
#include <ionwright/platform/windows/framework/Dialog.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Moves values between a dialog's controls and the variables behind them, in the direction given
// by m_bSaveAndValidate, and checks them when saving. UpdateData makes one CDataExchange and hands
// it to DoDataExchange; the DDX functions record the control in hand through PrepareCtrl or
// PrepareEditCtrl. A bad value shows a message, then Fail puts the focus on the recorded control
// and throws this empty marker, which UpdateData turns into FALSE. DDV checks take no control id,
// so each belongs directly after the DDX call for its field.
struct ExchangeFailed {};

std::string textOf(HWND h) {
    int n = GetWindowTextLength(h);
    std::string s(size_t(n) + 1, '\0');
    // The size passed counts the terminator, hence n + 1; the string is then cut to the number of
    // characters really copied.
    int got = GetWindowText(h, s.data(), n + 1);
    s.resize(size_t(std::max(0, got)));
    return s;
}

std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    size_t b = s.find_last_not_of(" \t");
    // For " 42" and a tab, a is 1 and b is 2, so two characters from position 1 remain: "42".
    return s.substr(a, b - a + 1);
}

// Accepts a whole decimal number within lo..hi and leaves out untouched on failure. With the
// limits of short, " 42 " gives 42, while "42x" and "40000" are refused.
bool parseSigned(const std::string& text, long long lo, long long hi, long long& out) {
    std::string t = trimmed(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    // strtoll reports overflow only through errno and doesn't reset it on success, so an old error
    // would otherwise be taken for a new one.
    errno = 0;
    long long v = std::strtoll(t.c_str(), &end, 10);
    if (errno || !end || *end || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

bool parseUnsigned(const std::string& text, unsigned long long hi, unsigned long long& out) {
    std::string t = trimmed(text);
    // strtoull accepts a minus sign and wraps the result round to a large positive number, so a
    // leading '-' is refused beforehand.
    if (t.empty() || t[0] == '-')
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(t.c_str(), &end, 10);
    if (errno || !end || *end || v > hi)
        return false;
    out = v;
    return true;
}

bool parseReal(const std::string& text, double& out) {
    std::string t = trimmed(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(t.c_str(), &end);
    // strtod also reads "inf" and "nan"; isfinite keeps them out of the members.
    if (!end || *end || errno == ERANGE || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// The message box comes first, so that the focus Fail sets isn't lost when the box closes. Fail
// throws, so callers can rely on nothing after this call being run.
[[noreturn]] void failWith(CDataExchange* pDX, const std::string& message) {
    AfxMessageBox(message.c_str(), MB_ICONEXCLAMATION);
    pDX->Fail();
}

void setText(HWND h, const char* text) {
    // Only a change is written, so an unchanged field keeps its selection and sends nothing.
    if (textOf(h) != text)
        SetWindowText(h, text);
}

template <class T>
void signedText(CDataExchange* pDX, int id, T& value, long long lo, long long hi,
                const char* format) {
    // A missing control is skipped without an error, and value stays as it was.
    HWND h = pDX->PrepareEditCtrl(id);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        long long v;
        if (!parseSigned(textOf(h), lo, hi, v))
            failWith(pDX, "Please enter an integer.");
        // The cast can't lose anything: parseSigned has already held v to the limits given for T.
        value = T(v);
    } else {
        char buf[32];
        // The value is widened to long long to suit the format, whatever T is.
        std::snprintf(buf, sizeof buf, format, static_cast<long long>(value));
        setText(h, buf);
    }
}

template <class T> void unsignedText(CDataExchange* pDX, int id, T& value, unsigned long long hi) {
    HWND h = pDX->PrepareEditCtrl(id);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        unsigned long long v;
        // Zero is accepted too, despite the wording of the message.
        if (!parseUnsigned(textOf(h), hi, v))
            failWith(pDX, "Please enter a positive integer.");
        value = T(v);
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(value));
        setText(h, buf);
    }
}

template <class T> void realText(CDataExchange* pDX, int id, T& value, int digits) {
    HWND h = pDX->PrepareEditCtrl(id);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        double v;
        if (!parseReal(textOf(h), v))
            failWith(pDX, "Please enter a number.");
        // Applies to float only. "1e39" is a valid double but lies above FLT_MAX, so it is refused
        // before the narrowing cast.
        if (sizeof(T) < sizeof(double) && std::fabs(v) > double(FLT_MAX))
            failWith(pDX, "Please enter a number.");
        value = T(v);
    } else {
        char buf[64];
        // Digits is the precision T can hold faithfully: a float 0.1 widens to about 0.100000001,
        // and six digits show it as 0.1 again.
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(value));
        setText(h, buf);
    }
}

std::string realString(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

bool isRadio(HWND h) {
    // The control's answer is a set of flags, so this recognises radio buttons by behaviour and
    // not by window class.
    return (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

} // namespace

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

// Records the control even when it isn't found: the last control is then null, and Fail moves no
// focus.
HWND CDataExchange::PrepareCtrl(int id) {
    HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id) : nullptr;
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND h = PrepareCtrl(id);
    // Must follow PrepareCtrl, which clears the flag. With it set, Fail also selects the whole
    // text for retyping.
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail() {
    // The window may have gone while the message box was open, so the handle is checked before
    // use.
    if (m_hWndLastControl && IsWindow(m_hWndLastControl)) {
        SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw ExchangeFailed{};
}

// The first failure ends the whole exchange. Members saved before it keep their new values, so
// FALSE doesn't mean that nothing changed. Other exceptions pass through.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const ExchangeFailed&) {
        return FALSE;
    }
    return TRUE;
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
    HWND h = pDX->PrepareEditCtrl(id);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        value = CString(textOf(h));
    else
        setText(h, value);
}

void DDX_Text(CDataExchange* pDX, int id, LPSTR value, int maxLength) {
    HWND h = pDX->PrepareEditCtrl(id);
    if (!h || !value || maxLength <= 0)
        return;
    if (pDX->m_bSaveAndValidate) {
        std::string t = textOf(h);
        // One place is kept for the terminator: with maxLength 8, at most 7 characters are copied
        // and longer text is cut without a message.
        size_t n = std::min(t.size(), size_t(maxLength - 1));
        t.copy(value, n);
        value[n] = 0;
    } else {
        // Limits typing to what the save direction can store.
        SendMessage(h, EM_LIMITTEXT, WPARAM(maxLength - 1), 0);
        setText(h, value);
    }
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
    signedText(pDX, id, value, INT32_MIN, INT32_MAX, "%lld");
}
void DDX_Text(CDataExchange* pDX, int id, long& value) {
    // long keeps its 32-bit range, as on Windows.
    signedText(pDX, id, value, INT32_MIN, INT32_MAX, "%lld");
}
void DDX_Text(CDataExchange* pDX, int id, short& value) {
    signedText(pDX, id, value, INT16_MIN, INT16_MAX, "%lld");
}
void DDX_Text(CDataExchange* pDX, int id, UINT& value) {
    unsignedText(pDX, id, value, UINT32_MAX);
}
void DDX_Text(CDataExchange* pDX, int id, BYTE& value) {
    unsignedText(pDX, id, value, 255);
}
void DDX_Text(CDataExchange* pDX, int id, double& value) {
    realText(pDX, id, value, DBL_DIG);
}
void DDX_Text(CDataExchange* pDX, int id, float& value) {
    realText(pDX, id, value, FLT_DIG);
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    HWND h = pDX->PrepareCtrl(id);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = int(SendMessage(h, BM_GETCHECK, 0, 0));
    } else {
        // Values outside 0 to 2, the unchecked, checked and indeterminate states, clear the box.
        SendMessage(h, BM_SETCHECK, (value >= 0 && value <= 2) ? WPARAM(value) : 0, 0);
    }
}

// Maps a group of radio buttons to the zero-based index of the checked one; id names the first
// button of the group. With three buttons, value 1 checks the second and clears the others, and -1
// clears them all.
void DDX_Radio(CDataExchange* pDX, int id, int& value) {
    HWND h = pDX->PrepareCtrl(id);
    if (!h)
        return;
    // Stays -1 when no button of the group is checked.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    // The group runs from the first button to the next control that starts a group.
    for (HWND c = h; c; c = GetWindow(c, GW_HWNDNEXT)) {
        // The first button normally carries WS_GROUP itself, so it is exempt from the test that
        // ends the loop.
        if (c != h && (GetWindowLong(c, GWL_STYLE) & WS_GROUP))
            break;
        // Other controls between the buttons are passed over without using up an index.
        if (!isRadio(c))
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (SendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            SendMessage(c, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

// Filling selects the first item that begins with value, so "Red" may pick "Red wine";
// DDX_CBStringExact asks for the whole text. Saving reads the text of the box itself.
void DDX_CBString(CDataExchange* pDX, int id, CString& value) {
    HWND h = pDX->PrepareCtrl(id);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = CString(textOf(h));
    } else if (SendMessage(h, CB_SELECTSTRING, WPARAM(-1),
                           reinterpret_cast<LPARAM>(value.GetString())) == CB_ERR) {
        // Not in the list: the edit shows the text (a drop-down list ignores it).
        SetWindowText(h, value);
    }
}

void DDX_CBStringExact(CDataExchange* pDX, int id, CString& value) {
    HWND h = pDX->PrepareCtrl(id);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = CString(textOf(h));
        return;
    }
    // The search only finds the index, so the selection needs a message of its own below.
    LRESULT i =
        SendMessage(h, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(value.GetString()));
    if (i == CB_ERR)
        SetWindowText(h, value);
    else
        SendMessage(h, CB_SETCURSEL, WPARAM(i), 0);
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
    HWND h = pDX->PrepareCtrl(id);
    if (!h)
        return;
    // With nothing selected, index becomes CB_ERR (-1); passing -1 back when filling clears the
    // selection.
    if (pDX->m_bSaveAndValidate)
        index = int(SendMessage(h, CB_GETCURSEL, 0, 0));
    else
        SendMessage(h, CB_SETCURSEL, WPARAM(index), 0);
}

void DDX_LBString(CDataExchange* pDX, int id, CString& value) {
    HWND h = pDX->PrepareCtrl(id);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate) {
        int i = int(SendMessage(h, LB_GETCURSEL, 0, 0));
        // LB_ERR is negative and means no selection, which is saved as an empty string and not as
        // a failure.
        if (i < 0) {
            value.Empty();
            return;
        }
        int n = int(SendMessage(h, LB_GETTEXTLEN, WPARAM(i), 0));
        // LB_GETTEXT writes a terminator after the n characters, so the buffer has one byte more
        // until it is cut back.
        std::string buf(size_t(n) + 1, '\0');
        SendMessage(h, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf.data()));
        buf.resize(size_t(n));
        value = CString(buf);
    } else {
        // Matches by prefix from the top of the list; if nothing matches, the selection stays as
        // it was.
        SendMessage(h, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(value.GetString()));
    }
}

void DDX_LBIndex(CDataExchange* pDX, int id, int& index) {
    HWND h = pDX->PrepareCtrl(id);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        index = int(SendMessage(h, LB_GETCURSEL, 0, 0));
    else
        SendMessage(h, LB_SETCURSEL, WPARAM(index), 0);
}

void DDX_Scroll(CDataExchange* pDX, int id, int& value) {
    HWND h = pDX->PrepareCtrl(id);
    if (!h)
        return;
    if (pDX->m_bSaveAndValidate)
        value = GetScrollPos(h, SB_CTL);
    else
        SetScrollPos(h, SB_CTL, value, TRUE);
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    // Attaches on the first exchange only. Later ones, in either direction, find the handle set
    // and leave both the control and the recorded last control alone.
    if (control.GetSafeHwnd())
        return;
    HWND h = pDX->PrepareCtrl(id);
    if (h)
        control.SubclassWindow(h);
}

namespace {
template <class T> void minMaxInt(CDataExchange* pDX, T value, T lo, T hi, const char* fmt) {
    // Checks only when saving, so an out-of-range member can still be shown. Both limits are
    // themselves allowed.
    if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi))
        return;
    char buf[160];
    // The format must suit T, as lo and hi are passed on unconverted; each wrapper below pairs the
    // two.
    std::snprintf(buf, sizeof buf, fmt, lo, hi);
    failWith(pDX, buf);
}
} // namespace

void DDV_MinMaxInt(CDataExchange* pDX, int value, int lo, int hi) {
    minMaxInt(pDX, value, lo, hi, "Please enter an integer between %d and %d.");
}
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT lo, UINT hi) {
    minMaxInt(pDX, value, lo, hi, "Please enter an integer between %u and %u.");
}
void DDV_MinMaxLong(CDataExchange* pDX, long value, long lo, long hi) {
    minMaxInt(pDX, value, lo, hi, "Please enter an integer between %ld and %ld.");
}
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD lo, DWORD hi) {
    minMaxInt(pDX, value, lo, hi, "Please enter an integer between %u and %u.");
}
void DDV_MinMaxShort(CDataExchange* pDX, short value, short lo, short hi) {
    minMaxInt(pDX, int(value), int(lo), int(hi), "Please enter an integer between %d and %d.");
}
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE lo, BYTE hi) {
    minMaxInt(pDX, unsigned(value), unsigned(lo), unsigned(hi),
              "Please enter an integer between %u and %u.");
}
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double lo, double hi) {
    // NaN fails both comparisons and is therefore refused.
    if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi))
        return;
    failWith(pDX, "Please enter a number between " + realString(lo, DBL_DIG) + " and " +
                      realString(hi, DBL_DIG) + ".");
}
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float lo, float hi) {
    if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi))
        return;
    failWith(pDX, "Please enter a number between " + realString(lo, FLT_DIG) + " and " +
                      realString(hi, FLT_DIG) + ".");
}
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars) {
    // When filling, this limits typing in the control recorded last, so a call placed after
    // another field's DDX would limit the wrong one. When saving, it checks the length of value.
    if (!pDX->m_bSaveAndValidate) {
        if (pDX->m_hWndLastControl)
            SendMessage(pDX->m_hWndLastControl, EM_LIMITTEXT, WPARAM(maxChars), 0);
        return;
    }
    if (value.GetLength() <= maxChars)
        return;
    char buf[96];
    std::snprintf(buf, sizeof buf, "Please enter no more than %d characters.", maxChars);
    failWith(pDX, buf);
}
