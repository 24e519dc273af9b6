/*
 * Gives a list box control the shape of a CWnd object. The object adds no data members: items,
 * selection and scroll position live in the control, so the window must exist before any of the
 * list calls is useful. The int results are the control's own, with negative values such as LB_ERR
 * for failure.
 */
#pragma once
// CListBox: single-selection (and multiple-selection) lists, optionally sorted; LBN_SELCHANGE
// to the parent with LBS_NOTIFY.
#include <ionwright/platform/windows/framework/Window.h>

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox();
    ~CListBox() override;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int AddString(LPCSTR text);
    int InsertString(int index, LPCSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetText(int index, LPSTR text) const;
    // Sizes its own buffer, and empties the text on a bad index instead of returning an error.
    void GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    int FindString(int startAfter, LPCSTR prefix) const;
    int FindStringExact(int startAfter, LPCSTR text) const;
    int SelectString(int startAfter, LPCSTR prefix);
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    int GetSel(int index) const;
    int SetSel(int index, BOOL select = TRUE);
    int GetSelCount() const;
    int GetSelItems(int maxItems, LPINT items) const;
    int GetTopIndex() const;
    int SetTopIndex(int index);
    int GetItemRect(int index, LPRECT rect) const;
    int SetItemHeight(int index, UINT height);
    int GetItemHeight(int index) const;
};
