/*
 * Turns a table written in a class's source into calls of its member handlers. BEGIN_MESSAGE_MAP
 * opens a static array inside GetThisMessageMap, and END_MESSAGE_MAP closes it and links it to the
 * base class's map. An entry pairs the numbers to match with a small function that casts the
 * target to the listing class, unpacks the MessageCall and calls the handler. The handler's result
 * goes back through the MessageCall, while the entry's BOOL says whether the message was taken.
 * Entries answer TRUE, except the _EX forms and ON_WM_CTLCOLOR_REFLECT, where the handler's return
 * value decides.
 */
#pragma once
// Command targets and message maps. A class lists the messages it handles between
// BEGIN_MESSAGE_MAP(theClass, baseClass) and END_MESSAGE_MAP(); the window looks a message up
// in its class's map, then in the base classes' maps, and hands what no entry takes to
// DefWindowProc. Member handlers are named as `&CMyDialog::OnOK`.
#include <ionwright/platform/Object.h>
#include <ionwright/platform/windows/core/WinConstants.h>
#include <ionwright/platform/windows/core/WinTypes.h>

#include <type_traits>

class CCmdTarget;
class CWnd;
class CDC;
class CScrollBar;
class CCmdUI;

namespace ionwright {
// One message on its way through a map: the raw words, the cracked command or notification,
// and where the handler leaves its result.
struct MessageCall {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Control or command id; range and command _EX entries hand it to the handler, so one handler
    // can tell several ids apart.
    UINT id = 0;
    // Notification code. The control colour entries read the CTLCOLOR_ kind from here instead.
    UINT code = 0;
    NMHDR* notify = nullptr;
    // Passed to the handler as it is by the ON_UPDATE_COMMAND_UI entries, so it has to be set
    // before such an entry is called.
    CCmdUI* cmdUI = nullptr;
    // Notification handlers write their answer through this pointer, not into result, so it has to
    // point to a live LRESULT before one of them is called.
    LRESULT* notifyResult = nullptr;
    // Stays 0 for entries that store nothing, such as those for void handlers.
    LRESULT result = 0;
};
using MessageHandler = BOOL (*)(CCmdTarget*, MessageCall&);

// Handles in the cracked forms the handlers take.
CWnd* wndFromHandle(HWND hwnd);
CScrollBar* scrollBarFromHandle(HWND hwnd);
CDC* dcFromHandle(HDC dc);

namespace detail {
// Lets ON_MESSAGE accept handlers that return nothing as well as those that return a value. The
// decltype only inspects the call without making it, and if constexpr drops the branch that does
// not fit, so a void call is never cast to LRESULT.
template <class T, class F, class... A> LRESULT callForResult(T* obj, F fn, A... args) {
    if constexpr (std::is_void_v<decltype((obj->*fn)(args...))>) {
        (obj->*fn)(args...);
        // A void handler counts as having answered 0.
        return 0;
    } else {
        return LRESULT((obj->*fn)(args...));
    }
}
} // namespace detail
} // namespace ionwright

// Entries taking reflected messages (a control handling its own notifications) are filed under
// this base plus the message.
constexpr UINT WM_REFLECT_BASE = 0xBC00;
// All the WM_CTLCOLOR* messages map to this one entry.
constexpr UINT WM_CTLCOLOR = 0x0019;
// The kinds follow the order of the system's messages from WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC,
// so a kind is the message number minus WM_CTLCOLORMSGBOX: WM_CTLCOLOREDIT gives 0x0133 - 0x0132 =
// 1.
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

// A plain aggregate that the macros fill by position. Adding or moving a field means changing
// IW_MAP_ENTRY, both registered-message macros and the closing entry in END_MESSAGE_MAP together.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // window message; WM_COMMAND or WM_NOTIFY for command and notify entries
    UINT nCode;    // notification code of command and notify entries
    UINT nID;      // first control or command id
    UINT nLastID;  // last id of a range
    const UINT* pnRegistered; // registered message: the variable holding its id
    ionwright::MessageHandler pfn;
};

