/*
 * Implements a GDI device context on top of cairo. A context keeps its attributes in a DcState and
 * gets its cairo target from AttachCairo, CreateCompatibleDC or the selection of a bitmap. Changes
 * to the clip, the scale or the font mark a cache dirty, and it is rebuilt when next needed. begin
 * and end bracket drawing with a cairo save and restore, above one bottom save that setTarget
 * makes and applyClip renews. Handles are the objects' own addresses, checked against a locked set
 * of live contexts.
 */
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/gdi/detail/DcState.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <utility>

IMPLEMENT_DYNAMIC(CDC, CObject)

using ionwright::DcState;
namespace gdi = ionwright::gdi;

namespace {

struct DcRegistry {
    std::mutex lock;
    std::unordered_set<CDC*> live;
};
DcRegistry& registry() {
    // Allocated once and not freed, so contexts destroyed during static or thread teardown can
    // still unregister.
    static DcRegistry* r = new DcRegistry;
    return *r;
}

} // namespace

namespace ionwright {
void registerDcHandle(CDC* dc) {
    if (dc->m_hDC)
        return;
    auto& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.live.insert(dc);
    dc->m_hDC = dc->m_hAttribDC = reinterpret_cast<HDC>(dc);
}

void unregisterDcHandle(CDC* dc) {
    auto& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.live.erase(dc);
    dc->m_hDC = dc->m_hAttribDC = nullptr;
}

} // namespace ionwright

namespace {
// The screen as the library sees it when no window system says otherwise.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

} // namespace

