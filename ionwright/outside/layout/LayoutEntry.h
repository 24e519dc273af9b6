#pragma once
// The entries of the line and form layout managers. Each entry makes the control it names as a
// child of the managed window (when the manager adds it) and owns it; the managers only place
// entries. An entry's user data is also its control window's user data (GWLP_USERDATA), so a
// handler that only has the control finds it.
#include <ionwright/platform/Geometry.h>
#include <ionwright/platform/windows/framework/Window.h>

#include <memory>

class CButton;
class CDialCtl;
class CEditCtl;
class CSliderCtl;
class CStatic;

class CLayoutEntry {
public:
    explicit CLayoutEntry(UINT id);
    virtual ~CLayoutEntry();
    CLayoutEntry(const CLayoutEntry&) = delete;
    CLayoutEntry& operator=(const CLayoutEntry&) = delete;

    UINT GetID() const { return m_nID; }
    // The control (null before the entry has one).
    virtual CWnd* GetWnd() const = 0;
    // Makes the control as a child of `parent` (once); FALSE when the window system refused.
    BOOL Create(CWnd* parent);
    BOOL IsCreated() const;

    void SetUserData(void* data);
    void* GetUserData() const { return m_pUserData; }

    // The size the entry wants in pixels, and whether it takes all the width it is given.
    virtual CSize GetPreferredSize() const = 0;
    virtual bool Stretches() const { return false; }
    // Moves the control (client coordinates of the managed window).
    void Place(const CRect& rect);
    CRect GetPlacement() const { return m_rcPlaced; }

protected:
    virtual BOOL CreateControl(CWnd* parent, const CRect& rect) = 0;

    UINT m_nID;
    void* m_pUserData = nullptr;
    CRect m_rcPlaced;
};

// A text in front of a control.
class CLabelEntry : public CLayoutEntry {
public:
    explicit CLabelEntry(const char* text, UINT id = 0xFFFF);
    ~CLabelEntry() override;
    CWnd* GetWnd() const override;
    CStatic* GetStatic() const { return m_pStatic.get(); }
    CString GetText() const { return m_strText; }
    CSize GetPreferredSize() const override;

protected:
    BOOL CreateControl(CWnd* parent, const CRect& rect) override;
    CString m_strText;
    std::unique_ptr<CStatic> m_pStatic;
};

class CSliderEntry : public CLayoutEntry {
public:
    explicit CSliderEntry(UINT id, bool vertical = false);
    ~CSliderEntry() override;
    CWnd* GetWnd() const override;
    CSliderCtl* GetSlider() const { return m_pSlider.get(); }
    CSize GetPreferredSize() const override;
    bool Stretches() const override { return true; }

protected:
    BOOL CreateControl(CWnd* parent, const CRect& rect) override;
    std::unique_ptr<CSliderCtl> m_pSlider;
    bool m_bVertical;
};

// A numeric edit box for a setting (CEditCtl).
class CEditEntry : public CLayoutEntry {
public:
    explicit CEditEntry(UINT id);
    ~CEditEntry() override;
    CWnd* GetWnd() const override;
    CEditCtl* GetEdit() const { return m_pEdit.get(); }
    CSize GetPreferredSize() const override;

protected:
    BOOL CreateControl(CWnd* parent, const CRect& rect) override;
    std::unique_ptr<CEditCtl> m_pEdit;
};

// A display-only readback box: a CEditCtl in readback state 3.
class CReadbackEntry : public CEditEntry {
public:
    explicit CReadbackEntry(UINT id);
    CSize GetPreferredSize() const override;

protected:
    BOOL CreateControl(CWnd* parent, const CRect& rect) override;
};

// A button of any BS_* style (push button, check box, radio button) with its title.
class CButtonEntry : public CLayoutEntry {
public:
    CButtonEntry(UINT id, DWORD style, const char* title);
    ~CButtonEntry() override;
    CWnd* GetWnd() const override;
    CButton* GetButton() const { return m_pButton.get(); }
    DWORD GetStyle() const { return m_dwStyle; }
    CString GetTitle() const { return m_strTitle; }
    CSize GetPreferredSize() const override;

protected:
    BOOL CreateControl(CWnd* parent, const CRect& rect) override;
    DWORD m_dwStyle;
    CString m_strTitle;
    std::unique_ptr<CButton> m_pButton;
};

// An automatic check box (button style BS_AUTOCHECKBOX, 3).
class CCheckBoxEntry : public CButtonEntry {
public:
    CCheckBoxEntry(UINT id, const char* title);
};

class CDialEntry : public CLayoutEntry {
public:
    explicit CDialEntry(UINT id);
    ~CDialEntry() override;
    CWnd* GetWnd() const override;
    CDialCtl* GetDial() const { return m_pDial.get(); }
    CSize GetPreferredSize() const override;
    bool Stretches() const override { return true; }

protected:
    BOOL CreateControl(CWnd* parent, const CRect& rect) override;
    std::unique_ptr<CDialCtl> m_pDial;
};