// One class's table and the way to the next one up; following pfnGetBaseMap again and again walks
// the class hierarchy.
struct AFX_MSGMAP {
    // A function instead of a pointer to the map, so the base map is built when first asked for
    // and no order of static initialisation between source files matters.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    // No count is stored; the all-zero entry marks the end.
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Packs two pointers into the single extra argument that OnCmdMsg has for a notification.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// The state a command-enabling handler sets; the window system asks no handler for it, so it
// keeps what it is told.
class CCmdUI {
public:
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE) { m_bEnabled = on; }
    // Keeps the number as given, so a third state such as 2 survives.
    virtual void SetCheck(int check = 1) { m_nCheck = check; }
    // Shares m_nCheck with SetCheck, so the later of the two calls wins.
    virtual void SetRadio(BOOL on = TRUE) { m_nCheck = on ? 1 : 0; }
    // The text is dropped; only a derived class can show it.
    virtual void SetText(LPCSTR) {}
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CWnd* m_pOther = nullptr;
    // Enabled until a handler says otherwise.
    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Offers a command (code = its notification code), a notification (code =
    // MAKELONG(code, WM_NOTIFY), extra = AFX_NOTIFY*) or an enabling request
    // (CN_UPDATE_COMMAND_UI, extra = CCmdUI*) to this object's map.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);

    // Looks the message up in the maps for window-message entries (not commands).
    BOOL DispatchMapMessage(ionwright::MessageCall& call, UINT lookupMessage);
    // Looks the command, notification or reflected message up in the maps.
    BOOL DispatchMapCommand(UINT mapMessage, UINT id, UINT code, ionwright::MessageCall& call);

protected:
    // The static form names the map of one particular class, which is what a derived map's base
    // link needs. The virtual form below finds the map of the object's most derived class that
    // declares one, where a lookup starts.
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

// Leaves the access at protected, so members declared after it are protected until the next access
// specifier.
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens the function and the array but closes neither, so it must be paired with END_MESSAGE_MAP
// and only entries may stand between them. The aliases let the entry macros name the class without
// being told it. A base class without its own map works too, because the name then resolves to the
// map it inherits.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Adds the all-zero closing entry, then the map itself. Both are function-local statics, so they
// are set up once and the returned pointer stays valid for the rest of the program.
#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, 0, nullptr, nullptr }                                                               \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};  \
    return &messageMap;                                                                            \
    }

// Builds one entry whose function casts the target to the class owning the map. The lambda
// captures nothing, which is what lets it convert to a plain MessageHandler pointer. The body must
// return a BOOL on its own, and commas in it have to stand inside parentheses, or the preprocessor
// would split it into further arguments. The UINT casts keep signed constants from being narrowing
// errors inside the braces, and the void casts silence warnings for bodies that use neither name.
#define IW_MAP_ENTRY(iwMsg, iwCode, iwId, iwLast, iwBody)                                          \
    {UINT(iwMsg),                                                                                  \
     UINT(iwCode),                                                                                 \
     UINT(iwId),                                                                                   \
     UINT(iwLast),                                                                                 \
     nullptr,                                                                                      \
     [](CCmdTarget* iwTarget, ::ionwright::MessageCall& c) -> BOOL {                               \
         ThisClass* self = static_cast<ThisClass*>(iwTarget);                                      \
         (void)self;                                                                               \
         (void)c;                                                                                  \
         iwBody                                                                                    \
     }},

// Commands and control notifications (WM_COMMAND).
#define ON_COMMAND(iwId, memberFxn)                                                                \
    IW_MAP_ENTRY(WM_COMMAND, CN_COMMAND, iwId, iwId, (self->*(memberFxn))(); return TRUE;)
// The handler gets the id and decides: a zero answer reports the command as not taken.
#define ON_COMMAND_EX(iwId, memberFxn)                                                             \
    IW_MAP_ENTRY(WM_COMMAND, CN_COMMAND, iwId, iwId,                                               \
                 return (self->*(memberFxn))(c.id) ? TRUE : FALSE;)
// Both ends belong to the range. With ids 100 to 104, choosing 102 calls the one handler with 102.
#define ON_COMMAND_RANGE(iwId, iwIdLast, memberFxn)                                                \
    IW_MAP_ENTRY(WM_COMMAND, CN_COMMAND, iwId, iwIdLast, (self->*(memberFxn))(c.id); return TRUE;)
// Joins the two forms above: one handler for a range, free to decline single ids.
#define ON_COMMAND_EX_RANGE(iwId, iwIdLast, memberFxn)                                             \
    IW_MAP_ENTRY(WM_COMMAND, CN_COMMAND, iwId, iwIdLast,                                           \
                 return (self->*(memberFxn))(c.id) ? TRUE : FALSE;)
// Enabling requests are filed under WM_COMMAND like the commands themselves; only the code tells
// the two apart, so one id can have an entry of each kind.
#define ON_UPDATE_COMMAND_UI(iwId, memberFxn)                                                      \
    IW_MAP_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, iwId, iwId, (self->*(memberFxn))(c.cmdUI);      \
                 return TRUE;)