namespace ionwright {

DcState::DcState(CDC* o) : owner(o) {
    cairo_matrix_init_identity(&base);
    caps.width = kScreenWidth;
    caps.height = kScreenHeight;
    selectDefaults();
}

DcState::~DcState() {
    setTarget(nullptr, nullptr);
    if (scratch)
        cairo_surface_destroy(scratch);
}

void DcState::selectDefaults() {
    auto pick = [](int index, gdi::ObjectPtr& data, HGDIOBJ& handle) {
        handle = GetStockObject(index);
        data = gdi::lookup(handle);
    };
    pick(BLACK_PEN, a.pen, a.penHandle);
    pick(WHITE_BRUSH, a.brush, a.brushHandle);
    pick(SYSTEM_FONT, a.font, a.fontHandle);
    fontDirty = true;
}

// Replaces the cairo context drawn on; null only lets go of the old one. The state takes its own
// reference, so the caller still has to release its own. Without deviceSpace, the matrix in force
// on the target becomes the base for device pixels.
void DcState::setTarget(cairo_t* target, const cairo_matrix_t* deviceSpace) {
    if (cr) {
        // Brackets left open by begin are closed first, so that the restore below meets the save
        // made in this method.
        while (depth > 0)
            end();
        cairo_restore(cr); // back to the state it had when it became the target
        cairo_destroy(cr);
        cr = nullptr;
    }
    if (!target)
        return;
    cr = cairo_reference(target);
    if (deviceSpace)
        base = *deviceSpace;
    else
        cairo_get_matrix(cr, &base);
    // This bottom save lets applyClip and the next setTarget get back to the clip the target
    // arrived with.
    cairo_save(cr);
    clipDirty = true;
}

// Rebuilds the clip from the recorded list. A cairo clip can only shrink, so the restore returns
// to the clip the target came with, a fresh save follows, and the operations are replayed in
// order. Inside a begin bracket it does nothing, because the restore would pop the bracket's save
// instead of the bottom one.
void DcState::applyClip() {
    if (!cr || depth > 0)
        return;
    cairo_restore(cr);
    cairo_save(cr);
    cairo_set_matrix(cr, &base);
    for (const ClipOp& op : a.clip) {
        cairo_new_path(cr);
        switch (op.kind) {
        case ClipOp::Intersect:
            for (const RECT& r : op.rects)
                cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
            cairo_clip(cr);
            break;
        case ClipOp::Exclude:
            // A huge outer rectangle and the excluded one inside it, filled by the even-odd rule,
            // make everything but the hole: the inner area is covered twice and so drops out.
            cairo_rectangle(cr, -1e6, -1e6, 2e6, 2e6);
            for (const RECT& r : op.rects)
                cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            break;
        // A selected region replaces what earlier operations built, so the state drops back to the
        // bottom save; limits already on the target when it arrived still hold.
        case ClipOp::Region:
            cairo_reset_clip(cr);
            cairo_restore(cr);
            cairo_save(cr);
            cairo_set_matrix(cr, &base);
            if (op.rects.empty())
                cairo_rectangle(cr, 0, 0, 0, 0);
            for (const RECT& r : op.rects)
                cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
            cairo_clip(cr);
            break;
        }
    }
    cairo_new_path(cr);
    clipDirty = false;
}

// Opens a drawing bracket in device pixels with an empty path; null without a target. Each
// successful call needs one end(). Brackets may nest, but the clip is rebuilt only at the
// outermost one, so a clip change made inside shows from the next outermost begin.
cairo_t* DcState::begin() {
    if (!cr)
        return nullptr;
    if (clipDirty && depth == 0)
        applyClip();
    cairo_save(cr);
    cairo_set_matrix(cr, &base);
    cairo_new_path(cr);
    ++depth;
    return cr;
}

void DcState::end() {
    // Stops at depth zero, so a surplus call cannot pop the bottom save.
    if (!cr || depth == 0)
        return;
    --depth;
    cairo_restore(cr);
}

// A mapping with an upward y axis swaps top and bottom in device space, so the corners are put in
// order again.
RECT DcState::devRect(const RECT& r) const {
    const POINT p = dev(r.left, r.top), q = dev(r.right, r.bottom);
    return RECT{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

// Gives the selected font at the size the mapping asks for: under a scale of 2, a height of -12
// becomes -24. The result is cached until fontDirty is set, so code that changes the font or the
// scale must set it.
const gdi::FontInstance& DcState::font() const {
    if (fontDirty || !fontCache) {
        LOGFONT lf = a.font ? a.font->font : LOGFONT{};
        // Heights and widths in the device's pixels; the sign of a height keeps its meaning.
        lf.lfHeight = LONG(std::lround(lf.lfHeight * std::fabs(scaleY())));
        lf.lfWidth = LONG(std::lround(lf.lfWidth * std::fabs(scaleX())));
        fontCache = gdi::fontInstance(lf, caps.dpiX, caps.dpiY);
        fontDirty = false;
    }
    return *fontCache;
}

} // namespace ionwright

CDC::CDC() : state_(std::make_unique<DcState>(this)) {}

CDC::~CDC() {
    state_->setTarget(nullptr, nullptr);
    ionwright::unregisterDcHandle(this);
}

CDC* CDC::FromHandle(HDC hdc) {
    auto& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    CDC* dc = reinterpret_cast<CDC*>(hdc);
    // The address is only looked up, not dereferenced, so a handle whose context is gone gives
    // null instead of an access to freed memory.
    return r.live.count(dc) ? dc : nullptr;
}

// Makes a memory context that draws on a private image of one pixel until a bitmap is selected,
// with the device description and quality of pDC if given. FALSE when there already is a target.
BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    DcState& s = state();
    if (s.cr)
        return FALSE;
    if (pDC) {
        s.caps = pDC->state().caps;
        s.quality = pDC->state().quality;
    }
    s.memory = true;
    if (!s.scratch)
        s.scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    s.a.bitmapHandle = gdi::defaultBitmap();
    s.a.bitmap = gdi::lookup(s.a.bitmapHandle);
    cairo_t* c = cairo_create(s.scratch);
    cairo_matrix_t id;
    cairo_matrix_init_identity(&id);
    s.setTarget(c, &id);
    // setTarget took its own reference, so the state is now the sole owner.
    cairo_destroy(c);
    ionwright::registerDcHandle(this);
    return TRUE;
}

// Puts the attributes back to their defaults and forgets the saved levels, after which
// CreateCompatibleDC can be called again. FALSE when there was neither a target nor a handle.
BOOL CDC::DeleteDC() {
    DcState& s = state();
    const bool had = s.cr != nullptr || m_hDC != nullptr;
    s.setTarget(nullptr, nullptr);
    s.a = ionwright::DcAttributes{};
    s.saved.clear();
    s.selectDefaults();
    s.memory = false;
    ionwright::unregisterDcHandle(this);
    return had ? TRUE : FALSE;
}

// Draws on the caller's cairo context from now on, keeping a reference to it. A resolution of zero
// or less becomes 96, and a negative width or height is measured from the image or, for other
// surfaces, from the clip extents. A null context or one in an error state is refused with nothing
// changed.
BOOL CDC::AttachCairo(cairo_t* cr, int dpiX, int dpiY, int width, int height) {
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return FALSE;
    DcState& s = state();
    s.setTarget(cr, nullptr);
    s.attached = true;
    s.caps.dpiX = dpiX > 0 ? dpiX : 96;
    s.caps.dpiY = dpiY > 0 ? dpiY : 96;
    if (width < 0 || height < 0) {
        cairo_surface_t* target = cairo_get_target(cr);
        if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
            if (width < 0)
                width = cairo_image_surface_get_width(target);
            if (height < 0)
                height = cairo_image_surface_get_height(target);
        } else {
            double x1, y1, x2, y2;
            cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
            if (width < 0)
                width = int(std::lround(x2 - x1));
            if (height < 0)
                height = int(std::lround(y2 - y1));
        }
    }
    s.caps.width = std::max(width, 1);
    s.caps.height = std::max(height, 1);
    s.fontDirty = true;
    ionwright::registerDcHandle(this);
    return TRUE;
}

