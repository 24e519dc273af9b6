// Trace lines of the window core: messages by name, windows by handle and class.
#include <ionwright/platform/windows/core/WinConstants.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>
#include <ionwright/platform/windows/core/detail/WindowTrace.h>

#include <cstdio>
#include <iterator>
#include <string>

namespace ionwright::detail {
namespace {

// Turns window activity into single text lines for TraceLine. Message numbers become names through
// a fixed table, with a numeric form for those not in it, and window handles become an address
// plus class name. The three trace functions share these helpers and differ only in the line they
// build. Nothing here changes a window, and a handle whose window no longer exists can still be
// traced.
struct Name {
    UINT message;
    const char* name;
};

// clang-format off
#define N(m) Name{m, #m}
// The standard messages, and the standard controls' own below WM_USER (unique there).
constexpr Name kNames[] = {
    N(WM_NULL), N(WM_CREATE), N(WM_DESTROY), N(WM_MOVE), N(WM_SIZE), N(WM_ACTIVATE),
    N(WM_SETFOCUS), N(WM_KILLFOCUS), N(WM_ENABLE), N(WM_SETREDRAW), N(WM_SETTEXT), N(WM_GETTEXT),
    N(WM_GETTEXTLENGTH), N(WM_PAINT), N(WM_CLOSE), N(WM_QUIT), N(WM_ERASEBKGND),
    N(WM_SYSCOLORCHANGE), N(WM_SHOWWINDOW), N(WM_ACTIVATEAPP), N(WM_CANCELMODE), N(WM_SETCURSOR),
    N(WM_MOUSEACTIVATE), N(WM_CHILDACTIVATE), N(WM_GETMINMAXINFO), N(WM_NEXTDLGCTL),
    N(WM_DRAWITEM), N(WM_MEASUREITEM), N(WM_SETFONT), N(WM_GETFONT), N(WM_WINDOWPOSCHANGING),
    N(WM_WINDOWPOSCHANGED), N(WM_NOTIFY), N(WM_HELP), N(WM_CONTEXTMENU), N(WM_STYLECHANGING),
    N(WM_STYLECHANGED), N(WM_GETICON), N(WM_SETICON), N(WM_NCCREATE), N(WM_NCDESTROY),
    N(WM_NCCALCSIZE), N(WM_NCHITTEST), N(WM_NCPAINT), N(WM_NCACTIVATE), N(WM_GETDLGCODE),
    N(WM_NCMOUSEMOVE), N(WM_NCLBUTTONDOWN), N(WM_NCLBUTTONUP), N(EM_GETSEL), N(EM_SETSEL),
    N(EM_GETRECT), N(EM_SETRECT), N(EM_SCROLL), N(EM_LINESCROLL), N(EM_SCROLLCARET),
    N(EM_GETMODIFY), N(EM_SETMODIFY), N(EM_GETLINECOUNT), N(EM_LINEINDEX), N(EM_LINELENGTH),
    N(EM_REPLACESEL), N(EM_GETLINE), N(EM_LIMITTEXT), N(EM_CANUNDO), N(EM_UNDO),
    N(EM_LINEFROMCHAR), N(EM_SETPASSWORDCHAR), N(EM_EMPTYUNDOBUFFER), N(EM_SETREADONLY),
    N(EM_GETPASSWORDCHAR), N(EM_SETMARGINS), N(EM_GETLIMITTEXT), N(SBM_SETPOS), N(SBM_GETPOS),
    N(SBM_SETRANGE), N(SBM_GETRANGE), N(SBM_ENABLE_ARROWS), N(SBM_SETRANGEREDRAW),
    N(SBM_SETSCROLLINFO), N(SBM_GETSCROLLINFO), N(BM_GETCHECK), N(BM_SETCHECK), N(BM_GETSTATE),
    N(BM_SETSTATE), N(BM_SETSTYLE), N(BM_CLICK), N(BM_GETIMAGE), N(BM_SETIMAGE), N(WM_KEYDOWN),
    N(WM_KEYUP), N(WM_CHAR), N(WM_DEADCHAR), N(WM_SYSKEYDOWN), N(WM_SYSKEYUP), N(WM_SYSCHAR),
    N(WM_INITDIALOG), N(WM_COMMAND), N(WM_SYSCOMMAND), N(WM_TIMER), N(WM_HSCROLL), N(WM_VSCROLL),
    N(WM_INITMENU), N(WM_INITMENUPOPUP), N(WM_MENUSELECT), N(WM_ENTERIDLE), N(WM_CTLCOLORMSGBOX),
    N(WM_CTLCOLOREDIT), N(WM_CTLCOLORLISTBOX), N(WM_CTLCOLORBTN), N(WM_CTLCOLORDLG),
    N(WM_CTLCOLORSCROLLBAR), N(WM_CTLCOLORSTATIC), N(CB_GETEDITSEL), N(CB_LIMITTEXT),
    N(CB_SETEDITSEL), N(CB_ADDSTRING), N(CB_DELETESTRING), N(CB_DIR), N(CB_GETCOUNT),
    N(CB_GETCURSEL), N(CB_GETLBTEXT), N(CB_GETLBTEXTLEN), N(CB_INSERTSTRING), N(CB_RESETCONTENT),
    N(CB_FINDSTRING), N(CB_SELECTSTRING), N(CB_SETCURSEL), N(CB_SHOWDROPDOWN), N(CB_GETITEMDATA),
    N(CB_SETITEMDATA), N(CB_GETDROPPEDCONTROLRECT), N(CB_SETITEMHEIGHT), N(CB_GETITEMHEIGHT),
    N(CB_SETEXTENDEDUI), N(CB_GETEXTENDEDUI), N(CB_GETDROPPEDSTATE), N(CB_FINDSTRINGEXACT),
    N(LB_ADDSTRING), N(LB_INSERTSTRING), N(LB_DELETESTRING), N(LB_RESETCONTENT), N(LB_SETSEL),
    N(LB_SETCURSEL), N(LB_GETSEL), N(LB_GETCURSEL), N(LB_GETTEXT), N(LB_GETTEXTLEN),
    N(LB_GETCOUNT), N(LB_SELECTSTRING), N(LB_GETTOPINDEX), N(LB_FINDSTRING), N(LB_GETSELCOUNT),
    N(LB_GETSELITEMS), N(LB_SETTABSTOPS), N(LB_SETTOPINDEX), N(LB_GETITEMRECT), N(LB_GETITEMDATA),
    N(LB_SETITEMDATA), N(LB_SETITEMHEIGHT), N(LB_GETITEMHEIGHT), N(LB_FINDSTRINGEXACT),
    N(WM_MOUSEMOVE), N(WM_LBUTTONDOWN), N(WM_LBUTTONUP), N(WM_LBUTTONDBLCLK), N(WM_RBUTTONDOWN),
    N(WM_RBUTTONUP), N(WM_RBUTTONDBLCLK), N(WM_MBUTTONDOWN), N(WM_MBUTTONUP), N(WM_MBUTTONDBLCLK),
    N(WM_MOUSEWHEEL), N(WM_PARENTNOTIFY), N(WM_ENTERMENULOOP), N(WM_EXITMENULOOP),
    N(WM_CAPTURECHANGED), N(WM_MDIACTIVATE), N(WM_MOUSEHOVER), N(WM_MOUSELEAVE), N(WM_CUT),
    N(WM_COPY), N(WM_PASTE), N(WM_CLEAR), N(WM_UNDO), N(WM_PRINT), N(WM_PRINTCLIENT),
    N(WM_SIZEPARENT), N(WM_IDLEUPDATECMDUI), N(WM_INITIALUPDATE)
};
#undef N
// clang-format on

// "0x10010 Edit", or "none".
std::string describe(HWND hwnd) {
    if (!hwnd)
        return "none";
    // Room for a 64-bit address in hexadecimal with its prefix and terminator.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", static_cast<void*>(hwnd));
    std::string s = buf;
    // Looked up at the time of tracing, so a handle that outlived its window prints as its address
    // and "(gone)".
    auto w = findWindow(hwnd);
    if (!w)
        return s + " (gone)";
    // A window record without a class prints "?" in place of the name.
    return s + " " + (w->cls ? w->cls->name : std::string("?"));
}

} // namespace

// Returns either a string literal from the table or the caller's buffer, so the result must not be
// used after the buffer goes out of scope. The table is searched from the start on each call, and
// a listed name takes precedence over the numeric forms.
const char* messageName(UINT message, char (&buffer)[24]) {
    for (const Name& n : kNames)
        if (n.message == message)
            return n.name;
    // The ranges are tested from the highest down, since each test has only a lower bound; testing
    // WM_USER first would also catch the WM_APP and registered messages. For example, 0x8005 gives
    // "WM_APP+0x5" and 0x0412 gives "WM_USER+0x12". The longest result, "registered 0x" with eight
    // digits, takes 22 bytes with its terminator and fits the buffer of 24.
    if (message >= 0xC000)
        std::snprintf(buffer, sizeof buffer, "registered 0x%04X", message);
    else if (message >= WM_APP)
        std::snprintf(buffer, sizeof buffer, "WM_APP+0x%X", message - WM_APP);
    else if (message >= WM_USER)
        std::snprintf(buffer, sizeof buffer, "WM_USER+0x%X", message - WM_USER);
    else
        std::snprintf(buffer, sizeof buffer, "0x%04X", message);
    return buffer;
}

// The verb and the optional note come from the caller; a null note adds nothing, not even a space.
// With the verb "send", a line reads "windows: send WM_SIZE to 0x10010 Edit wParam=0x0
// lParam=0x500064".
void traceMessage(const char* verb, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                  const char* note) {
    // Has to live until TraceLine returns, as messageName may hand back a pointer into it.
    char buf[24];
    // A null handle here means a message posted to a thread rather than a window, so it is worded
    // differently from the "none" of describe. The string is kept in a variable so that its
    // c_str() stays valid for the call.
    std::string to = hwnd ? describe(hwnd) : std::string("the thread");
    // The casts match %llx whatever the pointer size. A negative lParam is sign-extended, so -1
    // prints as sixteen f digits.
    TraceLine("windows: %s %s to %s wParam=0x%llx lParam=0x%llx%s%s", verb,
              messageName(message, buf), to.c_str(), static_cast<unsigned long long>(wParam),
              static_cast<unsigned long long>(lParam), note ? " " : "", note ? note : "");
}

// A null relation leaves out the bracketed part and ignores the other window. Otherwise the line
// ends like "(parent 0x10008 Frame)", or "(parent none)" when the other handle is null.
void traceWindow(const char* what, HWND hwnd, const char* relation, HWND other) {
    std::string target = describe(hwnd);
    if (relation) {
        std::string related = describe(other);
        TraceLine("windows: %s %s (%s %s)", what, target.c_str(), relation, related.c_str());
    } else {
        TraceLine("windows: %s %s", what, target.c_str());
    }
}

// Prints the area as left,top-right,bottom, so a rectangle 100 wide and 20 high at the origin
// reads "0,0-100,20", followed by " erase" when that flag is set.
void tracePaint(HWND hwnd, const RECT& area, bool erase) {
    std::string target = describe(hwnd);
    // The coordinates are cast to long to agree with %ld, whatever integer type RECT uses for
    // them.
    TraceLine("windows: paint %s %ld,%ld-%ld,%ld%s", target.c_str(), long(area.left),
              long(area.top), long(area.right), long(area.bottom), erase ? " erase" : "");
}

} // namespace ionwright::detail