// Unlike ON_COMMAND_RANGE, this hands over no id, only the CCmdUI.
#define ON_UPDATE_COMMAND_UI_RANGE(iwId, iwIdLast, memberFxn)                                      \
    IW_MAP_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, iwId, iwIdLast, (self->*(memberFxn))(c.cmdUI);  \
                 return TRUE;)
// WM_COMMAND carries the notification code in 16 bits, so the entry's code is cut to a WORD to
// compare equal. The handler gets no arguments.
#define ON_CONTROL(iwCode, iwId, memberFxn)                                                        \
    IW_MAP_ENTRY(WM_COMMAND, WORD(iwCode), iwId, iwId, (self->*(memberFxn))(); return TRUE;)
// Passes the control's id, since several controls share the handler.
#define ON_CONTROL_RANGE(iwCode, iwId, iwIdLast, memberFxn)                                        \
    IW_MAP_ENTRY(WM_COMMAND, WORD(iwCode), iwId, iwIdLast, (self->*(memberFxn))(c.id); return TRUE;)
// For a control handling its own notification, so no id is needed and both id fields are 0. The
// message is filed as 0xBC00 + 0x0111 = 0xBD11, which keeps it apart from the WM_COMMAND entries
// for child controls.
#define ON_CONTROL_REFLECT(iwCode, memberFxn)                                                      \
    IW_MAP_ENTRY(WM_REFLECT_BASE + WM_COMMAND, WORD(iwCode), 0, 0, (self->*(memberFxn))();         \
                 return TRUE;)
// The handler returns whether it took the notification; zero reports it as not taken.
#define ON_CONTROL_REFLECT_EX(iwCode, memberFxn)                                                   \
    IW_MAP_ENTRY(WM_REFLECT_BASE + WM_COMMAND, WORD(iwCode), 0, 0,                                 \
                 return (self->*(memberFxn))() ? TRUE : FALSE;)