cairo_t* CDC::DetachCairo() {
    DcState& s = state();
    if (!s.cr)
        return nullptr;
    cairo_t* cr = cairo_reference(s.cr);
    s.setTarget(nullptr, nullptr);
    s.attached = false;
    ionwright::unregisterDcHandle(this);
    cairo_destroy(cr); // the caller still holds its own reference
    return cr;
}

cairo_t* CDC::GetCairo() const {
    return state().cr;
}

void CDC::SetRenderQuality(const ionwright::RenderQuality& q) {
    state().quality = q;
}
ionwright::RenderQuality CDC::GetRenderQuality() const {
    return state().quality;
}

// Objects.

namespace {
// Swaps the object in one slot and returns the wrapper of the previous one, so the caller can
// select that back. If lookup finds no object of the wanted type, the slot stays as it was.
template <class T>
T* selectTyped(DcState& s, HGDIOBJ h, DWORD type, gdi::ObjectPtr& slot, HGDIOBJ& slotHandle) {
    auto data = gdi::lookup(h, type);
    if (!data)
        return nullptr;
    HGDIOBJ previous = slotHandle;
    slot = std::move(data);
    slotHandle = h;
    return static_cast<T*>(gdi::wrapperFor(previous));
}
} // namespace

CPen* CDC::SelectObject(CPen* pen) {
    if (!pen)
        return nullptr;
    return selectTyped<CPen>(state(), pen->m_hObject, OBJ_PEN, state().a.pen, state().a.penHandle);
}

CBrush* CDC::SelectObject(CBrush* brush) {
    if (!brush)
        return nullptr;
    return selectTyped<CBrush>(state(), brush->m_hObject, OBJ_BRUSH, state().a.brush,
                               state().a.brushHandle);
}

CFont* CDC::SelectObject(CFont* font) {
    if (!font)
        return nullptr;
    CFont* previous = selectTyped<CFont>(state(), font->m_hObject, OBJ_FONT, state().a.font,
                                         state().a.fontHandle);
    if (previous || state().a.fontHandle == font->m_hObject)
        state().fontDirty = true;
    return previous;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (!bitmap)
        return nullptr;
    return static_cast<CBitmap*>(CGdiObject::FromHandle(SelectObject(bitmap->m_hObject)));
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
    DcState& s = state();
    auto data = gdi::lookup(object);
    if (!data)
        return nullptr;
    HGDIOBJ previous = nullptr;
    switch (data->type) {
    case OBJ_PEN:
        previous = s.a.penHandle;
        s.a.pen = data;
        s.a.penHandle = object;
        break;
    case OBJ_BRUSH:
        previous = s.a.brushHandle;
        s.a.brush = data;
        s.a.brushHandle = object;
        break;
    case OBJ_FONT:
        previous = s.a.fontHandle;
        s.a.font = data;
        s.a.fontHandle = object;
        s.fontDirty = true;
        break;
    case OBJ_BITMAP: {
        // Only memory contexts take bitmaps; the default one draws on the context's own pixel.
        if (!s.memory)
            return nullptr;
        previous = s.a.bitmapHandle;
        cairo_surface_t* surface = object == gdi::defaultBitmap() ? s.scratch : data->surface;
        cairo_t* c = cairo_create(surface);
        cairo_matrix_t id;
        cairo_matrix_init_identity(&id);
        // setTarget also marks the clip dirty, so the recorded clip is replayed on the new bitmap.
        s.setTarget(c, &id);
        cairo_destroy(c);
        s.a.bitmap = data;
        s.a.bitmapHandle = object;
        break;
    }
    case OBJ_REGION: {
        CRgn* rgn = CRgn::FromHandle(HRGN(object));
        // There is no previous region to hand back: the result is the clip kind cast to a handle,
        // not something to select again.
        return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(rgn)));
    }
    default:
        return nullptr;
    }
    return previous;
}

