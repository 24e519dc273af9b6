#pragma once
// CEdit: a single- or multi-line edit with selection, limit, read-only and password styles.
// Typing and WM_SETTEXT send EN_UPDATE and EN_CHANGE; focus changes send EN_SETFOCUS and
// EN_KILLFOCUS.
#include <ionwright/platform/windows/framework/Window.h>

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit();
    ~CEdit() override;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL CanUndo() const;
    int GetLineCount() const;
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);
    void GetRect(LPRECT rect) const;
    DWORD GetSel() const;
    void GetSel(int& start, int& end) const;
    void SetSel(DWORD selection, BOOL noScroll = FALSE);
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
    void SetLimitText(UINT max);
    void LimitText(int chars = 0);
    UINT GetLimitText() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void SetPasswordChar(char ch);
    char GetPasswordChar() const;
    int GetLine(int index, LPSTR buffer, int maxLength) const;
    int LineIndex(int line = -1) const;
    int LineLength(int line = -1) const;
    int LineFromChar(int index = -1) const;
    void SetMargins(UINT left, UINT right);
    BOOL Undo();
    void EmptyUndoBuffer();
    void Clear();
    void Copy();
    void Cut();
    void Paste();
};
