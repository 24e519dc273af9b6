#pragma once
// What the standard controls share: their state record on the window, notifications to the
// parent, the item list behind list and combo boxes, the classic look's text and fills, and
// the class procedures that registration hands to the window core. Each control's own state
// and painting live in its file.
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/platform/windows/core/detail/Paint.h>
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
    // What list and combo boxes answer alike for an item; -1 (their error) for no such item.
    LRESULT textLength(int index) const;
    LRESULT copyText(int index, char* out) const; // out gets the text and its 0
    LRESULT dataOf(int index) const;
    bool setData(int index, DWORD_PTR data);
};

// How a list of items is drawn: from `top`, rows of `itemHeight`; `multiSelect` marks the
// items' own selection, else the `current` one; `focus` outlines the current item.
struct ItemListLook {
    int top = 0;
    int current = -1;
    int itemHeight = 13;
    bool multiSelect = false;
    bool focus = false;
    bool enabled = true;
};
// Fills the rectangle with `background` and draws the rows of a list box or a combo box's
// open list in it.
void paintItemList(CDC& dc, RECT r, const ListItems& list, const ItemListLook& look,
                   HBRUSH background);

// The DC of an HDC that BeginPaint gave.
CDC& dcOf(HDC dc);
// Fills with a brush (a control colour's answer); nothing for none.
void fillWith(CDC& dc, const RECT& r, HBRUSH brush);
// Text of the classic look; a disabled control's is embossed.
void drawText(CDC& dc, const std::string& text, RECT r, UINT format, bool enabled);

// Runs a control's WM_PAINT: BeginPaint, the paint procedure, EndPaint.
void paintWith(HWND hwnd, void (*paint)(HWND, HDC));

// The class procedures, for registration.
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
// Mouse input over subclassed tools reaches their tooltips (the core's input observer).
void relayToToolTips(const MSG& msg);
LRESULT missingClassProc(HWND, UINT, WPARAM, LPARAM);

} // namespace ionwright::detail
