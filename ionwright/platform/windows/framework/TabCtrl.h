#pragma once
// CTabCtrl: a strip of tabs with text. Clicking a tab sends TCN_SELCHANGING (a non-zero answer
// keeps the old tab) and then TCN_SELCHANGE to the parent in WM_NOTIFY; SetCurSel sends neither.
#include <ionwright/platform/windows/framework/Window.h>

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    CTabCtrl();
    ~CTabCtrl() override;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetItemCount() const;
    BOOL GetItem(int index, TCITEM* item) const;
    BOOL SetItem(int index, TCITEM* item);
    LONG InsertItem(int index, TCITEM* item);
    LONG InsertItem(int index, LPCSTR text);
    LONG InsertItem(int index, LPCSTR text, int image);
    LONG InsertItem(UINT mask, int index, LPCSTR text, int image, LPARAM lParam);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    BOOL GetItemRect(int index, LPRECT rect) const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetCurFocus() const;
    void SetCurFocus(int index);
    CSize SetItemSize(CSize size);
    void SetPadding(CSize size);
    int GetRowCount() const;
    // larger: the window rectangle that shows the given display area; else the display area
    // of the given window rectangle.
    void AdjustRect(BOOL larger, LPRECT rect);
    int HitTest(TCHITTESTINFO* info) const;
    int SetMinTabWidth(int width);
    void DeselectAll(BOOL excludeFocus);
};
