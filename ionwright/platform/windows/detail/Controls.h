#pragma once
// What the standard controls share: their state records, notifications to the parent, the list
// of items behind combo and list boxes, and the drawing helpers of the classic look.
#include <ionwright/platform/windows/Window.h>
#include <ionwright/platform/windows/detail/WindowState.h>

#include <string>
#include <vector>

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

// Button state, for the dialog manager and painting.
struct ButtonState : ControlState {
    int check = BST_UNCHECKED;
    bool pushed = false;
    bool tracking = false;
    bool spaceDown = false;
    HICON icon = nullptr;
};

} // namespace ionwright::detail