// The shorthands from here on only fix the notification code. Codes are numbered per kind of
// control: BN_CLICKED and STN_CLICKED are both 0, so the id has to belong to the kind of control
// the macro is named for.
#define ON_BN_CLICKED(iwId, memberFxn) ON_CONTROL(BN_CLICKED, iwId, memberFxn)
#define ON_BN_DOUBLECLICKED(iwId, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, iwId, memberFxn)
#define ON_BN_SETFOCUS(iwId, memberFxn) ON_CONTROL(BN_SETFOCUS, iwId, memberFxn)
#define ON_BN_KILLFOCUS(iwId, memberFxn) ON_CONTROL(BN_KILLFOCUS, iwId, memberFxn)
// An edit control sends EN_CHANGE after it has redrawn the new text and EN_UPDATE before that, so
// resizing the control to fit belongs in the latter.
#define ON_EN_CHANGE(iwId, memberFxn) ON_CONTROL(EN_CHANGE, iwId, memberFxn)
#define ON_EN_UPDATE(iwId, memberFxn) ON_CONTROL(EN_UPDATE, iwId, memberFxn)
#define ON_EN_SETFOCUS(iwId, memberFxn) ON_CONTROL(EN_SETFOCUS, iwId, memberFxn)
#define ON_EN_KILLFOCUS(iwId, memberFxn) ON_CONTROL(EN_KILLFOCUS, iwId, memberFxn)
#define ON_EN_MAXTEXT(iwId, memberFxn) ON_CONTROL(EN_MAXTEXT, iwId, memberFxn)
// Arrives before the combo box has copied the choice into its edit field, so a handler should read
// the selected list item and not the window text.
#define ON_CBN_SELCHANGE(iwId, memberFxn) ON_CONTROL(CBN_SELCHANGE, iwId, memberFxn)
#define ON_CBN_DBLCLK(iwId, memberFxn) ON_CONTROL(CBN_DBLCLK, iwId, memberFxn)
#define ON_CBN_SETFOCUS(iwId, memberFxn) ON_CONTROL(CBN_SETFOCUS, iwId, memberFxn)
#define ON_CBN_KILLFOCUS(iwId, memberFxn) ON_CONTROL(CBN_KILLFOCUS, iwId, memberFxn)
#define ON_CBN_EDITCHANGE(iwId, memberFxn) ON_CONTROL(CBN_EDITCHANGE, iwId, memberFxn)
#define ON_CBN_EDITUPDATE(iwId, memberFxn) ON_CONTROL(CBN_EDITUPDATE, iwId, memberFxn)
#define ON_CBN_DROPDOWN(iwId, memberFxn) ON_CONTROL(CBN_DROPDOWN, iwId, memberFxn)
#define ON_CBN_CLOSEUP(iwId, memberFxn) ON_CONTROL(CBN_CLOSEUP, iwId, memberFxn)
// Says the choice was accepted, where CBN_SELENDCANCEL says that it is to be ignored.
#define ON_CBN_SELENDOK(iwId, memberFxn) ON_CONTROL(CBN_SELENDOK, iwId, memberFxn)
#define ON_CBN_SELENDCANCEL(iwId, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, iwId, memberFxn)
// List boxes send this and the double-click code only with the LBS_NOTIFY style.
#define ON_LBN_SELCHANGE(iwId, memberFxn) ON_CONTROL(LBN_SELCHANGE, iwId, memberFxn)
#define ON_LBN_DBLCLK(iwId, memberFxn) ON_CONTROL(LBN_DBLCLK, iwId, memberFxn)
#define ON_LBN_SETFOCUS(iwId, memberFxn) ON_CONTROL(LBN_SETFOCUS, iwId, memberFxn)
#define ON_LBN_KILLFOCUS(iwId, memberFxn) ON_CONTROL(LBN_KILLFOCUS, iwId, memberFxn)
// Static controls send click codes only with the SS_NOTIFY style.
#define ON_STN_CLICKED(iwId, memberFxn) ON_CONTROL(STN_CLICKED, iwId, memberFxn)
#define ON_STN_DBLCLK(iwId, memberFxn) ON_CONTROL(STN_DBLCLK, iwId, memberFxn)

// Notifications (WM_NOTIFY).
#define ON_NOTIFY(iwCode, iwId, memberFxn)                                                         \
    IW_MAP_ENTRY(WM_NOTIFY, iwCode, iwId, iwId, (self->*(memberFxn))(c.notify, c.notifyResult);    \
                 return TRUE;)
// The id comes first in the handler's arguments, before the header and the result pointer.
#define ON_NOTIFY_RANGE(iwCode, iwId, iwIdLast, memberFxn)                                         \
    IW_MAP_ENTRY(WM_NOTIFY, iwCode, iwId, iwIdLast,                                                \
                 (self->*(memberFxn))(c.id, c.notify, c.notifyResult);                             \
                 return TRUE;)
// Takes the same three arguments as the range form although only one id can match, and the
// handler's answer decides whether the notification counts as taken.
#define ON_NOTIFY_EX(iwCode, iwId, memberFxn)                                                      \
    IW_MAP_ENTRY(WM_NOTIFY, iwCode, iwId, iwId,                                                    \
                 return (self->*(memberFxn))(c.id, c.notify, c.notifyResult) ? TRUE : FALSE;)
#define ON_NOTIFY_EX_RANGE(iwCode, iwId, iwIdLast, memberFxn)                                      \
    IW_MAP_ENTRY(WM_NOTIFY, iwCode, iwId, iwIdLast,                                                \
                 return (self->*(memberFxn))(c.id, c.notify, c.notifyResult) ? TRUE : FALSE;)
// The control handles its own notification, so the handler gets no id and the entry stores 0 for
// it.
#define ON_NOTIFY_REFLECT(iwCode, memberFxn)                                                       \
    IW_MAP_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, iwCode, 0, 0,                                        \
                 (self->*(memberFxn))(c.notify, c.notifyResult);                                   \
                 return TRUE;)
// As above, but a zero answer reports the notification as not taken.
#define ON_NOTIFY_REFLECT_EX(iwCode, memberFxn)                                                    \
    IW_MAP_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, iwCode, 0, 0,                                        \
                 return (self->*(memberFxn))(c.notify, c.notifyResult) ? TRUE : FALSE;)

