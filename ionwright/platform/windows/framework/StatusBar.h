#pragma once
// CStatusBar: a bar of text panes at the bottom of a frame. SetIndicators makes one pane per id
// (ID_SEPARATOR gives a stretching pane; other ids take their string resource as text).
#include <ionwright/platform/windows/framework/FormView.h>

#include <vector>

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar();
    ~CStatusBar() override;
    virtual BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                        UINT id = AFX_IDW_STATUS_BAR);
    virtual BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = 0,
                          DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                          UINT id = AFX_IDW_STATUS_BAR);
    BOOL SetIndicators(const UINT* ids, int count);
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    void GetItemRect(int index, LPRECT rect) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    CString GetPaneText(int index) const;
    void GetPaneText(int index, CString& text) const;
    BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);
    int GetCount() const { return int(panes_.size()); }
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;

    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        CString text;
    };

protected:
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    std::vector<Pane> panes_;
};
