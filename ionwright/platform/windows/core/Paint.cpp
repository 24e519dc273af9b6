// Invalid regions and the paint cycle: InvalidateRect collects, the queue hands out WM_PAINT
// when nothing else is pending, BeginPaint hands a device context clipped to what was invalid.
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/platform/windows/core/detail/Surface.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>
#include <ionwright/platform/windows/core/detail/WindowTrace.h>

#include <algorithm>

using namespace ionwright::detail;

namespace {

bool intersect(const RECT& a, const RECT& b, RECT& out) {
    out = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    return out.left < out.right && out.top < out.bottom;
}

RECT bounds(const std::vector<RECT>& rs) {
    if (rs.empty())
        return RECT{0, 0, 0, 0};
    RECT b = rs[0];
    for (auto& r : rs) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool contains(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

void addInvalid(Window& w, const RECT& r) {
    for (auto& e : w.invalid)
        if (contains(e, r))
            return;
    w.invalid.erase(std::remove_if(w.invalid.begin(), w.invalid.end(),
                                   [&](const RECT& e) { return contains(r, e); }),
                    w.invalid.end());
    w.invalid.push_back(r);
    // Many small pieces cost more to clip than one box costs to paint.
    if (w.invalid.size() > 8)
        w.invalid = {bounds(w.invalid)};
}

bool needsPaint(const Window& w) {
    return !w.invalid.empty() || w.frameInvalid || w.internalPaint;
}

void paintNow(HWND hwnd, bool children) {
    auto w = findWindow(hwnd);
    if (!w || !IsWindowVisible(hwnd))
        return;
    bool need;
    {
        std::lock_guard lock(windowLock());
        need = needsPaint(*w) && w->redraw;
    }
    if (need) {
        SendMessage(hwnd, WM_PAINT, 0, 0);
        if (auto still = findWindow(hwnd)) {
            std::lock_guard lock(windowLock());
            validateWindow(*still, nullptr);
            still->frameInvalid = false;
            still->internalPaint = false;
        }
    }
    if (!children)
        return;
    std::vector<HWND> kids;
    {
        std::lock_guard lock(windowLock());
        if (auto again = findWindowLocked(hwnd))
            kids = again->children;
    }
    // Bottom of the z-order first, so the top child paints last.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        paintNow(*it, true);
}

} // namespace

namespace ionwright::detail {

void invalidateWindow(Window& w, const RECT* clientRect, bool erase, bool children, bool frame) {
    std::vector<std::pair<std::shared_ptr<Window>, RECT>> kids;
    {
        std::lock_guard lock(windowLock());
        if (w.life == Life::Dead)
            return;
        RECT client = clientRectOf(w);
        RECT r;
        if (!clientRect) {
            r = client;
        } else if (!intersect(*clientRect, client, r)) {
            r = RECT{0, 0, 0, 0};
        }
        if (r.right > r.left && r.bottom > r.top) {
            addInvalid(w, r);
            if (erase)
                w.erase = true;
        }
        if (frame || !clientRect)
            w.frameInvalid = w.frameInvalid || frame;
        if (children) {
            RECT area = clientRect ? *clientRect : client;
            for (HWND h : w.children) {
                auto c = findWindowLocked(h);
                if (!c || !(c->style & WS_VISIBLE))
                    continue;
                RECT part;
                if (!intersect(area, c->rect, part))
                    continue;
                RECT in = nonClientInsets(c->style, c->exStyle);
                bool whole = contains(part, c->rect);
                part.left -= c->rect.left + in.left;
                part.right -= c->rect.left + in.left;
                part.top -= c->rect.top + in.top;
                part.bottom -= c->rect.top + in.top;
                kids.emplace_back(c, whole ? RECT{-1, -1, -1, -1} : part);
            }
        }
    }
    for (auto& [c, part] : kids) {
        bool whole = part.left == -1 && part.right == -1;
        invalidateWindow(*c, whole ? nullptr : &part, true, true, true);
    }
    if (w.queue) {
        w.queue->paintGeneration.fetch_add(1);
        w.queue->wake();
    }
}

void validateWindow(Window& w, const RECT* clientRect) {
    std::lock_guard lock(windowLock());
    if (!clientRect) {
        w.invalid.clear();
        w.erase = false;
        return;
    }
    w.invalid.erase(std::remove_if(w.invalid.begin(), w.invalid.end(),
                                   [&](const RECT& e) { return contains(*clientRect, e); }),
                    w.invalid.end());
    if (w.invalid.empty())
        w.erase = false;
}

HWND findWindowToPaint(const ThreadQueue& queue, HWND filter) {
    // Nothing was invalidated since the last search found nothing: no need to look.
    unsigned generation = queue.paintGeneration.load();
    if (!filter && generation == queue.paintSearched.load())
        return nullptr;
    for (auto& w : allWindows()) {
        if (w->life != Life::Alive || w->queue.get() != &queue)
            continue;
        if (filter && w->hwnd != filter)
            continue;
        bool need;
        {
            std::lock_guard lock(windowLock());
            need = needsPaint(*w) && w->redraw;
        }
        if (need && IsWindowVisible(w->hwnd))
            return w->hwnd;
    }
    if (!filter)
        queue.paintSearched.store(generation);
    return nullptr;
}

void paintWindowTree(HWND hwnd) {
    paintNow(hwnd, true);
}

} // namespace ionwright::detail

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        for (auto& w : topLevelWindows())
            invalidateWindow(*w, nullptr, erase, true, true);
        return TRUE;
    }
    auto w = findWindow(hwnd);
    if (!w)
        return FALSE;
    invalidateWindow(*w, rect, erase, !(w->style & WS_CLIPCHILDREN) || !rect, false);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    auto w = findWindow(hwnd);
    if (!w)
        return FALSE;
    validateWindow(*w, rect);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!IsWindow(hwnd))
        return FALSE;
    paintNow(hwnd, false);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
    auto w = findWindow(hwnd);
    if (!w)
        return FALSE;
    bool children =
        (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (flags & RDW_INVALIDATE)
        invalidateWindow(*w, rect, (flags & RDW_ERASE) != 0, children, (flags & RDW_FRAME) != 0);
    if (flags & RDW_INTERNALPAINT) {
        std::lock_guard lock(windowLock());
        w->internalPaint = true;
        if (w->queue)
            w->queue->paintGeneration.fetch_add(1);
    }
    if (flags & RDW_VALIDATE) {
        validateWindow(*w, rect);
        if (flags & RDW_NOFRAME)
            w->frameInvalid = false;
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        paintNow(hwnd, (flags & RDW_ALLCHILDREN) != 0 || children);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    auto w = findWindow(hwnd);
    if (!w)
        return FALSE;
    std::lock_guard lock(windowLock());
    RECT b = bounds(w->invalid);
    if (rect)
        *rect = b;
    return b.right > b.left && b.bottom > b.top ? TRUE : FALSE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    auto w = findWindow(hwnd);
    if (!w || !paint)
        return nullptr;
    bool frame, erase;
    std::vector<RECT> clip;
    {
        std::lock_guard lock(windowLock());
        frame = w->frameInvalid;
        erase = w->erase;
        clip = w->invalid;
        w->invalid.clear();
        w->erase = false;
        w->frameInvalid = false;
        w->internalPaint = false;
    }
    if (frame)
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
    *paint = PAINTSTRUCT{};
    paint->rcPaint = bounds(clip);
    if (windowTraceOn(kTraceWindowEvents))
        tracePaint(hwnd, paint->rcPaint, erase);
    HDC dc = beginSurfacePaint(*w, clip, false);
    paint->hdc = dc;
    paint->fErase = FALSE;
    if (erase && !clip.empty()) {
        if (!SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0))
            paint->fErase = TRUE;
    }
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (paint && paint->hdc)
        endSurfacePaint(paint->hdc);
    return IsWindow(hwnd);
}

HDC GetDC(HWND hwnd) {
    auto w = findWindow(hwnd);
    if (!w)
        return nullptr;
    return beginSurfacePaint(*w, {}, false);
}

HDC GetWindowDC(HWND hwnd) {
    auto w = findWindow(hwnd);
    if (!w)
        return nullptr;
    return beginSurfacePaint(*w, {}, true);
}

int ReleaseDC(HWND, HDC dc) {
    if (!dc)
        return 0;
    endSurfacePaint(dc);
    return 1;
}