// Any message by number, or by a registered id held in a variable.
#define ON_MESSAGE(iwMessage, memberFxn)                                                           \
    IW_MAP_ENTRY(iwMessage, 0, 0, 0,                                                               \
                 c.result =                                                                        \
                     ::ionwright::detail::callForResult(self, memberFxn, c.wParam, c.lParam);      \
                 return TRUE;)
// Written out by hand because IW_MAP_ENTRY sets pnRegistered to null. The entry stores the
// variable's address and not its value, so the id may be registered after the table is built, but
// the variable must live as long as the program. 0xC000 is where the range of registered messages
// begins and does not name this particular message.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                         \
    {0xC000,                                                                                       \
     0,                                                                                            \
     0,                                                                                            \
     0,                                                                                            \
     &(nMessageVariable),                                                                          \
     [](CCmdTarget* iwTarget, ::ionwright::MessageCall& c) -> BOOL {                               \
         c.result = ::ionwright::detail::callForResult(static_cast<ThisClass*>(iwTarget),          \
                                                       memberFxn, c.wParam, c.lParam);             \
         return TRUE;                                                                              \
     }},
// Messages posted to a thread (no window), for CWinThread maps.
#define ON_THREAD_MESSAGE(iwMessage, memberFxn)                                                    \
    IW_MAP_ENTRY(iwMessage, 0, 0, 0, (self->*(memberFxn))(c.wParam, c.lParam); return TRUE;)
// Stores no result, because nobody waits for the answer to a posted message.
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn)                                  \
    {0xC000,                                                                                       \
     0,                                                                                            \
     0,                                                                                            \
     0,                                                                                            \
     &(nMessageVariable),                                                                          \
     [](CCmdTarget* iwTarget, ::ionwright::MessageCall& c) -> BOOL {                               \
         (static_cast<ThisClass*>(iwTarget)->*(memberFxn))(c.wParam, c.lParam);                    \
         return TRUE;                                                                              \
     }},

// Window messages cracked into the framework's handler arguments.
#define IW_WM(iwMsg, iwBody) IW_MAP_ENTRY(iwMsg, 0, 0, 0, iwBody return TRUE;)
// Any answer but -1 becomes 0, so an OnCreate returning 5 still lets the window live, while -1
// stops its creation.
#define ON_WM_CREATE()                                                                             \
    IW_WM(WM_CREATE,                                                                               \
          c.result = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c.lParam)) == -1 ? -1 : 0;)
#define ON_WM_DESTROY() IW_WM(WM_DESTROY, self->OnDestroy();)
#define ON_WM_NCDESTROY() IW_WM(WM_NCDESTROY, self->OnNcDestroy();)
#define ON_WM_CLOSE() IW_WM(WM_CLOSE, self->OnClose();)
// The type is in wParam and the new client size in the two halves of lParam: 0x00C80140 gives a
// width of 0x0140 = 320 and a height of 0x00C8 = 200.
#define ON_WM_SIZE()                                                                               \
    IW_WM(WM_SIZE, self->OnSize(UINT(c.wParam), GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam));)
// The halves are read as signed numbers, since a window can lie left of or above the origin:
// 0xFFF6 is -10.
#define ON_WM_MOVE() IW_WM(WM_MOVE, self->OnMove(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam));)
#define ON_WM_TIMER() IW_WM(WM_TIMER, self->OnTimer(UINT_PTR(c.wParam));)
#define ON_WM_PAINT() IW_WM(WM_PAINT, self->OnPaint();)
#define ON_WM_NCPAINT() IW_WM(WM_NCPAINT, self->OnNcPaint();)
// The result tells the system whether the background is done; zero leaves it marked for erasing
// when painting begins.
#define ON_WM_ERASEBKGND()                                                                         \
    IW_WM(WM_ERASEBKGND, c.result = self->OnEraseBkgnd(                                            \
                             ::ionwright::dcFromHandle(reinterpret_cast<HDC>(c.wParam)));)
// One entry for all kinds of control, with the kind taken from c.code. The brush the handler
// returns travels back as the message result.
#define ON_WM_CTLCOLOR()                                                                           \
    IW_WM(WM_CTLCOLOR,                                                                             \
          c.result = LRESULT(self->OnCtlColor(                                                     \
              ::ionwright::dcFromHandle(reinterpret_cast<HDC>(c.wParam)),                          \
              ::ionwright::wndFromHandle(reinterpret_cast<HWND>(c.lParam)), c.code));)
