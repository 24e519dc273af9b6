#pragma once
// What the standard controls share: their state records, notifications to the parent, the list
// of items behind combo and list boxes, and the drawing helpers of the classic look.
#include <ionwright/platform/windows/framework/Window.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>

#include <string>
#include <vector>

class CDC;

namespace ionwright::detail {

// The control's state record, made on first use.
template <class S> S& controlState(Window& w) {
    std::lock_guard lock(windowLock());
    if (!w.state)
        w.state = std::make_unique<S>();
    return *static_cast<S*>(w.state.get());
}

// WM_COMMAND with the control's id and the code to the parent.
void notifyCommand(HWND control, UINT code);
// WM_NOTIFY with a header filled from the control; returns the parent's answer.
LRESULT notifyParentNm(HWND control, UINT code, NMHDR* header = nullptr);

std::string windowText(const Window& w);
DWORD styleOf(HWND hwnd);
bool hasFocus(HWND hwnd);
RECT clientOf(HWND hwnd);

// Items of combo and list boxes.
struct ListItems {
    struct Item {
        std::string text;
        DWORD_PTR data = 0;
        bool selected = false;
    };
    std::vector<Item> items;
    bool sorted = false;
    int add(const char* text);               // sorted: in order; else at the end
    int insert(int index, const char* text); // -1: at the end
    bool remove(int index);
    int findPrefix(int startAfter, const char* prefix) const;
    int findExact(int startAfter, const char* text) const;
    bool valid(int index) const { return index >= 0 && index < int(items.size()); }
    int count() const { return int(items.size()); }
};

// Text measured in the window's font (its WM_SETFONT font, else the dialog font).
SIZE measureText(HWND hwnd, const std::string& text);
int fontHeight(HWND hwnd);

// Paint procedures of the standard controls (on the DC BeginPaint gave).
void paintButton(HWND hwnd, HDC dc);
void paintEdit(HWND hwnd, HDC dc);
void paintStatic(HWND hwnd, HDC dc);
void paintComboBox(HWND hwnd, HDC dc);
void paintListBox(HWND hwnd, HDC dc);
void paintScrollBar(HWND hwnd, HDC dc);
void paintTabControl(HWND hwnd, HDC dc);
void paintProgress(HWND hwnd, HDC dc);
void paintStatusBar(HWND hwnd, HDC dc);
void paintToolTip(HWND hwnd, HDC dc);
void paintMissingClass(HWND hwnd, HDC dc);
// Runs a control's WM_PAINT: BeginPaint, the paint procedure, EndPaint.
void paintWith(HWND hwnd, void (*paint)(HWND, HDC));

// The class procedures.
LRESULT buttonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT editProc(HWND, UINT, WPARAM, LPARAM);
LRESULT staticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT comboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT comboListProc(HWND, UINT, WPARAM, LPARAM);
LRESULT listBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT scrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT tabControlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT progressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT statusBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT toolTipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT dialogProc(HWND, UINT, WPARAM, LPARAM);
LRESULT missingClassProc(HWND, UINT, WPARAM, LPARAM);

// Button state, for the dialog manager and painting.
struct ButtonState : ControlState {
    int check = BST_UNCHECKED;
    bool pushed = false;
    bool tracking = false;
    bool spaceDown = false;
    HICON icon = nullptr;
};

// The state records of the other standard controls.
struct EditState : ControlState {
    int anchor = 0;
    int caret = 0;
    UINT limit = 0;
    bool modified = false;
    char password = 0;
    int scroll = 0; // first character shown (single line)
    std::string undo;
    bool canUndo = false;
    bool tracking = false;
    int start() const { return std::min(anchor, caret); }
    int end() const { return std::max(anchor, caret); }
};

struct ComboState : ControlState {
    ListItems list;
    int cur = -1;
    int hot = -1; // highlighted item in the open list
    bool dropped = false;
    HWND popup = nullptr; // the open list
    HWND edit = nullptr;  // CBS_DROPDOWN's edit
    int droppedHeight = 100;
    int itemHeight = 0;
    bool extendedUI = false;
    int top = 0; // first item shown in the open list
};

struct ListBoxState : ControlState {
    ListItems list;
    bool wantsScroll = false;
    int cur = -1;
    int top = 0;
    int itemHeight = 0;
    bool tracking = false;
};

struct ScrollState : ControlState {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
    UINT arrows = ESB_ENABLE_BOTH;
    int pressed = 0; // 0 none, 1 first arrow, 2 second arrow, 3 page before, 4 page after, 5 thumb
    int dragOffset = 0;
    int dragPos = 0;
};

// Geometry along the bar: arrow size, thumb start and length, in pixels.
struct ScrollGeometry {
    bool vertical;
    int length;
    int arrow;
    int thumbStart;
    int thumbLength;
    bool thumb; // room for a thumb
};

struct TabState : ControlState {
    struct Item {
        std::string text;
        LPARAM param = 0;
        int image = -1;
        DWORD state = 0;
    };
    std::vector<Item> items;
    int cur = -1;
    int focus = -1;
    SIZE itemSize{0, 0};
    SIZE padding{6, 3};
    int minWidth = -1;
};

struct ProgressState : ControlState {
    int lower = 0;
    int upper = 100;
    int pos = 0;
    int step = 10;
    COLORREF bar = COLORREF(-1); // CLR_DEFAULT
    COLORREF back = COLORREF(-1);
};

struct StatusState : ControlState {
    std::vector<int> edges{-1};
    std::vector<std::string> texts{""};
    std::vector<UINT> types{0};
    int minHeight = 0;
    bool simple = false;
};

struct ToolTipState : ControlState {
    struct Tool {
        HWND hwnd = nullptr;
        UINT_PTR id = 0;
        UINT flags = 0;
        RECT rect{};
        std::string text;
    };
    std::vector<Tool> tools;
    bool active = true;
    UINT delay = 500;
    int maxWidth = -1;
    int pending = -1; // tool under the mouse, waiting for the delay
    int shown = -1;
    POINT at{};
};

struct DialogState : ControlState {
    UINT defId = 0;
    HWND savedFocus = nullptr;
    SIZE units{6, 13};
};

EditState& editState(Window& w);
ComboState& comboState(Window& w);
ListBoxState& listBoxState(Window& w);
ScrollState& scrollState(Window& w);
TabState& tabState(Window& w);
ProgressState& progressState(Window& w);
StatusState& statusState(Window& w);
ToolTipState& toolTipState(Window& w);
DialogState& dialogState(Window& w);
int comboItemHeight(HWND combo);
int listItemHeight(HWND hwnd, const ListBoxState& s);
ScrollGeometry scrollGeometry(HWND hwnd, const ScrollState& s);
int tabRowHeight(HWND hwnd, const TabState& s);
RECT tabItemRect(HWND hwnd, const TabState& s, int index);
RECT statusPartRect(HWND hwnd, const StatusState& s, int index);
int statusBarHeight(HWND hwnd);
// Draws a scroll bar (control or a window's own) in the rectangle of a DC.
void paintScrollBarOn(CDC& dc, RECT bar, bool vertical, const ScrollState& s, bool enabled);
// Whether a push button draws as the dialog's default (its style, or the focus on it).
bool drawsAsDefault(HWND button);

} // namespace ionwright::detail