CGdiObject* CDC::SelectStockObject(int index) {
    HGDIOBJ h = GetStockObject(index);
    if (!h)
        return nullptr;
    return CGdiObject::FromHandle(SelectObject(h));
}

CPen* CDC::GetCurrentPen() const {
    return CPen::FromHandle(HPEN(state().a.penHandle));
}
CBrush* CDC::GetCurrentBrush() const {
    return CBrush::FromHandle(HBRUSH(state().a.brushHandle));
}
CFont* CDC::GetCurrentFont() const {
    return CFont::FromHandle(HFONT(state().a.fontHandle));
}
CBitmap* CDC::GetCurrentBitmap() const {
    return CBitmap::FromHandle(HBITMAP(state().a.bitmapHandle));
}

// Attributes.

COLORREF CDC::SetTextColor(COLORREF c) {
    // Keeps the three colour bytes and drops the top one: 0x02112233 is stored as 0x112233.
    return std::exchange(state().a.text, c & 0xFFFFFF);
}
COLORREF CDC::GetTextColor() const {
    return state().a.text;
}
COLORREF CDC::SetBkColor(COLORREF c) {
    return std::exchange(state().a.bk, c & 0xFFFFFF);
}
COLORREF CDC::GetBkColor() const {
    return state().a.bk;
}
int CDC::SetBkMode(int mode) {
    if (mode != OPAQUE && mode != TRANSPARENT)
        return 0;
    return std::exchange(state().a.bkMode, mode);
}
int CDC::GetBkMode() const {
    return state().a.bkMode;
}
UINT CDC::SetTextAlign(UINT flags) {
    return std::exchange(state().a.align, flags);
}
UINT CDC::GetTextAlign() const {
    return state().a.align;
}
int CDC::SetROP2(int mode) {
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return std::exchange(state().a.rop2, mode);
}
int CDC::GetROP2() const {
    return state().a.rop2;
}
int CDC::SetTextCharacterExtra(int extra) {
    return std::exchange(state().a.charExtra, extra);
}
int CDC::GetTextCharacterExtra() const {
    return state().a.charExtra;
}
int CDC::SetPolyFillMode(int mode) {
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return std::exchange(state().a.polyFill, mode);
}
int CDC::GetPolyFillMode() const {
    return state().a.polyFill;
}

// Coordinates.

int CDC::SetMapMode(int mode) {
    DcState& s = state();
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    const int previous = s.a.mapMode;
    s.a.mapMode = mode;
    const int dx = s.caps.dpiX, dy = s.caps.dpiY;
    // The scale is viewport extent over window extent, so the window gets the logical units per
    // inch and the viewport the pixels per inch. MM_LOENGLISH at 96 dpi maps 100 units to 96
    // pixels; the minus makes y grow upwards.
    auto set = [&](int perInch) {
        s.a.winExt = SIZE{perInch, perInch};
        s.a.vpExt = SIZE{dx, -dy};
    };
    switch (mode) {
    case MM_TEXT:
        s.a.winExt = s.a.vpExt = SIZE{1, 1};
        break;
    case MM_LOMETRIC:
        set(254);
        break;
    case MM_HIMETRIC:
        set(2540);
        break;
    case MM_LOENGLISH:
        set(100);
        break;
    case MM_HIENGLISH:
        set(1000);
        break;
    case MM_TWIPS:
        set(1440);
        break;
    default:
        break; // the extents stay until set
    }
    s.fontDirty = true;
    return previous;
}

int CDC::GetMapMode() const {
    return state().a.mapMode;
}