// The control colours itself, so no window is passed. A null brush makes the entry answer FALSE,
// which declines the message instead of returning an empty result as final.
#define ON_WM_CTLCOLOR_REFLECT()                                                                   \
    IW_MAP_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0,                                           \
                 c.result = LRESULT(self->CtlColor(                                                \
                     ::ionwright::dcFromHandle(reinterpret_cast<HDC>(c.wParam)), c.code));         \
                 return c.result != 0;)
// The position is read as a signed 16-bit number before widening, so 0xFFFE becomes -2 and a
// handler casting its UINT back to int gets -2 again, not 65534. For the window's own scroll bars,
// as opposed to a scroll bar control, lParam holds no handle.
#define ON_WM_HSCROLL()                                                                            \
    IW_WM(WM_HSCROLL,                                                                              \
          self->OnHScroll(UINT(LOWORD(c.wParam)), UINT(short(HIWORD(c.wParam))),                   \
                          ::ionwright::scrollBarFromHandle(reinterpret_cast<HWND>(c.lParam)));)
#define ON_WM_VSCROLL()                                                                            \
    IW_WM(WM_VSCROLL,                                                                              \
          self->OnVScroll(UINT(LOWORD(c.wParam)), UINT(short(HIWORD(c.wParam))),                   \
                          ::ionwright::scrollBarFromHandle(reinterpret_cast<HWND>(c.lParam)));)
// The scroll bar itself is the handler's object, so only the code and position are passed.
#define ON_WM_HSCROLL_REFLECT()                                                                    \
    IW_MAP_ENTRY(WM_REFLECT_BASE + WM_HSCROLL, 0, 0, 0,                                            \
                 self->HScroll(UINT(LOWORD(c.wParam)), UINT(short(HIWORD(c.wParam))));             \
                 return TRUE;)
#define ON_WM_VSCROLL_REFLECT()                                                                    \
    IW_MAP_ENTRY(WM_REFLECT_BASE + WM_VSCROLL, 0, 0, 0,                                            \
                 self->VScroll(UINT(LOWORD(c.wParam)), UINT(short(HIWORD(c.wParam))));             \
                 return TRUE;)
// The button and key flags come from wParam. The coordinates are signed because a window that has
// captured the mouse also sees positions left of or above its client area.
#define IW_MOUSE(iwMsg, iwFn)                                                                      \
    IW_WM(iwMsg,                                                                                   \
          self->iwFn(UINT(c.wParam), CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)));)
#define ON_WM_MOUSEMOVE() IW_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() IW_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() IW_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() IW_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() IW_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() IW_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MBUTTONDOWN() IW_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() IW_MOUSE(WM_MBUTTONUP, OnMButtonUp)
// Sent only after TrackMouseEvent has asked for it, and once per request; the same holds for
// WM_MOUSELEAVE.
#define ON_WM_MOUSEHOVER() IW_MOUSE(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_MOUSELEAVE() IW_WM(WM_MOUSELEAVE, self->OnMouseLeave();)
// The distance is signed: a high word of 0xFF88 is -120, one notch towards the user. The point is
// in screen coordinates, unlike those of the other mouse messages with a position here.
#define ON_WM_MOUSEWHEEL()                                                                         \
    IW_WM(WM_MOUSEWHEEL,                                                                           \
          c.result = self->OnMouseWheel(UINT(LOWORD(c.wParam)), short(HIWORD(c.wParam)),           \
                                        CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)));)
// Splits lParam into the repeat count and the flags: 0x001E0001 gives a count of 1 and flags of
// 0x001E. Only the low eight bits of the flags are the scan code.
#define IW_KEY(iwMsg, iwFn)                                                                        \
    IW_WM(iwMsg, self->iwFn(UINT(c.wParam), UINT(LOWORD(c.lParam)), UINT(HIWORD(c.lParam)));)
#define ON_WM_KEYDOWN() IW_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() IW_KEY(WM_KEYUP, OnKeyUp)
// Here the first argument is a character, not a virtual key as in the key down and key up entries.
#define ON_WM_CHAR() IW_KEY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() IW_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSCHAR() IW_KEY(WM_SYSCHAR, OnSysChar)
// wParam names the window that is losing the focus and may be null.
#define ON_WM_SETFOCUS()                                                                           \
    IW_WM(WM_SETFOCUS,                                                                             \
          self->OnSetFocus(::ionwright::wndFromHandle(reinterpret_cast<HWND>(c.wParam)));)
