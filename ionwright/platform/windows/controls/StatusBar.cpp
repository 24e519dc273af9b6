// Status bars: the status-bar class (SB_* messages: parts and their texts) and CStatusBar, the
// framework's bar of panes on it.
#include <ionwright/platform/windows/framework/StatusBar.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

#include <algorithm>
#include <cstring>

using namespace ionwright::detail;

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace ionwright::detail {
StatusState& statusState(Window& w) {
    return controlState<StatusState>(w);
}
int statusBarHeight(HWND hwnd) {
    return std::max(fontHeight(hwnd) + 7, 20);
}

RECT statusPartRect(HWND hwnd, const StatusState& s, int i) {
    RECT c = clientOf(hwnd);
    int left = i == 0 ? 0 : s.edges[size_t(i - 1)] + 2;
    int right = s.edges[size_t(i)] < 0 ? c.right : s.edges[size_t(i)];
    return RECT{left, 2, std::min<LONG>(right, c.right), c.bottom};
}

LRESULT statusBarProc(HWND hwnd, UINT m, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    auto& s = statusState(*w);
    auto redraw = [&] { invalidateWindow(*w, nullptr, true, false, false); };
    switch (m) {
    case SB_SETPARTS: {
        int n = std::clamp(int(wParam), 1, 256);
        const int* edges = reinterpret_cast<const int*>(lParam);
        if (!edges)
            return FALSE;
        s.edges.assign(edges, edges + n);
        s.texts.resize(size_t(n));
        s.types.resize(size_t(n));
        redraw();
        return TRUE;
    }
    case SB_GETPARTS: {
        int n = int(s.edges.size());
        if (int* out = reinterpret_cast<int*>(lParam))
            for (int i = 0; i < std::min(n, int(wParam)); ++i)
                out[i] = s.edges[size_t(i)];
        return n;
    }
    case SB_SETTEXT: {
        int i = int(wParam & 0xFF);
        if (i == 0xFF)
            i = 0;
        if (i >= int(s.texts.size()))
            return FALSE;
        const char* t = reinterpret_cast<const char*>(lParam);
        s.texts[size_t(i)] = t ? t : "";
        s.types[size_t(i)] = UINT(wParam & 0xFF00);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETTEXT:
    case SB_GETTEXTLENGTH: {
        int i = int(wParam);
        if (i < 0 || i >= int(s.texts.size()))
            return 0;
        const std::string& t = s.texts[size_t(i)];
        if (m == SB_GETTEXT && lParam)
            std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
        return MAKELRESULT(WORD(t.size()), WORD(s.types[size_t(i)]));
    }
    case SB_GETRECT: {
        int i = int(wParam);
        if (i < 0 || i >= int(s.edges.size()) || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = statusPartRect(hwnd, s, i);
        return TRUE;
    }
    case SB_SETMINHEIGHT:
        s.minHeight = int(wParam);
        return 0;
    case SB_SIMPLE:
        s.simple = wParam != 0;
        redraw();
        return 0;
    case SB_GETBORDERS:
        if (int* b = reinterpret_cast<int*>(lParam)) {
            b[0] = 0;
            b[1] = 2;
            b[2] = 2;
        }
        return TRUE;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paintWith(hwnd, paintStatusBar);
        return 0;
    default:
        return DefWindowProc(hwnd, m, wParam, lParam);
    }
}
} // namespace ionwright::detail

namespace {
void updateParts(CStatusBar& bar, std::vector<CStatusBar::Pane>& panes) {
    if (!bar.GetSafeHwnd() || panes.empty())
        return;
    CRect c;
    bar.GetClientRect(&c);
    int fixed = 0, stretch = 0;
    for (auto& p : panes) {
        if (p.style & SBPS_STRETCH)
            ++stretch;
        else
            fixed += p.width + 6;
    }
    int extra = stretch ? std::max(0, int(c.Width()) - fixed - 6 * stretch) / stretch : 0;
    std::vector<int> edges;
    int x = 0;
    for (size_t i = 0; i < panes.size(); ++i) {
        x += ((panes[i].style & SBPS_STRETCH) ? extra : panes[i].width) + 6;
        edges.push_back(i + 1 == panes.size() ? -1 : x);
    }
    ::SendMessage(bar, SB_SETPARTS, WPARAM(edges.size()), reinterpret_cast<LPARAM>(edges.data()));
    for (size_t i = 0; i < panes.size(); ++i)
        ::SendMessage(bar, SB_SETTEXT, WPARAM(i) | (panes[i].style & (SBT_NOBORDERS | SBT_POPOUT)),
                      reinterpret_cast<LPARAM>(panes[i].text.GetString()));
}
} // namespace

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    return CreateEx(parent, 0, style, id);
}

BOOL CStatusBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id) {
    m_dwStyle = style & 0xFFFF;
    DWORD ws = (style & ~0xFFFFu) | WS_CHILD | ctrlStyle;
    if (!CWnd::CreateEx(0, "msctls_statusbar32", "", ws, CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    MoveWindow(0, 0, 100, ionwright::detail::statusBarHeight(m_hWnd), FALSE);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    panes_.clear();
    for (int i = 0; ids && i < count; ++i) {
        Pane p;
        p.id = ids[i];
        if (p.id != ID_SEPARATOR) {
            p.text.LoadString(p.id);
            p.width = int(ionwright::detail::measureText(m_hWnd, p.text.GetString()).cx);
        } else {
            p.width = 100;
        }
        panes_.push_back(p);
    }
    // The first separator stretches, as the framework's bars do.
    if (!panes_.empty() && panes_[0].id == ID_SEPARATOR)
        panes_[0].style = SBPS_NOBORDERS | SBPS_STRETCH;
    updateParts(*this, panes_);
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT id) const {
    for (size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].id == id)
            return int(i);
    return -1;
}
UINT CStatusBar::GetItemID(int index) const {
    return index >= 0 && index < int(panes_.size()) ? panes_[size_t(index)].id : ID_SEPARATOR;
}
void CStatusBar::GetItemRect(int index, LPRECT rect) const {
    if (rect)
        *rect = RECT{0, 0, 0, 0};
    ::SendMessage(m_hWnd, SB_GETRECT, WPARAM(index), reinterpret_cast<LPARAM>(rect));
}
void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
    if (index < 0 || index >= int(panes_.size()))
        return;
    panes_[size_t(index)].id = id;
    panes_[size_t(index)].style = style;
    panes_[size_t(index)].width = width;
    updateParts(*this, panes_);
}
void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
    if (index < 0 || index >= int(panes_.size())) {
        id = style = 0;
        width = 0;
        return;
    }
    id = panes_[size_t(index)].id;
    style = panes_[size_t(index)].style;
    width = panes_[size_t(index)].width;
}
UINT CStatusBar::GetPaneStyle(int index) const {
    return index >= 0 && index < int(panes_.size()) ? panes_[size_t(index)].style : 0;
}
void CStatusBar::SetPaneStyle(int index, UINT style) {
    if (index < 0 || index >= int(panes_.size()))
        return;
    panes_[size_t(index)].style = style;
    updateParts(*this, panes_);
}
CString CStatusBar::GetPaneText(int index) const {
    return index >= 0 && index < int(panes_.size()) ? panes_[size_t(index)].text : CString();
}
void CStatusBar::GetPaneText(int index, CString& text) const {
    text = GetPaneText(index);
}
BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL update) {
    if (index < 0 || index >= int(panes_.size()))
        return FALSE;
    panes_[size_t(index)].text = text ? text : "";
    ::SendMessage(m_hWnd, SB_SETTEXT,
                  WPARAM(index) | (panes_[size_t(index)].style & (SBT_NOBORDERS | SBT_POPOUT)),
                  reinterpret_cast<LPARAM>(panes_[size_t(index)].text.GetString()));
    if (update)
        UpdateWindow();
    return TRUE;
}
CSize CStatusBar::CalcFixedLayout(BOOL, BOOL) {
    return CSize(32767, ionwright::detail::statusBarHeight(m_hWnd));
}
void CStatusBar::OnPaint() {
    Default();
}
void CStatusBar::OnSize(UINT type, int cx, int cy) {
    CControlBar::OnSize(type, cx, cy);
    updateParts(*this, panes_);
}
