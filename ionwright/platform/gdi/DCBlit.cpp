// Pixels and block transfers. Copies go through cairo, so that they land on any surface (a page
// embeds the image); the other raster operations combine pixels and need image surfaces.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/gdi/detail/DcState.h>

#include <algorithm>
#include <cmath>

using ionwright::DcState;
namespace gdi = ionwright::gdi;

namespace {

// The image surface behind a context and the offset of device (0, 0) in it; false when the
// context draws on something else or scales.
bool imageOf(const DcState& s, cairo_surface_t*& surface, double& ox, double& oy) {
    if (!s.cr)
        return false;
    surface = cairo_get_target(s.cr);
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    // Only these two formats pass, because readPixel treats the data as one 32-bit word per pixel.
    const cairo_format_t f = cairo_image_surface_get_format(surface);
    if (f != CAIRO_FORMAT_ARGB32 && f != CAIRO_FORMAT_RGB24)
        return false;
    // Any scale or rotation is refused: callers find a surface pixel by adding ox and oy to a
    // device point, which holds only for a pure translation.
    if (s.base.xx != 1 || s.base.yy != 1 || s.base.xy != 0 || s.base.yx != 0)
        return false;
    ox = s.base.x0;
    oy = s.base.y0;
    return true;
}

// Returns 0xRRGGBB with premultiplied alpha divided out; a point outside the surface and a fully
// transparent pixel both read as black. The caller must flush the surface first, since this reads
// its memory directly.
uint32_t readPixel(cairo_surface_t* surface, int x, int y) {
    const int w = cairo_image_surface_get_width(surface),
              h = cairo_image_surface_get_height(surface);
    if (x < 0 || y < 0 || x >= w || y >= h)
        return 0;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const uint32_t px =
        reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface))[x];
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24)
        return px & 0xFFFFFF;
    const uint32_t alpha = px >> 24;
    if (alpha == 0)
        return 0;
    if (alpha == 255)
        return px & 0xFFFFFF;
    // A channel stored as 64 under alpha 128 gives 64 * 255 / 128 = 127. The cap keeps a channel
    // larger than its alpha from spilling into the neighbouring byte.
    auto un = [&](int shift) {
        return std::min<uint32_t>(255, ((px >> shift) & 255) * 255 / alpha);
    };
    return (un(16) << 16) | (un(8) << 8) | un(0);
}

// 0xRRGGBB from a COLORREF and back.
uint32_t rgbOf(COLORREF c) {
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// Bits 16 to 23 of the code are a truth table: bit i is the result where pattern, source and
// destination have the bits 4, 2 and 1 of i. SRCCOPY has 0xCC there, bits 2, 3, 6 and 7, exactly
// the entries where the source bit is set. The final mask drops the high byte that the complements
// fill with ones.
uint32_t rop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d) {
    const unsigned code = (rop >> 16) & 0xFF;
    uint32_t out = 0;
    for (unsigned i = 0; i < 8; ++i)
        if (code & (1u << i))
            out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return out & 0xFFFFFF;
}

// Compares the table entries with the destination bit set against those with it clear; a
// difference means the destination matters. For 0xCC both sides are 0x44, so SRCCOPY doesn't need
// it.
bool usesDest(DWORD rop) {
    const unsigned c = (rop >> 16) & 0xFF;
    return ((c >> 1) & 0x55) != (c & 0x55);
}
// The same test on entries two apart, which differ only in the source bit. PATCOPY's 0xF0 gives
// 0x30 on both sides, so it needs no source.
bool usesSource(DWORD rop) {
    const unsigned c = (rop >> 16) & 0xFF;
    return ((c >> 2) & 0x33) != (c & 0x33);
}

// Combines pattern, source and destination pixels into dest rectangle d (device pixels) and
// paints the result through the clip.
BOOL combine(DcState& dst, const RECT& d, DWORD rop, DcState* src, POINT srcDev) {
    const int w = d.right - d.left, h = d.bottom - d.top;
    if (w <= 0 || h <= 0)
        return TRUE;
    cairo_surface_t* dsurf = nullptr;
    double dox = 0, doy = 0;
    const bool destImage = imageOf(dst, dsurf, dox, doy);
    // Fails before anything is drawn. An operation that ignores the destination can still go to a
    // surface that is not an image, as the result is painted through cairo.
    if (usesDest(rop) && !destImage)
        return FALSE;
    cairo_surface_t* ssurf = nullptr;
    double sox = 0, soy = 0;
    if (usesSource(rop) && (!src || !imageOf(*src, ssurf, sox, soy)))
        return FALSE;
    // The pattern is one solid colour taken from the brush; with no brush or a null brush it is
    // black.
    const uint32_t pattern = dst.a.brush && dst.a.brush->brush.lbStyle != BS_NULL
                                 ? rgbOf(dst.a.brush->brush.lbColor)
                                 : 0;

    cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(tmp) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(tmp);
        return FALSE;
    }
    // Cairo may hold pending drawing, so both surfaces are flushed before their pixels are read
    // directly.
    if (destImage)
        cairo_surface_flush(dsurf);
    if (ssurf)
        cairo_surface_flush(ssurf);
    unsigned char* data = cairo_image_surface_get_data(tmp);
    const int stride = cairo_image_surface_get_stride(tmp);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t dp =
                destImage ? readPixel(dsurf, int(d.left + x + dox), int(d.top + y + doy)) : 0;
            const uint32_t sp =
                ssurf ? readPixel(ssurf, int(srcDev.x + x + sox), int(srcDev.y + y + soy)) : 0;
            row[x] = rop3(rop, pattern, sp, dp);
        }
    }
    // Cairo must be told that the pixels were written behind its back before the surface is used
    // as a source.
    cairo_surface_mark_dirty(tmp);
    cairo_t* c = dst.begin();
    if (c) {
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(c, tmp, d.left, d.top);
        cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_NEAREST);
        cairo_rectangle(c, d.left, d.top, w, h);
        cairo_fill(c);
        dst.end();
    }
    cairo_surface_destroy(tmp);
    return c ? TRUE : FALSE;
}

