#pragma once
// The device context: text and lines on cairo, with the framework's members. Logical units are
// device pixels unless a mapping mode says otherwise; coordinates are rounded to whole device
// pixels so that one-pixel lines land on one row of pixels, as on a classic screen.
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Geometry.h>
#include <ionwright/platform/Object.h>
#include <ionwright/platform/gdi/GdiObjects.h>
#include <ionwright/platform/gdi/GdiTypes.h>

#include <memory>

typedef struct _cairo cairo_t;

namespace ionwright {
struct DcState;

// Anti-aliasing of a device context: lines and fills crisp, text smoothed by default. A font
// made with NONANTIALIASED_QUALITY is never smoothed.
struct RenderQuality {
    bool antialiasLines = false;
    bool antialiasText = true;
};
} // namespace ionwright

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    CDC();
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
    BOOL m_bPrinting = FALSE;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    static CDC* FromHandle(HDC hdc);
    BOOL IsPrinting() const { return m_bPrinting; }

    // A memory context with the resolution and page size of pDC (the screen when null) and a
    // 1 x 1 bitmap until one is selected.
    BOOL CreateCompatibleDC(CDC* pDC);
    // Releases the drawing surface; the object may be made again.
    virtual BOOL DeleteDC();

    // Draws on a cairo context owned by the caller (referenced until detached or deleted). The
    // context's matrix and clip at this call are the device space; width and height give the
    // device size (taken from an image surface or the clip when negative).
    BOOL AttachCairo(cairo_t* cr, int dpiX = 96, int dpiY = 96, int width = -1, int height = -1);
    cairo_t* DetachCairo();
    cairo_t* GetCairo() const;
    void SetRenderQuality(const ionwright::RenderQuality& quality);
    ionwright::RenderQuality GetRenderQuality() const;

    // Objects. SelectObject returns the previous object, null on failure.
    CGdiObject* SelectStockObject(int index);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    virtual CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // A copy of the region becomes the clip region (null: no clip); returns the region kind.
    int SelectObject(CRgn* region) { return SelectClipRgn(region); }
    HGDIOBJ SelectObject(HGDIOBJ object);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // Attributes.
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    UINT SetTextAlign(UINT flags);
    UINT GetTextAlign() const;
    int SetROP2(int mode);
    int GetROP2() const;
    int SetTextCharacterExtra(int extra);
    int GetTextCharacterExtra() const;
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const;

    // Coordinates.
    int SetMapMode(int mode);
    int GetMapMode() const;
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint OffsetWindowOrg(int dx, int dy);
    CPoint GetWindowOrg() const;
    CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
    CSize GetViewportExt() const;
    CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
    CSize GetWindowExt() const;
    void LPtoDP(LPPOINT points, int count = 1) const;
    void LPtoDP(LPRECT rect) const;
    void LPtoDP(LPSIZE size) const;
    void DPtoLP(LPPOINT points, int count = 1) const;
    void DPtoLP(LPRECT rect) const;
    void DPtoLP(LPSIZE size) const;

    // State and clipping.
    virtual int SaveDC();
    virtual BOOL RestoreDC(int savedDC);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(LPCRECT rect);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(LPCRECT rect);
    int SelectClipRgn(CRgn* region);
    int GetClipBox(LPRECT rect) const;
    BOOL PtVisible(int x, int y) const;
    BOOL RectVisible(LPCRECT rect) const;

    // Lines and shapes: outlines with the pen, insides with the brush.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const POINT* points, int count);
    BOOL PolylineTo(const POINT* points, int count);
    BOOL Polygon(const POINT* points, int count);
    BOOL PolyPolygon(const POINT* points, const int* counts, int polygons);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect);
    BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
    BOOL RoundRect(LPCRECT rect, POINT corner);
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(LPCRECT rect);
    // Counter-clockwise from the radial through (x3, y3) to the radial through (x4, y4).
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Arc(LPCRECT rect, POINT start, POINT end);
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Pie(LPCRECT rect, POINT start, POINT end);
    BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    BOOL Chord(LPCRECT rect, POINT start, POINT end);

    void FillRect(LPCRECT rect, CBrush* brush);
    void FrameRect(LPCRECT rect, CBrush* brush);
    void InvertRect(LPCRECT rect);
    // Sets the background colour to color, as the framework does.
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    void DrawFocusRect(LPCRECT rect);
    // Edges in the classic scheme colours; BF_ADJUST shrinks rect by the edge drawn.
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags);

    // Pixels and blocks.
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF SetPixel(POINT p, COLORREF color) { return SetPixel(p.x, p.y, color); }
    // CLR_INVALID outside the surface or on a surface that is not an image.
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc,
                    int srcWidth, int srcHeight, DWORD rop);

    // Text. Strings are UTF-8 when they are valid UTF-8, otherwise Windows-1252.
    virtual BOOL TextOut(int x, int y, LPCTSTR text, int count);
    BOOL TextOut(int x, int y, const CString& text);
    virtual BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT count,
                            LPINT dx);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, LPINT dx);
    // Tabs go to the given stops measured from tabOrigin: none means every 8 average character
    // widths, one means that spacing, a negative stop aligns the following text right on it.
    virtual CSize TabbedTextOut(int x, int y, LPCTSTR text, int count, int tabPositions,
                                LPINT tabStops, int tabOrigin);
    CSize TabbedTextOut(int x, int y, const CString& text, int tabPositions, LPINT tabStops,
                        int tabOrigin);
    // Returns the height of the text drawn (or measured with DT_CALCRECT).
    virtual int DrawText(LPCTSTR text, int count, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format);

    CSize GetTextExtent(LPCTSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const;
    CSize GetOutputTextExtent(LPCTSTR text, int count) const { return GetTextExtent(text, count); }
    CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
    CSize GetTabbedTextExtent(LPCTSTR text, int count, int tabPositions, LPINT tabStops) const;
    CSize GetTabbedTextExtent(const CString& text, int tabPositions, LPINT tabStops) const;
    CSize GetOutputTabbedTextExtent(LPCTSTR text, int count, int tabPositions,
                                    LPINT tabStops) const {
        return GetTabbedTextExtent(text, count, tabPositions, tabStops);
    }
    BOOL GetTextMetrics(LPTEXTMETRIC metrics) const;
    BOOL GetOutputTextMetrics(LPTEXTMETRIC metrics) const { return GetTextMetrics(metrics); }
    int GetTextFace(int count, LPTSTR faceName) const;
    int GetTextFace(CString& faceName) const;
    // Advance widths of the characters first..last of the current font.
    BOOL GetCharWidth(UINT first, UINT last, LPINT widths) const;

    int GetDeviceCaps(int index) const;

    // Print jobs: only page contexts print; the others answer SP_ERROR.
    virtual int StartDoc(LPDOCINFO docInfo);
    int StartDoc(LPCTSTR docName);
    virtual int StartPage();
    virtual int EndPage();
    virtual int EndDoc();
    virtual int AbortDoc();

protected:
    ionwright::DcState& state() const { return *state_; }

private:
    friend struct ionwright::DcState;
    std::unique_ptr<ionwright::DcState> state_;
};

namespace ionwright {
// The context for measuring at the screen's resolution (96 pixels per inch), for one thread.
CDC& screenMeasureDC();
} // namespace ionwright
