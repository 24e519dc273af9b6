#pragma once
// CPropertyPage: a dialog page (child template) that a property sheet or a tabbed view shows,
// with the activation notifications of its sheet; CPropertySheet, the least of a sheet.
#include <ionwright/platform/windows/framework/Dialog.h>

#include <vector>

class CTabCtrl;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    explicit CPropertyPage(LPCSTR templateName, UINT captionId = 0);
    ~CPropertyPage() override;

    void Construct(UINT templateId, UINT captionId = 0);
    // PSN_SETACTIVE / PSN_KILLACTIVE / PSN_APPLY / PSN_RESET arrive here.
    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual void OnReset();
    virtual BOOL OnQueryCancel();
    void OnOK() override;
    void OnCancel() override;
    void SetModified(BOOL changed = TRUE);
    BOOL IsModified() const { return modified_; }
    void CancelToClose() {}

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    UINT m_nIDTemplate = 0;
    CString m_strCaption;

private:
    BOOL modified_ = FALSE;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(LPCSTR caption = nullptr, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    CTabCtrl* GetTabControl() const;
    void SetTitle(LPCSTR title, UINT style = 0);

    // A modal sheet with OK, Cancel and Apply; pages are created as they are first shown.
    virtual INT_PTR DoModal();
    virtual BOOL Create(CWnd* parent = nullptr, DWORD style = DWORD(-1), DWORD exStyle = 0);
    void EndDialog(int result);
    BOOL ContinueModal() override;

    CString m_strCaption;
    CWnd* m_pParentWnd = nullptr;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    bool buildWindow(CWnd* parent, DWORD style, bool modal);
    void layout();
    std::vector<CPropertyPage*> pages_;
    int active_ = -1;
    int initial_ = 0;
    CTabCtrl* tab_ = nullptr;
};