// Copies (optionally scaled or mirrored) source pixels onto dst through cairo.
BOOL copyBlock(DcState& dst, POINT d0, POINT d1, DcState& src, POINT s0, POINT s1, bool invert) {
    // Only the source has to be an image; the destination may be any surface. The corner pairs are
    // not normalised: a negative difference on one side mirrors the copy.
    cairo_surface_t* ssurf = nullptr;
    double sox = 0, soy = 0;
    if (!imageOf(src, ssurf, sox, soy))
        return FALSE;
    const int dw = d1.x - d0.x, dh = d1.y - d0.y, sw = s1.x - s0.x, sh = s1.y - s0.y;
    // An empty block counts as success, and leaving here also keeps the divisions by dw, dh, sw
    // and sh below valid.
    if (!dw || !dh || !sw || !sh)
        return TRUE;
    // Copy the source first when it is also the target, so overlapping moves come out right.
    cairo_surface_t* from = ssurf;
    double fx = s0.x + sox, fy = s0.y + soy;
    const bool same = dst.cr && cairo_get_target(dst.cr) == ssurf;
    if (same) {
        // The temporary holds just the block, starting at its lower corner even when mirrored.
        // With s0.x = 30 and s1.x = 10, x is 10, the copy is 20 wide and fx becomes 20.
        const int x = std::min(s0.x, s1.x), y = std::min(s0.y, s1.y);
        from = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::abs(sw), std::abs(sh));
        cairo_t* t = cairo_create(from);
        cairo_set_operator(t, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(t, ssurf, -(x + sox), -(y + soy));
        cairo_paint(t);
        cairo_destroy(t);
        fx = s0.x - x;
        fy = s0.y - y;
    }
    cairo_t* c = dst.begin();
    if (!c) {
        if (same)
            cairo_surface_destroy(from);
        return FALSE;
    }
    cairo_pattern_t* p = cairo_pattern_create_for_surface(from);
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_NONE);
    // Pattern space: from device point u to the source's pixel.
    cairo_matrix_t m;
    // Cairo applies the last added step first: subtract d0, scale, then add fx and fy. With a 10
    // wide source at fx = 5 stretched to 20 at d0.x = 100, device 110 becomes 10, then 5, then
    // source pixel 10.
    cairo_matrix_init_translate(&m, fx, fy);
    cairo_matrix_scale(&m, double(sw) / dw, double(sh) / dh);
    cairo_matrix_translate(&m, -d0.x, -d0.y);
    cairo_pattern_set_matrix(p, &m);
    // Only where the source has pixels.
    const int srcW = cairo_image_surface_get_width(from),
              srcH = cairo_image_surface_get_height(from);
    // The inverse of the pattern matrix; in the same example source pixel 10 goes back to 100 + 5
    // * 20 / 10 = 110.
    auto toDest = [&](double sx, double sy, double& x, double& y) {
        x = d0.x + (sx - fx) * dw / sw;
        y = d0.y + (sy - fy) * dh / sh;
    };
    double ax, ay, bx, by;
    toDest(0, 0, ax, ay);
    toDest(srcW, srcH, bx, by);
    // Mirroring can swap the corners of either rectangle, so each edge is ordered before the two
    // are intersected.
    const double l = std::max<double>(std::min(d0.x, d1.x), std::min(ax, bx));
    const double t = std::max<double>(std::min(d0.y, d1.y), std::min(ay, by));
    const double r = std::min<double>(std::max(d0.x, d1.x), std::max(ax, bx));
    const double b = std::min<double>(std::max(d0.y, d1.y), std::max(ay, by));
    if (r > l && b > t) {
        cairo_rectangle(c, l, t, r - l, b - t);
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_set_source(c, p);
        cairo_fill_preserve(c);
        if (invert) {
            // Difference with white gives 255 minus each channel, so 0x30 becomes 0xCF. It works
            // on the pixels just copied, hence the path kept by the first fill.
            cairo_set_operator(c, CAIRO_OPERATOR_DIFFERENCE);
            cairo_set_source_rgb(c, 1, 1, 1);
            cairo_fill_preserve(c);
        }
        cairo_new_path(c);
    }
    cairo_pattern_destroy(p);
    dst.end();
    if (same)
        cairo_surface_destroy(from);
    return TRUE;
}

} // namespace

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    DcState& s = state();
    if (!s.cr)
        return CLR_INVALID;
    const POINT p = s.dev(x, y);
    // Fills exactly one device pixel, whatever the mapping mode's scale. The value returned is the
    // colour asked for, not one read back from the surface.
    ionwright::fillDeviceRect(s, RECT{p.x, p.y, p.x + 1, p.y + 1}, color & 0xFFFFFF);
    return color & 0xFFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const {
    DcState& s = state();
    cairo_surface_t* surface = nullptr;
    double ox = 0, oy = 0;
    if (!imageOf(s, surface, ox, oy))
        return CLR_INVALID;
    const POINT p = s.dev(x, y);
    const int sx = int(p.x + ox), sy = int(p.y + oy);
    if (sx < 0 || sy < 0 || sx >= cairo_image_surface_get_width(surface) ||
        sy >= cairo_image_surface_get_height(surface))
        return CLR_INVALID;
    // PtVisible is given the logical point, not the device point p.
    if (!s.a.clip.empty() && !PtVisible(x, y))
        return CLR_INVALID;
    cairo_surface_flush(surface);
    const uint32_t px = readPixel(surface, sx, sy);
    return RGB(BYTE(px >> 16), BYTE(px >> 8), BYTE(px));
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    DcState& s = state();
    if (!s.cr || usesSource(rop))
        return FALSE;
    const RECT d = s.devRect(RECT{x, y, x + width, y + height});
    if (rop == PATCOPY && s.a.brush) {
        cairo_t* c = s.begin();
        if (!c)
            return FALSE;
        cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
        cairo_rectangle(c, d.left, d.top, d.right - d.left, d.bottom - d.top);
        // PATCOPY replaces the destination whatever the current ROP2 mode, so the mode is swapped
        // for the fill and must be put back before returning.
        const int r2 = s.a.rop2;
        s.a.rop2 = R2_COPYPEN;
        if (s.setBrush(c, s.a.brush.get()))
            cairo_fill(c);
        s.a.rop2 = r2;
        // Drops the rectangle when setBrush refused and no fill consumed it; the call still
        // returns TRUE.
        cairo_new_path(c);
        s.end();
        return TRUE;
    }
    if (rop == BLACKNESS || rop == WHITENESS) {
        ionwright::fillDeviceRect(s, d, rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255));
        return TRUE;
    }
    if (rop == DSTINVERT) {
        // InvertRect gets the logical rectangle, as d is already converted to device pixels.
        InvertRect(CRect(x, y, x + width, y + height));
        return TRUE;
    }
    // No source is needed here, since operations that use one were refused at the top. PATCOPY
    // without a brush also arrives here and paints black.
    return combine(s, d, rop, nullptr, POINT{0, 0});
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop) {
    DcState& s = state();
    if (!s.cr)
        return FALSE;
    // Comes before the null check, so operations such as BLACKNESS work without a source context.
    if (!usesSource(rop))
        return PatBlt(x, y, width, height, rop);
    if (!source)
        return FALSE;
    DcState& src = source->state();
    const POINT d0 = s.dev(x, y), d1 = s.dev(x + width, y + height);
    const POINT s0 = src.dev(xSrc, ySrc);
    // The source block takes the destination's size in device pixels, so nothing is scaled even if
    // the mapping modes differ: 10 logical units covering 20 device pixels read 20 source pixels.
    const POINT s1{s0.x + (d1.x - d0.x), s0.y + (d1.y - d0.y)};
    if (rop == SRCCOPY || rop == NOTSRCCOPY)
        return copyBlock(s, d0, d1, src, s0, s1, rop == NOTSRCCOPY);
    const RECT d = s.devRect(RECT{x, y, x + width, y + height});
    return combine(s, d, rop, &src, s0);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc,
                     int srcWidth, int srcHeight, DWORD rop) {
    DcState& s = state();
    if (!s.cr)
        return FALSE;
    if (!usesSource(rop))
        return PatBlt(x, y, width, height, rop);
    if (!source)
        return FALSE;
    DcState& src = source->state();
    // Equal logical sizes go to BitBlt, which handles the other raster operations too; real
    // stretching supports only the two copies.
    if (width == srcWidth && height == srcHeight)
        return BitBlt(x, y, width, height, source, xSrc, ySrc, rop);
    if (rop != SRCCOPY && rop != NOTSRCCOPY)
        return FALSE;
    // Both corners are mapped separately, so signs survive: at unit scale x = 50 with width -50
    // gives corners 50 and 0, and copyBlock mirrors.
    return copyBlock(s, s.dev(x, y), s.dev(x + width, y + height), src, src.dev(xSrc, ySrc),
                     src.dev(xSrc + srcWidth, ySrc + srcHeight), rop == NOTSRCCOPY);
}