// Origins shift positions but not the scale, so unlike the extents they leave the cached font
// valid.
CPoint CDC::SetViewportOrg(int x, int y) {
    CPoint old(state().a.vpOrg);
    state().a.vpOrg = POINT{x, y};
    return old;
}
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
    CPoint old(state().a.vpOrg);
    state().a.vpOrg = POINT{old.x + dx, old.y + dy};
    return old;
}
CPoint CDC::GetViewportOrg() const {
    return CPoint(state().a.vpOrg);
}
CPoint CDC::SetWindowOrg(int x, int y) {
    CPoint old(state().a.winOrg);
    state().a.winOrg = POINT{x, y};
    return old;
}
CPoint CDC::OffsetWindowOrg(int dx, int dy) {
    CPoint old(state().a.winOrg);
    state().a.winOrg = POINT{old.x + dx, old.y + dy};
    return old;
}
CPoint CDC::GetWindowOrg() const {
    return CPoint(state().a.winOrg);
}

namespace {
// Isotropic mapping keeps one unit the same size on both axes: the larger scale gives way.
void isotropic(ionwright::DcAttributes& a) {
    if (a.mapMode != MM_ISOTROPIC || !a.winExt.cx || !a.winExt.cy || !a.vpExt.cx || !a.vpExt.cy)
        return;
    const double sx = std::fabs(double(a.vpExt.cx) / a.winExt.cx);
    const double sy = std::fabs(double(a.vpExt.cy) / a.winExt.cy);
    // A window of 100 by 100 and a viewport of 200 by 100 give scales 2 and 1, so the viewport
    // width becomes 200 * 1 / 2 = 100. The scales are absolute, so an extent keeps its sign.
    if (sx > sy)
        a.vpExt.cx = LONG(std::lround(a.vpExt.cx * sy / sx));
    else if (sy > sx)
        a.vpExt.cy = LONG(std::lround(a.vpExt.cy * sx / sy));
}
} // namespace

// Takes effect only in the isotropic and anisotropic modes, since the others fix their own
// extents, and not for a zero extent. The old value comes back either way, so the result does not
// tell whether the call succeeded.
CSize CDC::SetViewportExt(int cx, int cy) {
    DcState& s = state();
    CSize old(s.a.vpExt);
    if (cx == 0 || cy == 0 || (s.a.mapMode != MM_ISOTROPIC && s.a.mapMode != MM_ANISOTROPIC))
        return old;
    s.a.vpExt = SIZE{cx, cy};
    isotropic(s.a);
    s.fontDirty = true;
    return old;
}
CSize CDC::GetViewportExt() const {
    return CSize(state().a.vpExt);
}
CSize CDC::SetWindowExt(int cx, int cy) {
    DcState& s = state();
    CSize old(s.a.winExt);
    if (cx == 0 || cy == 0 || (s.a.mapMode != MM_ISOTROPIC && s.a.mapMode != MM_ANISOTROPIC))
        return old;
    s.a.winExt = SIZE{cx, cy};
    isotropic(s.a);
    s.fontDirty = true;
    return old;
}
CSize CDC::GetWindowExt() const {
    return CSize(state().a.winExt);
}

