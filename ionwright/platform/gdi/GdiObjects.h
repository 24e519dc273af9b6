#pragma once
// The framework's drawing objects: pens, brushes, fonts, bitmaps and regions. A C++ object owns
// the handle it created or attached and deletes it when destroyed; FromHandle gives the object
// for any live handle (stock objects and handles made by the plain functions included).
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Geometry.h>
#include <ionwright/platform/Object.h>
#include <ionwright/platform/gdi/GdiTypes.h>

#include <vector>

typedef struct _cairo_surface cairo_surface_t;

class CDC;

class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // The object of a live handle, or null. The pointer stays valid while the handle lives.
    static CGdiObject* FromHandle(HGDIOBJ handle);
    BOOL Attach(HGDIOBJ handle);
    HGDIOBJ Detach();
    // Deletes the handle (stock objects are never deleted); FALSE when there is none.
    BOOL DeleteObject();
    int GetObject(int size, LPVOID buffer) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int index);
    BOOL UnrealizeObject() { return m_hObject != nullptr; }

    HGDIOBJ m_hObject = nullptr;
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    static CPen* FromHandle(HPEN handle);
    operator HPEN() const { return reinterpret_cast<HPEN>(m_hObject); }
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL CreatePenIndirect(const LOGPEN* pen);
    int GetLogPen(LOGPEN* pen) const;
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    static CBrush* FromHandle(HBRUSH handle);
    operator HBRUSH() const { return reinterpret_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateHatchBrush(int hatch, COLORREF color);
    BOOL CreateBrushIndirect(const LOGBRUSH* brush);
    // A solid brush of a system colour (see ionwright::systemColor).
    BOOL CreateSysColorBrush(int index);
    int GetLogBrush(LOGBRUSH* brush) const;
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    CFont() = default;
    static CFont* FromHandle(HFONT handle);
    operator HFONT() const { return reinterpret_cast<HFONT>(m_hObject); }
    BOOL CreateFontIndirect(const LOGFONT* lf);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCTSTR faceName);
    // Height in tenths of a point, converted with the vertical resolution of pDC (the screen's
    // 96 pixels per inch when null) into a character height in its logical units.
    BOOL CreatePointFont(int pointSize, LPCTSTR faceName, CDC* pDC = nullptr);
    // As CreatePointFont, with lf->lfHeight in tenths of a point.
    BOOL CreatePointFontIndirect(const LOGFONT* lf, CDC* pDC = nullptr);
    int GetLogFont(LOGFONT* lf) const;
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    CBitmap() = default;
    static CBitmap* FromHandle(HBITMAP handle);
    operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }
    // Bitmaps keep 32-bit pixels; a 1-bit bitmap holds black and white ones.
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateCompatibleBitmap(CDC* pDC, int width, int height);
    // Bitmap resources are not carried by this platform: always FALSE.
    BOOL LoadBitmap(UINT id) { return FALSE; }
    BOOL LoadBitmap(LPCTSTR name) { return FALSE; }
    int GetBitmap(BITMAP* bm) const;
    DWORD SetBitmapBits(DWORD count, const void* bits);
    DWORD GetBitmapBits(DWORD count, LPVOID bits) const;
    CSize SetBitmapDimension(int width, int height);
    CSize GetBitmapDimension() const;
    // The pixels as a cairo image surface (not referenced for the caller), or null.
    cairo_surface_t* GetSurface() const;
};

// Regions are unions of rectangles.
class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    CRgn() = default;
    static CRgn* FromHandle(HRGN handle);
    operator HRGN() const { return reinterpret_cast<HRGN>(m_hObject); }
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(LPCRECT rect);
    void SetRectRgn(int left, int top, int right, int bottom);
    void SetRectRgn(LPCRECT rect);
    // RGN_AND, RGN_OR, RGN_COPY, and RGN_DIFF/RGN_XOR where the result stays a union of
    // rectangles; returns the region kind or ERROR.
    int CombineRgn(CRgn* a, CRgn* b, int mode);
    int CopyRgn(CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }
    int OffsetRgn(int dx, int dy);
    int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
    int GetRgnBox(LPRECT rect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(LPCRECT rect) const;
    BOOL EqualRgn(CRgn* other) const;
};

namespace ionwright {

// Colours of the classic scheme that DrawEdge, CreateSysColorBrush and the controls draw with,
// by the Win32 COLOR_* index. A window system may install its own lookup.
COLORREF systemColor(int index);
using SystemColorLookup = COLORREF (*)(int index);
void setSystemColorLookup(SystemColorLookup lookup);

// The rectangles of a region (for window systems that keep update regions).
std::vector<RECT> regionRects(HRGN region);

} // namespace ionwright
