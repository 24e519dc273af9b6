/*
 * Keeps GDI objects in a process-wide table that maps handle values to reference-counted data, and
 * builds the handle functions and the C++ wrapper classes on top of it. Creation runs from a make
 * function through registerObject, which issues the handle, to Attach, which ties a wrapper to it;
 * later calls turn the handle back into data with lookup. The table has its own mutex, while the
 * rectangles of regions are guarded by one separate lock shared by all regions. Bitmaps are cairo
 * image surfaces and regions are lists of rectangles. System colours come from a replaceable
 * function, with a built-in table behind it.
 */
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/gdi/GdiObjects.h>
#include <ionwright/platform/gdi/detail/GdiHandles.h>

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace ionwright::gdi {

// Runs when the last ObjectPtr goes, which can be later than the deletion of the handle if a
// caller still holds the data. Only bitmaps made by makeBitmap get a surface here, hence the test.
ObjectData::~ObjectData() {
    if (surface)
        cairo_surface_destroy(surface);
}

namespace {

// One handle's record. A wrapper can be tied to it in two ways: one that a program attached, or
// one the table made itself for a FromHandle call.
struct Entry {
    ObjectPtr data;
    // Borrowed: set by attachWrapper and cleared by detachWrapper, never freed through the table.
    CGdiObject* attached = nullptr;
    // Owned by the entry and created on the first wrapperFor call that finds nothing attached. It
    // lives until deleteHandle removes the entry.
    std::unique_ptr<CGdiObject> own;
};

// Stock indices run from 0 to 19; GetStockObject rejects the rest.
constexpr int kStockCount = 20;
// Stock handles are computed, not issued: index 4 is 0x10 + 4 * 4 = 0x20. GetStockObject repeats
// this formula with a literal 0x10, so the two must change together.
constexpr uintptr_t kStockBase = 0x10;
// Slot 21 lies past the last stock index, so its value, 0x10 + 84 = 0x64, cannot collide with a
// stock handle and GetStockObject cannot return it.
constexpr uintptr_t kDefaultBitmap = kStockBase + 4 * 21;

// The handle table. The lock covers the entries and the counter, and it is not recursive, so code
// that holds it must not call lookup, Attach or anything else that takes it again.
struct Table {
    std::mutex lock;
    std::unordered_map<uintptr_t, Entry> entries;
    // Starts well above the stock handles, the highest of which is 0x5C, and the default bitmap at
    // 0x64.
    uintptr_t next = 0x1000;
    Table();
};

// The structure is zeroed first, so copying at most LF_FACESIZE - 1 characters always leaves a
// terminating zero. A positive height asks for a cell height, a negative one for a character
// height.
LOGFONT stockFont(const char* face, int height, int weight, BYTE pitchAndFamily) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Fills the fixed slots directly instead of through registerObject: that function calls table(),
// which would re-enter the static initialisation that is running this constructor.
Table::Table() {
    // Marks the data as stock, which makes deleteHandle leave it in place, and stores it under the
    // handle value that GetStockObject computes for the same index.
    auto put = [&](int index, ObjectPtr data) {
        data->stock = true;
        entries[kStockBase + 4 * uintptr_t(index)].data = std::move(data);
    };
    put(WHITE_BRUSH, makeBrush({BS_SOLID, RGB(255, 255, 255), 0}));
    put(LTGRAY_BRUSH, makeBrush({BS_SOLID, RGB(192, 192, 192), 0}));
    put(GRAY_BRUSH, makeBrush({BS_SOLID, RGB(128, 128, 128), 0}));
    put(DKGRAY_BRUSH, makeBrush({BS_SOLID, RGB(64, 64, 64), 0}));
    put(BLACK_BRUSH, makeBrush({BS_SOLID, RGB(0, 0, 0), 0}));
    put(NULL_BRUSH, makeBrush({BS_NULL, 0, 0}));
    put(DC_BRUSH, makeBrush({BS_SOLID, RGB(255, 255, 255), 0}));
    put(WHITE_PEN, makePen({PS_SOLID, {0, 0}, RGB(255, 255, 255)}));
    put(BLACK_PEN, makePen({PS_SOLID, {0, 0}, RGB(0, 0, 0)}));
    put(NULL_PEN, makePen({PS_NULL, {0, 0}, 0}));
    put(DC_PEN, makePen({PS_SOLID, {0, 0}, RGB(0, 0, 0)}));
    // The fixed fonts are monospaced faces, the others sans faces of the sizes Windows uses.
    put(OEM_FIXED_FONT, makeFont(stockFont("Terminal", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN)));
    put(ANSI_FIXED_FONT, makeFont(stockFont("Courier", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN)));
    put(ANSI_VAR_FONT,
        makeFont(stockFont("MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS)));
    put(SYSTEM_FONT, makeFont(stockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS)));
    put(DEVICE_DEFAULT_FONT, makeFont(stockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS)));
    put(SYSTEM_FIXED_FONT, makeFont(stockFont("Fixedsys", 15, FW_NORMAL, FIXED_PITCH | FF_MODERN)));
    put(DEFAULT_GUI_FONT,
        makeFont(stockFont("MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS)));
    // The 1 x 1 monochrome bitmap has no stock index, so it is entered by hand under its own
    // constant rather than through put.
    auto bitmap = makeBitmap(1, 1, 1);
    bitmap->stock = true;
    entries[kDefaultBitmap].data = std::move(bitmap);
}

Table& table() {
    static Table* t = new Table; // lives past static destruction: DCs may outlive main
    return *t;
}

// Picks the class that matches the object type, so that the downcast in typedWrapper fits the
// wrappers the table makes. An unlisted type gets a plain CGdiObject.
std::unique_ptr<CGdiObject> newWrapper(DWORD type) {
    switch (type) {
    case OBJ_PEN:
        return std::make_unique<CPen>();
    case OBJ_BRUSH:
        return std::make_unique<CBrush>();
    case OBJ_FONT:
        return std::make_unique<CFont>();
    case OBJ_BITMAP:
        return std::make_unique<CBitmap>();
    case OBJ_REGION:
        return std::make_unique<CRgn>();
    default:
        return std::make_unique<CGdiObject>();
    }
}

} // namespace

// Null data gives a null handle, so a failed make function can be passed straight in. Handles go
// up in steps of 4 (0x1000, 0x1004, ...) and the counter never goes back, so a deleted handle's
// value is not soon given to another object.
HGDIOBJ registerObject(ObjectPtr data) {
    if (!data)
        return nullptr;
    auto& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    const uintptr_t id = t.next;
    t.next += 4;
    t.entries[id].data = std::move(data);
    return reinterpret_cast<HGDIOBJ>(id);
}

// Returns a shared reference, not a pointer into the table: the data stays valid after the lock is
// released, even if another thread deletes the handle meanwhile. Unknown handles, null among them,
// give null.
ObjectPtr lookup(HGDIOBJ handle) {
    auto& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
    return it == t.entries.end() ? nullptr : it->second.data;
}

// Also gives null for a live handle of another type, so callers may use the fields of the type
// they asked for without a further check.
ObjectPtr lookup(HGDIOBJ handle, DWORD type) {
    auto data = lookup(handle);
    return data && data->type == type ? data : nullptr;
}

// Unhooks both kinds of wrapper and removes the entry. What has to be destroyed is moved into the
// two locals, declared outside the locked block, so that destructors run after the table lock is
// released. False means an unknown handle.
bool deleteHandle(HGDIOBJ handle) {
    std::unique_ptr<CGdiObject> own;
    ObjectPtr data;
    {
        auto& t = table();
        std::lock_guard<std::mutex> hold(t.lock);
        auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
        if (it == t.entries.end())
            return false;
        // Deleting a stock object succeeds without effect, so wrappers holding one can be
        // destroyed like others.
        if (it->second.data->stock)
            return true;
        own = std::move(it->second.own);
        // The attached wrapper outlives the handle, so it is emptied here; otherwise its
        // destructor would later try to delete a handle that is gone.
        if (it->second.attached)
            it->second.attached->m_hObject = nullptr;
        data = std::move(it->second.data);
        t.entries.erase(it);
    }
    // With a null handle the destructor of the table's own wrapper returns early instead of trying
    // to delete the same handle a second time.
    if (own)
        own->m_hObject = nullptr;
    return true;
}

// An attached wrapper takes precedence, so a program gets back its own object. Otherwise the
// entry's own wrapper is made once and reused, and repeated calls return the same pointer. The
// caller must not delete that one, as the entry owns it.
CGdiObject* wrapperFor(HGDIOBJ handle) {
    auto& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.entries.end())
        return nullptr;
    Entry& e = it->second;
    if (e.attached)
        return e.attached;
    if (!e.own) {
        e.own = newWrapper(e.data->type);
        // Set directly, because Attach would take the table lock that is already held here, and
        // would record the wrapper as attached.
        e.own->m_hObject = handle;
    }
    return e.own.get();
}

// The latest wrapper wins: an earlier one attached to the same handle is replaced in the entry. An
// unknown handle is ignored.
void attachWrapper(HGDIOBJ handle, CGdiObject* object) {
    auto& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
    if (it != t.entries.end())
        it->second.attached = object;
}

// Clears the link only if it still points to this object, so a wrapper that has been replaced by a
// later Attach cannot undo the newer link.
void detachWrapper(HGDIOBJ handle, CGdiObject* object) {
    auto& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(handle));
    if (it != t.entries.end() && it->second.attached == object)
        it->second.attached = nullptr;
}

HGDIOBJ defaultBitmap() {
    table();
    return reinterpret_cast<HGDIOBJ>(kDefaultBitmap);
}

// One lock for all regions, since CombineRgn reads two and writes a third; with a lock per region,
// the order of locking would matter. Callers here do their lookups before taking it, so it is not
// held while waiting for the table lock.
std::mutex& regionLock() {
    static std::mutex m;
    return m;
}

ObjectPtr makePen(const LOGPEN& pen) {
    auto d = std::make_shared<ObjectData>();
    d->type = OBJ_PEN;
    d->pen = pen;
    return d;
}

ObjectPtr makeBrush(const LOGBRUSH& brush) {
    auto d = std::make_shared<ObjectData>();
    d->type = OBJ_BRUSH;
    d->brush = brush;
    return d;
}

// The last character is forced to zero because a caller's LOGFONT may fill the whole name array
// without a terminator.
ObjectPtr makeFont(const LOGFONT& font) {
    auto d = std::make_shared<ObjectData>();
    d->type = OBJ_FONT;
    d->font = font;
    d->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return d;
}

// Null for sizes outside 1 to 32767 or when cairo fails. The pixels are held as RGB24 whatever the
// depth; bitsPixel is only remembered, for the layout that GetObject reports and that the bit
// copying functions convert to and from.
ObjectPtr makeBitmap(int width, int height, int bitsPixel) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        // Cairo returns an error surface rather than null on failure, and it is released like any
        // other.
        cairo_surface_destroy(s);
        return nullptr;
    }
    auto d = std::make_shared<ObjectData>();
    d->type = OBJ_BITMAP;
    d->surface = s;
    d->bitsPixel = bitsPixel;
    return d;
}

ObjectPtr makeRegion(std::vector<RECT> rects) {
    auto d = std::make_shared<ObjectData>();
    d->type = OBJ_REGION;
    d->rects = normaliseRects(rects);
    return d;
}

// Puts the edges in order and drops rectangles without area: {10, 0, 0, 5} becomes {0, 0, 10, 5},
// and {3, 0, 3, 5} vanishes. An empty region is therefore an empty list, which regionKind relies
// on. Overlaps are not removed here.
std::vector<RECT> normaliseRects(const std::vector<RECT>& rects) {
    std::vector<RECT> out;
    for (RECT r : rects) {
        if (r.left > r.right)
            std::swap(r.left, r.right);
        if (r.top > r.bottom)
            std::swap(r.top, r.bottom);
        if (r.left < r.right && r.top < r.bottom)
            out.push_back(r);
    }
    return out;
}

// Judges by the number of rectangles alone, so the list must hold no empty ones.
int regionKind(const std::vector<RECT>& rects) {
    return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace ionwright::gdi

using namespace ionwright::gdi;

namespace {

// a minus b as up to four rectangles.
void subtract(const RECT& a, const RECT& b, std::vector<RECT>& out) {
    // The overlap of the two. If it has no area, a is kept whole.
    const RECT i{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (i.left >= i.right || i.top >= i.bottom) {
        out.push_back(a);
        return;
    }
    // The top and bottom strips take the full width of a, and the side strips only the height of
    // the overlap, so the pieces never overlap. Cutting {3, 3, 6, 6} out of {0, 0, 10, 10} gives
    // {0, 0, 10, 3}, {0, 6, 10, 10}, {0, 3, 3, 6} and {6, 3, 10, 6}.
    if (a.top < i.top)
        out.push_back({a.left, a.top, a.right, i.top});
    if (i.bottom < a.bottom)
        out.push_back({a.left, i.bottom, a.right, a.bottom});
    if (a.left < i.left)
        out.push_back({a.left, i.top, i.left, i.bottom});
    if (i.right < a.right)
        out.push_back({i.right, i.top, a.right, i.bottom});
}

// Applies the cuts one after another, each to the pieces the previous one left. With no cuts the
// result is a itself; once nothing is left, further cuts do nothing.
std::vector<RECT> difference(const std::vector<RECT>& a, const std::vector<RECT>& b) {
    std::vector<RECT> cur = a;
    for (const RECT& cut : b) {
        std::vector<RECT> next;
        for (const RECT& r : cur)
            subtract(r, cut, next);
        cur.swap(next);
    }
    return cur;
}

// Tests every pair and keeps the overlaps with area. If neither list overlaps itself, the result
// does not either.
std::vector<RECT> intersection(const std::vector<RECT>& a, const std::vector<RECT>& b) {
    std::vector<RECT> out;
    for (const RECT& x : a)
        for (const RECT& y : b) {
            const RECT i{std::max(x.left, y.left), std::max(x.top, y.top),
                         std::min(x.right, y.right), std::min(x.bottom, y.bottom)};
            if (i.left < i.right && i.top < i.bottom)
                out.push_back(i);
        }
    return out;
}

// Disjoint rectangles covering the same pixels, so that region kinds and boxes are exact.
std::vector<RECT> disjoint(const std::vector<RECT>& rects) {
    std::vector<RECT> out;
    for (const RECT& r : rects) {
        // Adds only the part not yet covered by earlier rectangles: after {0, 0, 10, 10}, the
        // rectangle {5, 0, 15, 10} contributes {10, 0, 15, 10}. A duplicate contributes nothing.
        std::vector<RECT> add = difference({r}, out);
        out.insert(out.end(), add.begin(), add.end());
    }
    return out;
}

// The type is checked first, so a handle of another kind gives null and no wrapper is created for
// it.
template <class T> T* typedWrapper(HGDIOBJ h, DWORD type) {
    if (!lookup(h, type))
        return nullptr;
    return static_cast<T*>(wrapperFor(h));
}

} // namespace

// A wrapper owns the handle it holds. Call Detach first if the handle is to outlive the wrapper.
CGdiObject::~CGdiObject() {
    DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) {
    return wrapperFor(handle);
}

// Refuses if this wrapper already holds a handle or if the handle is unknown, which includes null.
// The create methods depend on the latter: a failed creation passes null on and comes out as
// FALSE.
BOOL CGdiObject::Attach(HGDIOBJ handle) {
    if (m_hObject || !lookup(handle))
        return FALSE;
    m_hObject = handle;
    attachWrapper(handle, this);
    return TRUE;
}

// Gives the handle up without deleting it; the object stays in the table and the caller becomes
// responsible for it.
HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    if (h)
        detachWrapper(h, this);
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // Nothing of this object may be touched after this call: if it is the wrapper the table made,
    // deleteHandle destroys it.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int size, LPVOID buffer) const {
    return ::GetObject(m_hObject, size, buffer);
}

UINT CGdiObject::GetObjectType() const {
    return ::GetObjectType(m_hObject);
}

BOOL CGdiObject::CreateStockObject(int index) {
    HGDIOBJ h = GetStockObject(index);
    return h ? Attach(h) : FALSE;
}

CPen* CPen::FromHandle(HPEN handle) {
    return typedWrapper<CPen>(HGDIOBJ(handle), OBJ_PEN);
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    return Attach(HGDIOBJ(::CreatePen(style, width, color)));
}

BOOL CPen::CreatePenIndirect(const LOGPEN* pen) {
    if (!pen)
        return FALSE;
    return Attach(registerObject(makePen(*pen)));
}

int CPen::GetLogPen(LOGPEN* pen) const {
    return GetObject(sizeof(LOGPEN), pen);
}

CBrush* CBrush::FromHandle(HBRUSH handle) {
    return typedWrapper<CBrush>(HGDIOBJ(handle), OBJ_BRUSH);
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    return Attach(HGDIOBJ(::CreateSolidBrush(color)));
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) {
    return Attach(HGDIOBJ(::CreateHatchBrush(hatch, color)));
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) {
    // Solid, null and hatched are the styles up to BS_HATCHED; pattern and other higher styles are
    // refused.
    if (!brush || brush->lbStyle > BS_HATCHED)
        return FALSE;
    if (brush->lbStyle == BS_HATCHED && brush->lbHatch > uintptr_t(HS_DIAGCROSS))
        return FALSE;
    return Attach(registerObject(makeBrush(*brush)));
}

BOOL CBrush::CreateSysColorBrush(int index) {
    return CreateSolidBrush(ionwright::systemColor(index));
}

int CBrush::GetLogBrush(LOGBRUSH* brush) const {
    return GetObject(sizeof(LOGBRUSH), brush);
}

CFont* CFont::FromHandle(HFONT handle) {
    return typedWrapper<CFont>(HGDIOBJ(handle), OBJ_FONT);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf) {
    if (!lf)
        return FALSE;
    return Attach(HGDIOBJ(::CreateFontIndirect(lf)));
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                       BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// The size is in tenths of a point and travels in lfHeight, where CreatePointFontIndirect expects
// it: 120 means 12 points.
BOOL CFont::CreatePointFont(int pointSize, LPCTSTR faceName, CDC* pDC) {
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = pointSize;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC* pDC) {
    if (!lf)
        return FALSE;
    LOGFONT font = *lf;
    // Tenths of a point at the context's vertical resolution, then into its logical units.
    CDC& dc = pDC ? *pDC : ionwright::screenMeasureDC();
    // There are 72 points to the inch and 10 tenths to the point, hence 720. At 96 dots per inch,
    // 120 gives 96 * 120 / 720 = 16 device pixels.
    POINT pt{0, MulDiv(dc.GetDeviceCaps(LOGPIXELSY), font.lfHeight, 720)};
    // The origin is converted too and subtracted, so that only the scale of the mapping counts and
    // not its offset.
    POINT org{0, 0};
    dc.DPtoLP(&pt);
    dc.DPtoLP(&org);
    // The absolute value removes the direction of the vertical axis, and the minus sign asks for a
    // character height rather than a cell height. The 16 pixels above become -16 when logical
    // units are pixels.
    font.lfHeight = -std::abs(pt.y - org.y);
    return CreateFontIndirect(&font);
}

int CFont::GetLogFont(LOGFONT* lf) const {
    return GetObject(sizeof(LOGFONT), lf);
}

CBitmap* CBitmap::FromHandle(HBITMAP handle) {
    return typedWrapper<CBitmap>(HGDIOBJ(handle), OBJ_BITMAP);
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                           const void* bits) {
    if (planes != 1 || !(bitsPerPixel == 1 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
                         bitsPerPixel == 24 || bitsPerPixel == 32))
        return FALSE;
    auto d = makeBitmap(width, height, int(bitsPerPixel));
    if (!d)
        return FALSE;
    HGDIOBJ h = registerObject(d);
    // Attach fails if this wrapper already holds a handle. The new one is then deleted, as nothing
    // else would refer to it.
    if (!Attach(h)) {
        ::DeleteObject(h);
        return FALSE;
    }
    if (bits) {
        // GetBitmap supplies the row size, so bits must hold bmHeight full rows, each padded to an
        // even number of bytes.
        BITMAP bm{};
        GetBitmap(&bm);
        SetBitmapBits(DWORD(bm.bmWidthBytes) * DWORD(bm.bmHeight), bits);
    }
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int width, int height) {
    // Windows answers a 1 x 1 bitmap for an empty size.
    if (width == 0 || height == 0)
        width = height = 1;
    auto d = makeBitmap(width, height, 32);
    if (!d)
        return FALSE;
    HGDIOBJ h = registerObject(d);
    if (!Attach(h)) {
        ::DeleteObject(h);
        return FALSE;
    }
    return TRUE;
}

namespace {
// Rounds a row up to whole 16-bit words: 9 pixels of 1 bit take (9 + 15) / 16 * 2 = 2 bytes, and 3
// pixels of 24 bits take (72 + 15) / 16 * 2 = 10 bytes.
int widthBytes(int width, int bitsPixel) {
    return ((width * bitsPixel + 15) / 16) * 2;
}
} // namespace

int CBitmap::GetBitmap(BITMAP* bm) const {
    return GetObject(sizeof(BITMAP), bm);
}

// Converts packed rows from the top down into the surface and returns the bytes consumed. Returns
// 0 without a bitmap or source.
DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits) {
    auto d = lookup(m_hObject, OBJ_BITMAP);
    if (!d || !bits)
        return 0;
    const int w = cairo_image_surface_get_width(d->surface);
    const int h = cairo_image_surface_get_height(d->surface);
    const int stride = cairo_image_surface_get_stride(d->surface);
    const int wb = widthBytes(w, d->bitsPixel);
    // Cairo requires a flush before its pixels are touched directly and mark_dirty afterwards, or
    // pending drawing and cached copies may disagree with the memory.
    cairo_surface_flush(d->surface);
    unsigned char* data = cairo_image_surface_get_data(d->surface);
    const auto* src = static_cast<const unsigned char*>(bits);
    DWORD used = 0;
    // Only whole rows are copied: with 2-byte rows a count of 5 fills two rows and returns 4.
    for (int y = 0; y < h && used + DWORD(wb) <= count; ++y, used += DWORD(wb)) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        const unsigned char* s = src + used;
        for (int x = 0; x < w; ++x) {
            uint32_t px = 0;
            switch (d->bitsPixel) {
            case 1:
                // The leftmost pixel is the highest bit of its byte. A set bit is white, a clear
                // one black.
                px = (s[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0;
                break;
            case 8:
                // Spreads one grey level over the three channels: 0x80 becomes 0x808080.
                px = s[x] * 0x010101u;
                break;
            case 16: {
                const unsigned v = s[2 * x] | (s[2 * x + 1] << 8); // 5-5-5
                // Stretches each 5-bit channel from 0..31 to 0..255, so 31 gives exactly 255 and
                // 0x7C00 gives pure red, 0xFF0000.
                px = (((v >> 10) & 31) * 255 / 31) << 16 | (((v >> 5) & 31) * 255 / 31) << 8 |
                     ((v & 31) * 255 / 31);
                break;
            }
            case 24:
                // Source bytes are in the order blue, green, red.
                px = s[3 * x] | (s[3 * x + 1] << 8) | (s[3 * x + 2] << 16);
                break;
            default:
                px = s[4 * x] | (s[4 * x + 1] << 8) | (s[4 * x + 2] << 16);
                break;
            }
            row[x] = px;
        }
    }
    cairo_surface_mark_dirty(d->surface);
    return used;
}

// The reverse of SetBitmapBits, with the same row layout and the same whole-row limit; returns the
// bytes written.
DWORD CBitmap::GetBitmapBits(DWORD count, LPVOID bits) const {
    auto d = lookup(m_hObject, OBJ_BITMAP);
    if (!d || !bits)
        return 0;
    const int w = cairo_image_surface_get_width(d->surface);
    const int h = cairo_image_surface_get_height(d->surface);
    const int stride = cairo_image_surface_get_stride(d->surface);
    const int wb = widthBytes(w, d->bitsPixel);
    cairo_surface_flush(d->surface);
    const unsigned char* data = cairo_image_surface_get_data(d->surface);
    auto* dst = static_cast<unsigned char*>(bits);
    DWORD used = 0;
    for (int y = 0; y < h && used + DWORD(wb) <= count; ++y, used += DWORD(wb)) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        unsigned char* o = dst + used;
        // Clears the row first because the 1-bit case only sets bits, and so that padding bytes
        // and the fourth byte of 32-bit pixels come out as zero.
        std::memset(o, 0, size_t(wb));
        for (int x = 0; x < w; ++x) {
            const uint32_t px = row[x];
            const unsigned r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
            switch (d->bitsPixel) {
            case 1:
                // White from an average channel value of 128 up, as 3 * 128 = 384.
                if (r + g + b >= 384)
                    o[x / 8] |= (0x80 >> (x % 8));
                break;
            case 8:
                // Weighted brightness; the weights add up to 100, so white stays 255 and a grey
                // pixel keeps its level.
                o[x] = (unsigned char)((r * 30 + g * 59 + b * 11) / 100);
                break;
            case 16: {
                // Dropping the low 3 bits undoes the widening done by SetBitmapBits: 15 was stored
                // as 15 * 255 / 31 = 123, and 123 >> 3 is 15 again.
                const unsigned v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                o[2 * x] = v & 255;
                o[2 * x + 1] = v >> 8;
                break;
            }
            case 24:
                o[3 * x] = b;
                o[3 * x + 1] = g;
                o[3 * x + 2] = r;
                break;
            default:
                o[4 * x] = b;
                o[4 * x + 1] = g;
                o[4 * x + 2] = r;
                break;
            }
        }
    }
    return used;
}

// Stores a size that is separate from the pixel size and returns the previous one. The surface is
// not affected.
CSize CBitmap::SetBitmapDimension(int width, int height) {
    auto d = lookup(m_hObject, OBJ_BITMAP);
    if (!d)
        return CSize();
    CSize old(d->dimension);
    d->dimension = SIZE{width, height};
    return old;
}

CSize CBitmap::GetBitmapDimension() const {
    auto d = lookup(m_hObject, OBJ_BITMAP);
    return d ? CSize(d->dimension) : CSize();
}

// Borrowed pointer: the surface belongs to the bitmap's data, and the local reference that kept it
// alive ends with this call. Do not destroy it, and do not use it after the bitmap is deleted.
cairo_surface_t* CBitmap::GetSurface() const {
    auto d = lookup(m_hObject, OBJ_BITMAP);
    return d ? d->surface : nullptr;
}

CRgn* CRgn::FromHandle(HRGN handle) {
    return typedWrapper<CRgn>(HGDIOBJ(handle), OBJ_REGION);
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    return Attach(HGDIOBJ(::CreateRectRgn(left, top, right, bottom)));
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) {
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

// Replaces the shape in place, so the handle stays the same. A rectangle without area leaves the
// region empty.
void CRgn::SetRectRgn(int left, int top, int right, int bottom) {
    auto d = lookup(m_hObject, OBJ_REGION);
    if (!d)
        return;
    std::lock_guard<std::mutex> hold(regionLock());
    d->rects = normaliseRects({RECT{left, top, right, bottom}});
}

void CRgn::SetRectRgn(LPCRECT rect) {
    if (rect)
        SetRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// This region must already exist, as its contents are replaced. It may also be one of the sources,
// because the result is built separately and stored only at the end. On ERROR the region is left
// as it was; b may be null only for RGN_COPY.
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode) {
    auto d = lookup(m_hObject, OBJ_REGION);
    auto da = a ? lookup(a->m_hObject, OBJ_REGION) : nullptr;
    auto db = b ? lookup(b->m_hObject, OBJ_REGION) : nullptr;
    if (!d || !da || (mode != RGN_COPY && !db))
        return ERROR;
    std::lock_guard<std::mutex> hold(regionLock());
    std::vector<RECT> result;
    switch (mode) {
    case RGN_COPY:
        result = da->rects;
        break;
    case RGN_AND:
        result = intersection(da->rects, db->rects);
        break;
    case RGN_OR: {
        result = da->rects;
        result.insert(result.end(), db->rects.begin(), db->rects.end());
        break;
    }
    case RGN_DIFF:
        result = difference(da->rects, db->rects);
        break;
    case RGN_XOR: {
        // The two one-sided differences, a without b and b without a, together form the exclusive
        // or.
        result = difference(da->rects, db->rects);
        auto other = difference(db->rects, da->rects);
        result.insert(result.end(), other.begin(), other.end());
        break;
    }
    default:
        return ERROR;
    }
    // RGN_OR simply joins the two lists, so overlaps are removed here before the kind is judged.
    d->rects = disjoint(result);
    return regionKind(d->rects);
}

int CRgn::OffsetRgn(int dx, int dy) {
    auto d = lookup(m_hObject, OBJ_REGION);
    if (!d)
        return ERROR;
    std::lock_guard<std::mutex> hold(regionLock());
    for (RECT& r : d->rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
    return regionKind(d->rects);
}

// Grows the box over each rectangle in turn and returns the region kind; an empty region gives
// NULLREGION.
int CRgn::GetRgnBox(LPRECT rect) const {
    auto d = lookup(m_hObject, OBJ_REGION);
    if (!d || !rect)
        return ERROR;
    std::lock_guard<std::mutex> hold(regionLock());
    CRect box;
    for (const RECT& r : d->rects)
        box.UnionRect(&box, &r);
    *rect = box;
    return regionKind(d->rects);
}

BOOL CRgn::PtInRegion(int x, int y) const {
    auto d = lookup(m_hObject, OBJ_REGION);
    if (!d)
        return FALSE;
    std::lock_guard<std::mutex> hold(regionLock());
    for (const RECT& r : d->rects)
        if (CRect(r).PtInRect(CPoint(x, y)))
            return TRUE;
    return FALSE;
}

// True if any part with area is shared. The rectangle is put in order first, so reversed edges
// work; one without area gives FALSE.
BOOL CRgn::RectInRegion(LPCRECT rect) const {
    auto d = lookup(m_hObject, OBJ_REGION);
    if (!d || !rect)
        return FALSE;
    std::lock_guard<std::mutex> hold(regionLock());
    return intersection(d->rects, normaliseRects({*rect})).empty() ? FALSE : TRUE;
}

// Compares the area covered, not the lists: {0, 0, 10, 10} equals {0, 0, 5, 10} with {5, 0, 10,
// 10}. Both directions are needed, since one empty difference only shows that one region lies
// inside the other. Two empty regions are equal.
BOOL CRgn::EqualRgn(CRgn* other) const {
    auto d = lookup(m_hObject, OBJ_REGION);
    auto o = other ? lookup(other->m_hObject, OBJ_REGION) : nullptr;
    if (!d || !o)
        return FALSE;
    std::lock_guard<std::mutex> hold(regionLock());
    return difference(d->rects, o->rects).empty() && difference(o->rects, d->rects).empty();
}

HGDIOBJ GetStockObject(int index) {
    // Index 9 and the palette have no entry in the table, so they give null like an index out of
    // range.
    if (index < 0 || index >= kStockCount || index == 9 || index == DEFAULT_PALETTE)
        return nullptr;
    ionwright::gdi::defaultBitmap(); // builds the table
    return reinterpret_cast<HGDIOBJ>(uintptr_t(0x10) + 4 * uintptr_t(index));
}

BOOL DeleteObject(HGDIOBJ object) {
    return deleteHandle(object) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ object) {
    auto d = lookup(object);
    return d ? d->type : 0;
}

// With a null buffer, returns the size needed. Otherwise copies at most size bytes and returns the
// number copied, so a short buffer gets a truncated structure. Regions and unknown handles give 0.
int GetObject(HGDIOBJ object, int size, LPVOID buffer) {
    auto d = lookup(object);
    if (!d)
        return 0;
    const void* src = nullptr;
    int n = 0;
    BITMAP bm{};
    switch (d->type) {
    case OBJ_PEN:
        src = &d->pen;
        n = sizeof(LOGPEN);
        break;
    case OBJ_BRUSH:
        src = &d->brush;
        n = sizeof(LOGBRUSH);
        break;
    case OBJ_FONT:
        src = &d->font;
        n = sizeof(LOGFONT);
        break;
    case OBJ_BITMAP:
        // No BITMAP is stored, so one is put together in the local variable from the surface and
        // the remembered depth. Its bmBits stays null.
        bm.bmWidth = cairo_image_surface_get_width(d->surface);
        bm.bmHeight = cairo_image_surface_get_height(d->surface);
        bm.bmWidthBytes = widthBytes(bm.bmWidth, d->bitsPixel);
        bm.bmPlanes = 1;
        bm.bmBitsPixel = WORD(d->bitsPixel);
        src = &bm;
        n = sizeof(BITMAP);
        break;
    default:
        return 0;
    }
    if (!buffer)
        return n;
    n = std::min(n, size);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, src, size_t(n));
    return n;
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
    return lf ? reinterpret_cast<HFONT>(registerObject(makeFont(*lf))) : nullptr;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // Only the style bits are checked; the other bits of style are kept in the pen. A negative
    // width is stored as 0.
    const int s = style & PS_STYLE_MASK;
    if (s > PS_ALTERNATE)
        return nullptr;
    return reinterpret_cast<HPEN>(
        registerObject(makePen({UINT(style), {width < 0 ? 0 : width, 0}, color})));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return reinterpret_cast<HBRUSH>(registerObject(makeBrush({BS_SOLID, color, 0})));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    return reinterpret_cast<HBRUSH>(
        registerObject(makeBrush({BS_HATCHED, color, uintptr_t(hatch)})));
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return reinterpret_cast<HRGN>(registerObject(makeRegion({RECT{left, top, right, bottom}})));
}

namespace ionwright {

namespace {
// Null until a lookup is installed. Atomic, so it can be replaced while other threads ask for
// colours.
std::atomic<SystemColorLookup> g_colorLookup{nullptr};

// The fallback colours, by system colour index. Indices without a case, such as 25 or a negative
// one, give black.
COLORREF classicColor(int index) {
    switch (index) {
    case 0:
        return RGB(192, 192, 192); // scroll bar
    case 1:
        return RGB(0, 128, 128); // desktop
    case 2:
        return RGB(0, 0, 128); // active caption
    case 3:
        return RGB(128, 128, 128); // inactive caption
    case 4:
        return RGB(192, 192, 192); // menu
    case 5:
        return RGB(255, 255, 255); // window
    case 6:
        return RGB(0, 0, 0); // window frame
    case 7:
        return RGB(0, 0, 0); // menu text
    case 8:
        return RGB(0, 0, 0); // window text
    case 9:
        return RGB(255, 255, 255); // caption text
    case 10:
        return RGB(192, 192, 192); // active border
    case 11:
        return RGB(192, 192, 192); // inactive border
    case 12:
        return RGB(128, 128, 128); // application workspace
    case 13:
        return RGB(0, 0, 128); // highlight
    case 14:
        return RGB(255, 255, 255); // highlight text
    case 15:
        return RGB(192, 192, 192); // button face
    case 16:
        return RGB(128, 128, 128); // button shadow
    case 17:
        return RGB(128, 128, 128); // grey text
    case 18:
        return RGB(0, 0, 0); // button text
    case 19:
        return RGB(192, 192, 192); // inactive caption text
    case 20:
        return RGB(255, 255, 255); // button highlight
    case 21:
        return RGB(0, 0, 0); // 3-D dark shadow
    case 22:
        return RGB(223, 223, 223); // 3-D light
    case 23:
        return RGB(0, 0, 0); // tooltip text
    case 24:
        return RGB(255, 255, 225); // tooltip background
    case 26:
        return RGB(0, 0, 255); // hot-tracked item
    case 27:
        return RGB(16, 132, 208); // gradient active caption
    case 28:
        return RGB(181, 181, 181); // gradient inactive caption
    case 29:
        return RGB(0, 0, 128); // menu highlight
    case 30:
        return RGB(192, 192, 192); // menu bar
    default:
        return 0;
    }
}
} // namespace

COLORREF systemColor(int index) {
    // The pointer is loaded once and that copy is both tested and called, so a concurrent reset to
    // null cannot come between the two.
    if (auto f = g_colorLookup.load())
        return f(index);
    return classicColor(index);
}

// Passing null brings the built-in colours back.
void setSystemColorLookup(SystemColorLookup lookup) {
    g_colorLookup.store(lookup);
}

// Returns a copy made under the lock, so the caller can walk it while other threads change the
// region. An unknown handle gives an empty list, the same as an empty region.
std::vector<RECT> regionRects(HRGN region) {
    auto d = lookup(HGDIOBJ(region), OBJ_REGION);
    if (!d)
        return {};
    std::lock_guard<std::mutex> hold(regionLock());
    return d->rects;
}

} // namespace ionwright