// Here wParam names the window that is gaining the focus, and may be null as well.
#define ON_WM_KILLFOCUS()                                                                          \
    IW_WM(WM_KILLFOCUS,                                                                            \
          self->OnKillFocus(::ionwright::wndFromHandle(reinterpret_cast<HWND>(c.wParam)));)
// The status is 0 when the message comes from a ShowWindow call.
#define ON_WM_SHOWWINDOW() IW_WM(WM_SHOWWINDOW, self->OnShowWindow(BOOL(c.wParam), UINT(c.lParam));)
#define ON_WM_ENABLE() IW_WM(WM_ENABLE, self->OnEnable(BOOL(c.wParam));)
#define ON_WM_GETDLGCODE() IW_WM(WM_GETDLGCODE, c.result = LRESULT(self->OnGetDlgCode());)
// The system uses the low four bits of the command itself, so a handler has to mask with 0xFFF0
// before comparing it with an SC_ constant.
#define ON_WM_SYSCOMMAND() IW_WM(WM_SYSCOMMAND, self->OnSysCommand(UINT(c.wParam), c.lParam);)
// The point is in screen coordinates. Opened from the keyboard, the menu has the point (-1, -1),
// which the signed reading preserves.
#define ON_WM_CONTEXTMENU()                                                                        \
    IW_WM(WM_CONTEXTMENU,                                                                          \
          self->OnContextMenu(::ionwright::wndFromHandle(reinterpret_cast<HWND>(c.wParam)),        \
                              CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)));)
#define ON_WM_ENTERIDLE()                                                                          \
    IW_WM(WM_ENTERIDLE, self->OnEnterIdle(UINT(c.wParam), ::ionwright::wndFromHandle(              \
                                                              reinterpret_cast<HWND>(c.lParam)));)
// wParam holds two values: the activation state in the low word and a nonzero high word if the
// window is minimised.
#define ON_WM_ACTIVATE()                                                                           \
    IW_WM(WM_ACTIVATE,                                                                             \
          self->OnActivate(UINT(LOWORD(c.wParam)),                                                 \
                           ::ionwright::wndFromHandle(reinterpret_cast<HWND>(c.lParam)),           \
                           BOOL(HIWORD(c.wParam)));)
// The argument is the window gaining the capture, not the one losing it.
#define ON_WM_CAPTURECHANGED()                                                                     \
    IW_WM(WM_CAPTURECHANGED,                                                                       \
          self->OnCaptureChanged(::ionwright::wndFromHandle(reinterpret_cast<HWND>(c.lParam)));)
// The handler gets the sender's own structure, so the limits it writes there take effect without a
// result.
#define ON_WM_GETMINMAXINFO()                                                                      \
    IW_WM(WM_GETMINMAXINFO, self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(c.lParam));)
// Changes written into the structure alter the move or resize about to happen; by
// WM_WINDOWPOSCHANGED it has already taken place.
#define ON_WM_WINDOWPOSCHANGING()                                                                  \
    IW_WM(WM_WINDOWPOSCHANGING, self->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(c.lParam));)
#define ON_WM_WINDOWPOSCHANGED()                                                                   \
    IW_WM(WM_WINDOWPOSCHANGED, self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(c.lParam));)
// The point is in screen coordinates, and the returned hit code becomes the result that decides
// how the system treats the mouse there.
#define ON_WM_NCHITTEST()                                                                          \
    IW_WM(WM_NCHITTEST,                                                                            \
          c.result =                                                                               \
              LRESULT(self->OnNcHitTest(CPoint(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam))));)
// The first argument is the control's id, or 0 when a menu item is to be drawn.
#define ON_WM_DRAWITEM()                                                                           \
    IW_WM(WM_DRAWITEM,                                                                             \
          self->OnDrawItem(int(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam));)
// lParam is passed on uncracked, because its meaning depends on the event: a child's handle for
// creation or destruction, a position for a mouse button.
#define ON_WM_PARENTNOTIFY() IW_WM(WM_PARENTNOTIFY, self->OnParentNotify(UINT(c.wParam), c.lParam);)