void CDC::LPtoDP(LPPOINT points, int count) const {
    if (!points)
        return;
    for (int i = 0; i < count; ++i)
        points[i] = state().dev(points[i].x, points[i].y);
}
void CDC::LPtoDP(LPRECT rect) const {
    if (!rect)
        return;
    const POINT p = state().dev(rect->left, rect->top), q = state().dev(rect->right, rect->bottom);
    *rect = RECT{p.x, p.y, q.x, q.y};
}
void CDC::LPtoDP(LPSIZE size) const {
    if (!size)
        return;
    // A size has no position or direction, so the origins are left out and the sign of the scale
    // is dropped.
    size->cx = LONG(std::lround(size->cx * std::fabs(state().scaleX())));
    size->cy = LONG(std::lround(size->cy * std::fabs(state().scaleY())));
}
void CDC::DPtoLP(LPPOINT points, int count) const {
    if (!points)
        return;
    for (int i = 0; i < count; ++i)
        points[i] = POINT{LONG(std::lround(state().logX(points[i].x))),
                          LONG(std::lround(state().logY(points[i].y)))};
}
void CDC::DPtoLP(LPRECT rect) const {
    if (!rect)
        return;
    POINT p[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    DPtoLP(p, 2);
    *rect = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}
void CDC::DPtoLP(LPSIZE size) const {
    if (!size)
        return;
    size->cx = state().logWidth(size->cx);
    size->cy = state().logHeight(size->cy);
}

// State and clipping.

int CDC::SaveDC() {
    DcState& s = state();
    // The stack depth after the push is the level number that RestoreDC accepts for this copy.
    s.saved.push_back(s.a);
    return int(s.saved.size());
}

// Goes back to a saved level: positive numbers count from the first save, negative ones from the
// latest. With three levels saved, 3 and -1 both give index 2, while 1 and -3 give index 0. That
// level and those above it are dropped. Zero or a level out of range returns FALSE with nothing
// changed.
BOOL CDC::RestoreDC(int savedDC) {
    DcState& s = state();
    const int n = int(s.saved.size());
    const int index = savedDC < 0 ? n + savedDC : savedDC - 1;
    if (savedDC == 0 || index < 0 || index >= n)
        return FALSE;
    const HGDIOBJ bitmapBefore = s.a.bitmapHandle;
    ionwright::DcAttributes restored = std::move(s.saved[size_t(index)]);
    s.saved.resize(size_t(index));
    // A bitmap is the drawing target too, so it is really selected; copying the attribute alone
    // would leave cairo drawing on the other surface.
    if (s.memory && restored.bitmapHandle != bitmapBefore && restored.bitmapHandle) {
        HGDIOBJ h = restored.bitmapHandle;
        if (gdi::lookup(h, OBJ_BITMAP))
            SelectObject(h);
    }
    // The bitmap in force now is noted and put back after the move, so handle and target agree
    // even when the saved bitmap could not be selected.
    const HGDIOBJ bitmapNow = s.a.bitmapHandle;
    const gdi::ObjectPtr bitmapData = s.a.bitmap;
    s.a = std::move(restored);
    s.a.bitmapHandle = bitmapNow;
    s.a.bitmap = bitmapData;
    s.clipDirty = true;
    s.fontDirty = true;
    return TRUE;
}

namespace {
// Classifies the clip for the return values of the clip calls. An empty list counts as one
// rectangle without asking cairo; otherwise the rectangles are counted. A clip that cairo cannot
// express as rectangles counts as complex.
int clipKind(DcState& s) {
    if (!s.cr)
        return ERROR;
    if (s.a.clip.empty())
        return SIMPLEREGION;
    s.applyClip();
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(s.cr);
    int kind = COMPLEXREGION;
    if (list->status == CAIRO_STATUS_SUCCESS)
        kind = list->num_rectangles == 0   ? NULLREGION
               : list->num_rectangles == 1 ? SIMPLEREGION
                                           : COMPLEXREGION;
    cairo_rectangle_list_destroy(list);
    return kind;
}
} // namespace

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    DcState& s = state();
    // Stored in device pixels, so a later change of the mapping does not move the clip.
    s.a.clip.push_back({ionwright::ClipOp::Intersect, {s.devRect(RECT{left, top, right, bottom})}});
    s.clipDirty = true;
    return clipKind(s);
}
int CDC::IntersectClipRect(LPCRECT r) {
    return r ? IntersectClipRect(r->left, r->top, r->right, r->bottom) : ERROR;
}
int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
    DcState& s = state();
    s.a.clip.push_back({ionwright::ClipOp::Exclude, {s.devRect(RECT{left, top, right, bottom})}});
    s.clipDirty = true;
    return clipKind(s);
}
int CDC::ExcludeClipRect(LPCRECT r) {
    return r ? ExcludeClipRect(r->left, r->top, r->right, r->bottom) : ERROR;
}

// Null removes the clip. A region becomes the only entry in the list, its rectangles taken as
// device pixels and not passed through the mapping.
int CDC::SelectClipRgn(CRgn* region) {
    DcState& s = state();
    s.a.clip.clear();
    if (region) {
        if (!gdi::lookup(region->m_hObject, OBJ_REGION))
            return ERROR;
        s.a.clip.push_back(
            {ionwright::ClipOp::Region, ionwright::regionRects(HRGN(region->m_hObject))});
    }
    s.clipDirty = true;
    return clipKind(s);
}

