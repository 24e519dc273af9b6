// Top-level pictures and device contexts on windows.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/gdi/GdiObjects.h>
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/platform/windows/core/detail/DisplayDriver.h>
#include <ionwright/platform/windows/core/detail/Paint.h>
#include <ionwright/platform/windows/core/detail/Surface.h>

#include <cairo.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace ionwright {
// Keeps one picture per top-level window and hands out device contexts that draw into it.
// beginSurfacePaint has windowCairo build a clipped and translated cairo context, wraps it in a
// CDC and files a record under its handle; endSurfacePaint looks that record up, frees both
// objects and tells the display which area changed. The window lock guards window records and a
// separate mutex guards the paint records. paintForRender walks a window's tree and makes each
// shown part paint at once.
CDC* dcFromHandle(HDC dc) {
    return dc ? CDC::FromHandle(dc) : nullptr;
}
} // namespace ionwright

namespace ionwright::detail {

// Sizes are raised to at least 1, so an empty window still has a picture. It starts in the
// button-face colour instead of black.
Surface::Surface(int w, int h) : width(std::max(1, w)), height(std::max(1, h)) {
    image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(image);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    cairo_set_source_rgb(cr, GetRValue(face) / 255.0, GetGValue(face) / 255.0,
                         GetBValue(face) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

Surface::~Surface() {
    if (image)
        cairo_surface_destroy(image);
}

// Creates the picture on first use and replaces it when the window's size has changed. The shared
// pointer keeps the returned picture alive even if a later call replaces it.
std::shared_ptr<Surface> surfaceOf(HWND top) {
    auto w = findWindow(top);
    if (!w)
        return nullptr;
    int width, height;
    bool remade = false;
    std::shared_ptr<Surface> s;
    {
        std::lock_guard lock(windowLock());
        width = w->rect.right - w->rect.left;
        height = w->rect.bottom - w->rect.top;
        // The same minimum of 1 as in the constructor is applied here; otherwise a window of zero
        // width would never match its picture and be remade on each call.
        if (!w->surface || w->surface->width != std::max(1, width) ||
            w->surface->height != std::max(1, height)) {
            w->surface = std::make_shared<Surface>(width, height);
            remade = true;
        }
        s = w->surface;
    }
    if (remade) {
        // A new picture holds nothing: everything on it paints again.
        for (auto& c : allWindows())
            if (topLevelOf(c->hwnd) == top)
                invalidateWindow(*c, nullptr, true, false, true);
    }
    return s;
}

namespace {

// One open paint. It owns dc and cr until endSurfacePaint frees them; clip is kept as the caller
// gave it, while damage is in top-level coordinates.
struct PaintRecord {
    CDC* dc;
    cairo_t* cr;
    HWND hwnd;
    HWND top;
    std::vector<RECT> clip;
    bool window;
    RECT damage;
};
std::mutex& recordMutex() {
    static std::mutex m;
    return m;
}
// Use only while holding recordMutex.
std::map<HDC, PaintRecord>& records() {
    static auto* r = new std::map<HDC, PaintRecord>;
    return *r;
}

// Rectangles that do not meet give an empty result, not an inverted one: spans 0 to 10 and 20 to
// 30 yield 20 to 20.
RECT intersect(RECT a, const RECT& b) {
    a.left = std::max(a.left, b.left);
    a.top = std::max(a.top, b.top);
    a.right = std::min(a.right, b.right);
    a.bottom = std::min(a.bottom, b.bottom);
    if (a.right < a.left)
        a.right = a.left;
    if (a.bottom < a.top)
        a.bottom = a.top;
    return a;
}

} // namespace

// The caller owns the returned context and must destroy it; null means the window has no picture.
// With window set, coordinates start at the frame's corner, otherwise at the client area's. The
// outputs size and damage may be null.
cairo_t* windowCairo(Window& w, const std::vector<RECT>& clip, bool window, SIZE* size,
                     RECT* damage) {
    HWND top = topLevelOf(w.hwnd);
    auto surface = surfaceOf(top);
    if (!surface)
        return nullptr;
    POINT origin;
    RECT area;
    std::vector<std::pair<POINT, RECT>> ancestors; // client origin and client rect of each ancestor
    std::vector<RECT> childRects;
    {
        std::lock_guard lock(windowLock());
        origin = clientOriginInTopLevel(w);
        RECT client = clientRectOf(w);
        if (window) {
            RECT in = nonClientInsets(w.style, w.exStyle);
            origin.x -= in.left;
            origin.y -= in.top;
            area = RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
        } else {
            area = client;
            if (w.style & WS_CLIPCHILDREN)
                for (HWND c : w.children)
                    if (auto cw = findWindowLocked(c); cw && (cw->style & WS_VISIBLE))
                        childRects.push_back(cw->rect);
        }
        const Window* cur = &w;
        // Every ancestor's client area limits the drawing, so a child cannot paint over its
        // parent's frame or beyond it. The walk ends at the first window that is not a child.
        while ((cur->style & WS_CHILD) && cur->parent) {
            auto p = findWindowLocked(cur->parent);
            if (!p)
                break;
            ancestors.emplace_back(clientOriginInTopLevel(*p), clientRectOf(*p));
            cur = p.get();
        }
    }
    // The part of the picture the window may touch, in top-level coordinates.
    RECT bound{origin.x + area.left, origin.y + area.top, origin.x + area.right,
               origin.y + area.bottom};
    for (auto& [o, r] : ancestors)
        bound = intersect(bound, RECT{o.x + r.left, o.y + r.top, o.x + r.right, o.y + r.bottom});
    bound = intersect(bound, RECT{0, 0, surface->width, surface->height});
    // Starts inverted so that the first visible clip rectangle sets all four sides through min and
    // max. If none is visible it stays inverted and is reported as empty.
    RECT dmg{bound.right, bound.bottom, bound.left, bound.top};
    cairo_t* cr = cairo_create(surface->image);
    cairo_new_path(cr);
    cairo_rectangle(cr, bound.left, bound.top, bound.right - bound.left, bound.bottom - bound.top);
    cairo_clip(cr);
    // The bound was clipped in top-level coordinates; from here on the window's own apply, so this
    // must come between the two clips.
    cairo_translate(cr, origin.x, origin.y);
    cairo_new_path(cr);
    // An empty clip list means the whole area, not nothing.
    if (clip.empty()) {
        cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
        dmg = bound;
    } else {
        for (const RECT& r0 : clip) {
            RECT r = intersect(r0, area);
            cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
            RECT t = intersect(
                RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y},
                bound);
            if (t.right > t.left && t.bottom > t.top) {
                dmg.left = std::min(dmg.left, t.left);
                dmg.top = std::min(dmg.top, t.top);
                dmg.right = std::max(dmg.right, t.right);
                dmg.bottom = std::max(dmg.bottom, t.bottom);
            }
        }
    }
    cairo_clip(cr);
    if (!childRects.empty()) {
        cairo_new_path(cr);
        // A huge rectangle with the child rectangles inside it, filled by the even-odd rule,
        // leaves holes where the children are. The winding rule is put back for later drawing.
        cairo_rectangle(cr, -1e5, -1e5, 2e5, 2e5);
        for (const RECT& r : childRects)
            cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
    cairo_new_path(cr);
    if (size)
        *size = SIZE{area.right - area.left, area.bottom - area.top};
    if (damage)
        *damage = dmg.right > dmg.left ? dmg : RECT{0, 0, 0, 0};
    return cr;
}

HFONT defaultGuiFont() {
    static CFont* font = [] {
        auto* f = new CFont;
        // The size is in tenths of a point, so 80 is 8 points.
        f->CreatePointFont(80, "MS Sans Serif");
        return f;
    }();
    return HFONT(*font);
}

void selectWindowFont(HWND hwnd, CDC& dc) {
    // The window's record, not WM_GETFONT: controls measure text while handling messages.
    HFONT f = nullptr;
    if (auto w = findWindow(hwnd)) {
        std::lock_guard lock(windowLock());
        f = w->font;
    }
    CFont* font = CFont::FromHandle(f ? f : defaultGuiFont());
    if (font)
        dc.SelectObject(font);
}

HDC beginSurfacePaint(Window& w, const std::vector<RECT>& clip, bool window) {
    SIZE size;
    RECT damage;
    cairo_t* cr = windowCairo(w, clip, window, &size, &damage);
    if (!cr)
        return nullptr;
    auto* dc = new CDC;
    dc->AttachCairo(cr, 96, 96, size.cx, size.cy);
    selectWindowFont(w.hwnd, *dc);
    HDC h = dc->GetSafeHdc();
    std::lock_guard lock(recordMutex());
    // The record is what lets endSurfacePaint and paintRecord find this paint from the bare
    // handle.
    records()[h] = PaintRecord{dc, cr, w.hwnd, topLevelOf(w.hwnd), clip, window, damage};
    return h;
}

// The record is removed under the mutex and torn down outside it. An unknown handle, or one
// already ended, is ignored.
void endSurfacePaint(HDC h) {
    PaintRecord rec;
    {
        std::lock_guard lock(recordMutex());
        auto it = records().find(h);
        if (it == records().end())
            return;
        rec = it->second;
        records().erase(it);
    }
    // The CDC goes first because it draws through the cairo context destroyed next.
    delete rec.dc;
    cairo_destroy(rec.cr);
    if (rec.damage.right > rec.damage.left)
        display().surfaceDamaged(rec.top, rec.damage);
}

// Returns false for a handle that is not an open surface paint. Each output may be null if it is
// not wanted.
bool paintRecord(HDC h, HWND* hwnd, std::vector<RECT>* clip, bool* window) {
    std::lock_guard lock(recordMutex());
    auto it = records().find(h);
    if (it == records().end())
        return false;
    if (hwnd)
        *hwnd = it->second.hwnd;
    if (clip)
        *clip = it->second.clip;
    if (window)
        *window = it->second.window;
    return true;
}

namespace {
// Paints a window and then its children. The root is painted even when hidden, but a hidden child
// is skipped with everything below it.
void renderTree(HWND hwnd, bool root) {
    auto w = findWindow(hwnd);
    if (!w)
        return;
    if (!root && !(w->style & WS_VISIBLE))
        return;
    invalidateWindow(*w, nullptr, true, false, true);
    SendMessage(hwnd, WM_PAINT, 0, 0);
    // The paint handler may have destroyed the window, so it is looked up again before what it
    // left invalid is cleared.
    if (auto still = findWindow(hwnd)) {
        std::lock_guard lock(windowLock());
        validateWindow(*still, nullptr);
        still->frameInvalid = false;
    }
    std::vector<HWND> kids;
    {
        std::lock_guard lock(windowLock());
        // Copied because painting a child runs its handlers, which may change the list.
        kids = w->children;
    }
    // Goes from last to first, so children earlier in the list are painted later and end up on
    // top.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        renderTree(*it, false);
}
} // namespace

void paintForRender(HWND hwnd) {
    // Called for its effect: it makes sure a picture of the right size exists before the tree is
    // painted.
    surfaceOf(topLevelOf(hwnd));
    renderTree(hwnd, true);
}

} // namespace ionwright::detail
