#pragma once
// CComboBox: a drop-down list (CBS_DROPDOWNLIST) or a drop-down with an edit (CBS_DROPDOWN),
// optionally sorted. Choosing an item sends CBN_SELCHANGE (and CBN_SELENDOK, CBN_CLOSEUP when
// the list was open) to the parent.
#include <ionwright/platform/windows/framework/Window.h>

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox();
    ~CComboBox() override;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int AddString(LPCSTR text);
    int InsertString(int index, LPCSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int FindString(int startAfter, LPCSTR prefix) const;
    int FindStringExact(int startAfter, LPCSTR text) const;
    int SelectString(int startAfter, LPCSTR prefix);
    int GetLBText(int index, LPSTR text) const;
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    int SetItemDataPtr(int index, void* data);
    void* GetItemDataPtr(int index) const;
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    void GetDroppedControlRect(LPRECT rect) const;
    BOOL LimitText(int chars);
    BOOL SetEditSel(int start, int end);
    DWORD GetEditSel() const;
    int SetItemHeight(int index, UINT height);
    int GetItemHeight(int index) const;
    int SetExtendedUI(BOOL extended = TRUE);
};