int CDC::GetClipBox(LPRECT rect) const {
    DcState& s = state();
    if (!rect)
        return ERROR;
    if (!s.cr) {
        *rect = RECT{0, 0, 0, 0};
        return ERROR;
    }
    const int kind = clipKind(s);
    if (s.clipDirty)
        s.applyClip();
    // With the base matrix set, cairo answers in device pixels; save and restore leave the
    // target's matrix as it was.
    cairo_save(s.cr);
    cairo_set_matrix(s.cr, &s.base);
    double x1, y1, x2, y2;
    cairo_clip_extents(s.cr, &x1, &y1, &x2, &y2);
    cairo_restore(s.cr);
    // Not beyond the device: an unclipped vector surface answers a boundless box.
    x1 = std::max(x1, 0.0);
    y1 = std::max(y1, 0.0);
    x2 = std::min(x2, double(s.caps.physicalWidth ? s.caps.physicalWidth : s.caps.width));
    y2 = std::min(y2, double(s.caps.physicalHeight ? s.caps.physicalHeight : s.caps.height));
    if (x2 <= x1 || y2 <= y1) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // Rounded outwards, so a partly covered pixel stays in the box: 3.2 to 7.5 becomes 3 to 8.
    RECT r{LONG(std::floor(x1)), LONG(std::floor(y1)), LONG(std::ceil(x2)), LONG(std::ceil(y2))};
    DPtoLP(&r);
    *rect = CRect(r);
    static_cast<CRect*>(rect)->NormalizeRect();
    return kind;
}

BOOL CDC::PtVisible(int x, int y) const {
    DcState& s = state();
    if (!s.cr)
        return FALSE;
    if (s.clipDirty)
        s.applyClip();
    const POINT p = s.dev(x, y);
    cairo_save(s.cr);
    cairo_set_matrix(s.cr, &s.base);
    // The half aims at the pixel's centre, so a clip edge on whole coordinates decides clearly:
    // with a clip from 0 to 10, pixel 9 is in and pixel 10 is out.
    const bool in = cairo_in_clip(s.cr, p.x + 0.5, p.y + 0.5);
    cairo_restore(s.cr);
    return in ? TRUE : FALSE;
}

// Tests against the bounding box of the clip only, so a rectangle inside an excluded hole can
// still count as visible.
BOOL CDC::RectVisible(LPCRECT rect) const {
    if (!rect)
        return FALSE;
    CRect box;
    if (GetClipBox(&box) == ERROR)
        return FALSE;
    CRect r(rect), i;
    r.NormalizeRect();
    return i.IntersectRect(&box, &r) ? TRUE : FALSE;
}

int CDC::GetDeviceCaps(int index) const {
    const ionwright::DcCaps& c = state().caps;
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return c.technology;
    case HORZSIZE:
        // Pixels to millimetres by way of inches: 1280 pixels at 96 dpi give 339.
        return int(std::lround(c.width * 25.4 / c.dpiX));
    case VERTSIZE:
        return int(std::lround(c.height * 25.4 / c.dpiY));
    case HORZRES:
        return c.width;
    case VERTRES:
        return c.height;
    case BITSPIXEL:
        return c.bitsPixel;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        return -1;
    case NUMFONTS:
        return 0;
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        return 51;
    case LOGPIXELSX:
        return c.dpiX;
    case LOGPIXELSY:
        return c.dpiY;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV;
    case CLIPCAPS:
        return 1;
    case SIZEPALETTE:
    case NUMRESERVED:
        return 0;
    case COLORRES:
        return 24;
    case PHYSICALWIDTH:
        return c.physicalWidth;
    case PHYSICALHEIGHT:
        return c.physicalHeight;
    case PHYSICALOFFSETX:
        return c.offsetX;
    case PHYSICALOFFSETY:
        return c.offsetY;
    case SCALINGFACTORX:
    case SCALINGFACTORY:
        return 0;
    case VREFRESH:
        return c.technology == DT_RASDISPLAY ? 60 : 0;
    case DESKTOPHORZRES:
        return c.width;
    case DESKTOPVERTRES:
        return c.height;
    default:
        return 0;
    }
}

// Print jobs belong to page contexts.
int CDC::StartDoc(LPDOCINFO) {
    return SP_ERROR;
}
int CDC::StartDoc(LPCTSTR docName) {
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = docName;
    return StartDoc(&di);
}
int CDC::StartPage() {
    return SP_ERROR;
}
int CDC::EndPage() {
    return SP_ERROR;
}
int CDC::EndDoc() {
    return SP_ERROR;
}
int CDC::AbortDoc() {
    return SP_ERROR;
}

namespace ionwright {
CDC& screenMeasureDC() {
    // One context per thread, so measuring needs no lock. Callers on the same thread share its
    // attributes, so a font or mapping set here stays for the next one.
    thread_local CDC dc;
    return dc;
}
} // namespace ionwright
