// Text: glyphs placed at whole-pixel advances of the real font, so that what is measured is what
// is drawn; tab stops and DrawText formats as the GDI defines them.
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/gdi/detail/DcState.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using ionwright::DcState;
namespace gdi = ionwright::gdi;

namespace {

struct Run {
    std::vector<cairo_glyph_t> glyphs; // x from the run's start, on the baseline
    std::vector<cairo_text_cluster_t> clusters;
    std::string utf8;
    int width = 0;
};

// Lays out code points [from, to); advances are the font's, or the given device advances.
Run layout(const gdi::FontInstance& f, const std::vector<uint32_t>& cps, size_t from, size_t to,
           int extra, const std::vector<int>* advances = nullptr) {
    Run run;
    int x = 0;
    for (size_t i = from; i < to && i < cps.size(); ++i) {
        const gdi::Glyph& g = f.glyph(cps[i]);
        const size_t before = run.utf8.size();
        gdi::appendUtf8(run.utf8, cps[i]);
        cairo_text_cluster_t cl{int(run.utf8.size() - before), 0};
        if (g.visible) {
            run.glyphs.push_back(cairo_glyph_t{g.index, double(x), 0.0});
            cl.num_glyphs = 1;
        }
        run.clusters.push_back(cl);
        x += advances ? (*advances)[i] : g.advance + extra;
    }
    run.width = x;
    return run;
}

int runWidth(const gdi::FontInstance& f, const std::vector<uint32_t>& cps, size_t from, size_t to,
             int extra) {
    int x = 0;
    for (size_t i = from; i < to && i < cps.size(); ++i)
        x += f.advance(cps[i]) + extra;
    return x;
}

void setFont(DcState& s, cairo_t* c, const gdi::FontInstance& f) {
    cairo_set_font_face(c, f.face->face);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, f.emPixels * f.xScale, f.emPixels);
    cairo_set_font_matrix(c, &m);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    const bool smooth = f.antialias >= 0 ? f.antialias != 0 : s.quality.antialiasText;
    cairo_font_options_set_antialias(o, smooth ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(c, o);
    cairo_font_options_destroy(o);
    s.setTextAntialias(c, f);
}

// Draws a run whose start is at x on the baseline of the current (device, possibly rotated)
// space of c; background and decorations included.
void paintRun(DcState& s, cairo_t* c, const gdi::FontInstance& f, const Run& run, double x,
              double baseline, bool background) {
    if (background && run.width > 0) {
        cairo_rectangle(c, x, baseline - f.tm.tmAscent, run.width, f.tm.tmHeight);
        cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
        if (s.setColour(c, s.a.bk, false))
            cairo_fill(c);
        cairo_new_path(c);
    }
    if (!s.setColour(c, s.a.text, false))
        return;
    if (!run.glyphs.empty()) {
        setFont(s, c, f);
        std::vector<cairo_glyph_t> g = run.glyphs;
        for (auto& gl : g) {
            gl.x += x;
            gl.y = baseline;
        }
        if (cairo_surface_has_show_text_glyphs(cairo_get_target(c)))
            cairo_show_text_glyphs(c, run.utf8.data(), int(run.utf8.size()), g.data(),
                                   int(g.size()), run.clusters.data(), int(run.clusters.size()),
                                   cairo_text_cluster_flags_t(0));
        else
            cairo_show_glyphs(c, g.data(), int(g.size()));
    }
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    if (f.lf.lfUnderline && run.width > 0) {
        const double top = baseline + std::round(f.underlineOffset - f.underlineThickness / 2);
        cairo_rectangle(c, x, std::max(top, baseline), run.width, f.underlineThickness);
        cairo_fill(c);
    }
    if (f.lf.lfStrikeOut && run.width > 0) {
        const double top = baseline - std::round(f.strikeoutOffset + f.strikeoutThickness / 2);
        cairo_rectangle(c, x, top, run.width, f.strikeoutThickness);
        cairo_fill(c);
    }
}

// The reference point of a text call in device pixels; with TA_UPDATECP the current position.
POINT referencePoint(const DcState& s, int x, int y) {
    if (s.a.align & TA_UPDATECP)
        return s.dev(s.a.current.x, s.a.current.y);
    return s.dev(x, y);
}

// Places a run of width w by the text alignment: the run's start and its baseline relative to
// the reference point.
void alignRun(const DcState& s, const gdi::FontInstance& f, int w, double& x, double& baseline) {
    const UINT h = s.a.align & (TA_LEFT | TA_RIGHT | TA_CENTER);
    const UINT v = s.a.align & (TA_TOP | TA_BOTTOM | TA_BASELINE);
    x = h == TA_RIGHT ? -w : h == TA_CENTER ? -std::floor(w / 2.0) : 0;
    baseline = v == TA_BASELINE ? 0 : v == TA_BOTTOM ? -f.tm.tmDescent : f.tm.tmAscent;
}

void moveCurrent(DcState& s, int w) {
    if (!(s.a.align & TA_UPDATECP))
        return;
    const UINT h = s.a.align & (TA_LEFT | TA_RIGHT | TA_CENTER);
    const int lw = s.logWidth(w) * (s.scaleX() < 0 ? -1 : 1);
    if (h == TA_LEFT)
        s.a.current.x += lw;
    else if (h == TA_RIGHT)
        s.a.current.x -= lw;
}

// Enters the frame of a text call: origin at the reference point, turned by the escapement.
void enterTextFrame(cairo_t* c, const gdi::FontInstance& f, POINT ref) {
    cairo_translate(c, ref.x, ref.y);
    if (f.lf.lfEscapement != 0)
        cairo_rotate(c, -f.lf.lfEscapement * M_PI / 1800.0);
}

size_t textLength(LPCTSTR text, int count) {
    if (!text)
        return 0;
    return count < 0 ? std::strlen(text) : size_t(count);
}

// The device position of the next tab stop after pos, measured from origin.
int nextTab(int pos, int origin, int defaultTab, const std::vector<int>& stops, int segWidth) {
    auto grid = [&](int spacing) {
        spacing = std::max(spacing, 1);
        const int rel = pos - origin;
        const int k = rel >= 0 ? rel / spacing + 1 : -((-rel) / spacing);
        return origin + k * spacing;
    };
    if (stops.empty())
        return grid(defaultTab);
    if (stops.size() == 1)
        return grid(stops[0] != 0 ? std::abs(stops[0]) : defaultTab);
    for (int stop : stops) {
        const int at = origin + std::abs(stop);
        if (at > pos)
            return stop < 0 ? std::max(pos, at - segWidth) : at;
    }
    // Past the last stop the default spacing goes on from the origin.
    return grid(defaultTab);
}

int tabbed(DcState& s, bool draw, POINT ref, const std::vector<uint32_t>& cps, int tabPositions,
           const int* tabStops, int tabOrigin) {
    const gdi::FontInstance& f = s.font();
    std::vector<int> stops;
    if (tabPositions > 0 && tabStops)
        for (int i = 0; i < tabPositions; ++i) {
            const int d = s.devWidth(std::abs(tabStops[i]));
            stops.push_back(tabStops[i] < 0 ? -d : d);
        }
    const int origin = int(std::lround(s.devX(tabOrigin)));
    const int defaultTab = 8 * int(f.tm.tmAveCharWidth);
    cairo_t* c = draw ? s.begin() : nullptr;
    double alignX = 0, baseline = 0;
    alignRun(s, f, 0, alignX, baseline);
    baseline += ref.y;
    int pos = ref.x;
    size_t start = 0;
    bool afterTab = false;
    while (true) {
        size_t end = start;
        while (end < cps.size() && cps[end] != '\t')
            ++end;
        const int w = runWidth(f, cps, start, end, 0);
        if (afterTab) {
            const int next = nextTab(pos, origin, defaultTab, stops, w);
            if (c && s.a.bkMode == OPAQUE && next > pos) {
                cairo_rectangle(c, pos, baseline - f.tm.tmAscent, next - pos, f.tm.tmHeight);
                cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
                if (s.setColour(c, s.a.bk, false))
                    cairo_fill(c);
                cairo_new_path(c);
            }
            pos = std::max(next, pos);
        }
        if (c)
            paintRun(s, c, f, layout(f, cps, start, end, 0), pos, baseline, s.a.bkMode == OPAQUE);
        pos += w;
        if (end >= cps.size())
            break;
        start = end + 1;
        afterTab = true;
    }
    if (c)
        s.end();
    return pos - ref.x;
}

} // namespace

BOOL CDC::TextOut(int x, int y, LPCTSTR text, int count) {
    return ExtTextOut(x, y, 0, nullptr, text, UINT(textLength(text, count)), nullptr);
}

BOOL CDC::TextOut(int x, int y, const CString& text) {
    return TextOut(x, y, text.GetString(), text.GetLength());
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCTSTR text, UINT count, LPINT dx) {
    DcState& s = state();
    if (!s.cr)
        return FALSE;
    const gdi::FontInstance& f = s.font();
    const gdi::DecodedText t =
        gdi::decodeText(std::string_view(text ? text : "", text ? count : 0));
    std::vector<int> advances;
    if (dx) {
        for (size_t i = 0; i < t.codePoints.size(); ++i)
            advances.push_back(s.devWidth(dx[t.offsets[i]]));
    }
    const Run run = layout(f, t.codePoints, 0, t.codePoints.size(), s.devWidth(s.a.charExtra),
                           dx ? &advances : nullptr);
    const POINT ref = referencePoint(s, x, y);
    cairo_t* c = s.begin();
    if (!c)
        return FALSE;
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
        const RECT d = s.devRect(*rect);
        cairo_rectangle(c, d.left, d.top, d.right - d.left, d.bottom - d.top);
        if (options & ETO_OPAQUE) {
            cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
            if (s.setColour(c, s.a.bk, false))
                cairo_fill_preserve(c);
        }
        if (options & ETO_CLIPPED)
            cairo_clip(c);
        cairo_new_path(c);
    }
    enterTextFrame(c, f, ref);
    double rx, baseline;
    alignRun(s, f, run.width, rx, baseline);
    const bool background = s.a.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE));
    paintRun(s, c, f, run, rx, baseline, background);
    s.end();
    moveCurrent(s, run.width);
    return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, LPINT dx) {
    return ExtTextOut(x, y, options, rect, text.GetString(), UINT(text.GetLength()), dx);
}

CSize CDC::TabbedTextOut(int x, int y, LPCTSTR text, int count, int tabPositions, LPINT tabStops,
                         int tabOrigin) {
    DcState& s = state();
    const gdi::DecodedText t =
        gdi::decodeText(std::string_view(text ? text : "", textLength(text, count)));
    const int w = tabbed(s, s.cr != nullptr, referencePoint(s, x, y), t.codePoints, tabPositions,
                         tabStops, tabOrigin);
    moveCurrent(s, w);
    return CSize(s.logWidth(w), s.logHeight(s.font().tm.tmHeight));
}

CSize CDC::TabbedTextOut(int x, int y, const CString& text, int tabPositions, LPINT tabStops,
                         int tabOrigin) {
    return TabbedTextOut(x, y, text.GetString(), text.GetLength(), tabPositions, tabStops,
                         tabOrigin);
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const {
    DcState& s = state();
    const gdi::FontInstance& f = s.font();
    const gdi::DecodedText t =
        gdi::decodeText(std::string_view(text ? text : "", textLength(text, count)));
    const int w = runWidth(f, t.codePoints, 0, t.codePoints.size(), s.devWidth(s.a.charExtra));
    return CSize(s.logWidth(w), s.logHeight(f.tm.tmHeight));
}

CSize CDC::GetTextExtent(const CString& text) const {
    return GetTextExtent(text.GetString(), text.GetLength());
}

CSize CDC::GetTabbedTextExtent(LPCTSTR text, int count, int tabPositions, LPINT tabStops) const {
    DcState& s = state();
    const gdi::DecodedText t =
        gdi::decodeText(std::string_view(text ? text : "", textLength(text, count)));
    // Measured from 0 with the tab origin there, as the GDI measures.
    ionwright::DcAttributes saved = s.a;
    s.a.winOrg = POINT{0, 0};
    s.a.vpOrg = POINT{0, 0};
    const int w = tabbed(s, false, POINT{0, 0}, t.codePoints, tabPositions, tabStops, 0);
    s.a.winOrg = saved.winOrg;
    s.a.vpOrg = saved.vpOrg;
    return CSize(s.logWidth(w), s.logHeight(s.font().tm.tmHeight));
}

CSize CDC::GetTabbedTextExtent(const CString& text, int tabPositions, LPINT tabStops) const {
    return GetTabbedTextExtent(text.GetString(), text.GetLength(), tabPositions, tabStops);
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC metrics) const {
    if (!metrics)
        return FALSE;
    DcState& s = state();
    TEXTMETRIC tm = s.font().tm;
    auto h = [&](LONG v) { return LONG(s.logHeight(v)); };
    auto w = [&](LONG v) { return LONG(s.logWidth(v)); };
    tm.tmHeight = h(tm.tmHeight);
    tm.tmAscent = h(tm.tmAscent);
    tm.tmDescent = h(tm.tmDescent);
    tm.tmInternalLeading = h(tm.tmInternalLeading);
    tm.tmExternalLeading = h(tm.tmExternalLeading);
    tm.tmAveCharWidth = w(tm.tmAveCharWidth);
    tm.tmMaxCharWidth = w(tm.tmMaxCharWidth);
    *metrics = tm;
    return TRUE;
}

int CDC::GetTextFace(int count, LPTSTR faceName) const {
    CString face;
    const int n = GetTextFace(face);
    if (!faceName)
        return n;
    if (count <= 0)
        return 0;
    const int copy = std::min(count - 1, face.GetLength());
    std::memcpy(faceName, face.GetString(), size_t(copy));
    faceName[copy] = 0;
    return copy + 1;
}

int CDC::GetTextFace(CString& faceName) const {
    const DcState& s = state();
    const LOGFONT lf = s.a.font ? s.a.font->font : LOGFONT{};
    if (lf.lfFaceName[0])
        faceName = CString(lf.lfFaceName, int(strnlen(lf.lfFaceName, LF_FACESIZE)));
    else
        faceName = ionwright::mappedFamily(lf.lfFaceName, lf.lfPitchAndFamily).c_str();
    return faceName.GetLength() + 1;
}

BOOL CDC::GetCharWidth(UINT first, UINT last, LPINT widths) const {
    if (!widths || last < first)
        return FALSE;
    DcState& s = state();
    const gdi::FontInstance& f = s.font();
    for (UINT c = first; c <= last; ++c) {
        const uint32_t cp = c < 256 ? gdi::ansiCodePoint((unsigned char)c) : c;
        widths[c - first] = s.logWidth(f.advance(cp));
    }
    return TRUE;
}

// DrawText.

namespace {

struct TextLine {
    std::vector<uint32_t> cps;
    int prefix = -1; // index of the character underlined by '&'
};

int expandedWidth(const gdi::FontInstance& f, const std::vector<uint32_t>& cps, size_t from,
                  size_t to, bool expandTabs, int tabWidth) {
    int x = 0;
    for (size_t i = from; i < to && i < cps.size(); ++i) {
        if (cps[i] == '\t') {
            if (expandTabs && tabWidth > 0)
                x = (x / tabWidth + 1) * tabWidth;
        } else {
            x += f.advance(cps[i]);
        }
    }
    return x;
}

} // namespace

int CDC::DrawText(LPCTSTR text, int count, LPRECT rect, UINT format) {
    DcState& s = state();
    if (!rect)
        return 0;
    int tabChars = 8;
    if (format & DT_TABSTOP) {
        tabChars = int((format >> 8) & 0xFF);
        format &= ~0xFF00u;
    }
    const gdi::FontInstance& f = s.font();
    const gdi::DecodedText t =
        gdi::decodeText(std::string_view(text ? text : "", textLength(text, count)));
    const bool single = format & DT_SINGLELINE;
    const bool prefixes = !(format & DT_NOPREFIX);
    const bool expandTabs = format & DT_EXPANDTABS;
    const int tabWidth = tabChars * int(f.tm.tmAveCharWidth);

    // Lines, with '&' prefixes taken out.
    std::vector<TextLine> lines(1);
    const auto& cps = t.codePoints;
    for (size_t i = 0; i < cps.size(); ++i) {
        const uint32_t cp = cps[i];
        if (prefixes && cp == '&') {
            if (i + 1 < cps.size() && cps[i + 1] == '&') {
                lines.back().cps.push_back('&');
                ++i;
            } else if (i + 1 < cps.size()) {
                lines.back().prefix = int(lines.back().cps.size());
            }
            continue;
        }
        if (cp == '\r' || cp == '\n') {
            if (!single) {
                if (cp == '\r' && i + 1 < cps.size() && cps[i + 1] == '\n')
                    ++i;
                lines.emplace_back();
            }
            continue;
        }
        lines.back().cps.push_back(cp);
    }

    const RECT box = s.devRect(*rect);
    const int boxWidth = box.right - box.left;

    // Word breaks: a line longer than the box breaks after its last space that fits.
    if ((format & DT_WORDBREAK) && !single) {
        std::vector<TextLine> wrapped;
        for (TextLine& line : lines) {
            size_t start = 0;
            const auto& v = line.cps;
            if (v.empty()) {
                wrapped.push_back(line);
                continue;
            }
            while (start < v.size()) {
                size_t end = start, lastBreak = std::string::npos;
                int x = 0; // the width of [start, end], grown one character at a time
                while (end < v.size()) {
                    if (v[end] == ' ')
                        lastBreak = end;
                    if (v[end] == '\t') {
                        if (expandTabs && tabWidth > 0)
                            x = (x / tabWidth + 1) * tabWidth;
                    } else {
                        x += f.advance(v[end]);
                    }
                    if (x > boxWidth && end > start)
                        break;
                    ++end;
                }
                size_t cut = end, next = end;
                if (end < v.size()) {
                    if (lastBreak != std::string::npos && lastBreak >= start) {
                        cut = lastBreak;
                        next = lastBreak + 1;
                    } else if (!(format & DT_EDITCONTROL)) {
                        // A word wider than the box stays whole up to the next space.
                        while (cut < v.size() && v[cut] != ' ')
                            ++cut;
                        next = cut < v.size() ? cut + 1 : cut;
                    }
                }
                TextLine part;
                part.cps.assign(v.begin() + long(start), v.begin() + long(cut));
                if (line.prefix >= int(start) && line.prefix < int(cut))
                    part.prefix = line.prefix - int(start);
                wrapped.push_back(std::move(part));
                start = next;
                if (next != cut)
                    while (start < v.size() && v[start] == ' ')
                        ++start;
            }
        }
        lines.swap(wrapped);
    }

    const int lineHeight =
        int(f.tm.tmHeight + ((format & DT_EXTERNALLEADING) ? f.tm.tmExternalLeading : 0));
    const bool ellipsis = format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);
    static const std::vector<uint32_t> dots{'.', '.', '.'};
    if (ellipsis) {
        const int dotsWidth = expandedWidth(f, dots, 0, 3, false, 0);
        for (TextLine& line : lines) {
            // Widths of every prefix, so that the cut is found in one pass.
            std::vector<int> prefix(line.cps.size() + 1, 0);
            for (size_t i = 0; i < line.cps.size(); ++i) {
                if (line.cps[i] == '\t')
                    prefix[i + 1] = expandTabs && tabWidth > 0
                                        ? (prefix[i] / tabWidth + 1) * tabWidth
                                        : prefix[i];
                else
                    prefix[i + 1] = prefix[i] + f.advance(line.cps[i]);
            }
            if (prefix.back() <= boxWidth)
                continue;
            size_t keep = line.cps.size();
            while (keep > 0 && prefix[keep] + dotsWidth > boxWidth)
                --keep;
            line.cps.resize(keep);
            if (line.prefix >= int(line.cps.size()))
                line.prefix = -1;
            line.cps.insert(line.cps.end(), dots.begin(), dots.end());
        }
    }

    int widest = 0;
    for (const TextLine& line : lines)
        widest =
            std::max(widest, expandedWidth(f, line.cps, 0, line.cps.size(), expandTabs, tabWidth));
    const int total = lineHeight * int(lines.size());

    if (format & DT_CALCRECT) {
        POINT org{rect->left, rect->top};
        const RECT d{box.left, box.top, box.left + widest, box.top + total};
        RECT logical = d;
        DPtoLP(&logical);
        rect->right = org.x + (logical.right - logical.left);
        rect->bottom = org.y + std::abs(logical.bottom - logical.top);
        return s.logHeight(total);
    }

    int y = box.top;
    if (single) {
        if (format & DT_VCENTER)
            y = box.top + (box.bottom - box.top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = box.bottom - lineHeight;
    }
    cairo_t* c = s.begin();
    if (!c)
        return 0;
    if (!(format & DT_NOCLIP)) {
        cairo_rectangle(c, box.left, box.top, boxWidth, box.bottom - box.top);
        cairo_clip(c);
    }
    const bool background = s.a.bkMode == OPAQUE;
    for (const TextLine& line : lines) {
        const int w = expandedWidth(f, line.cps, 0, line.cps.size(), expandTabs, tabWidth);
        int x = box.left;
        if (format & DT_CENTER)
            x = box.left + (boxWidth - w) / 2;
        else if (format & DT_RIGHT)
            x = box.right - w;
        const double baseline = y + f.tm.tmAscent;
        if (!(format & DT_PREFIXONLY)) {
            size_t start = 0;
            int pos = 0;
            while (true) {
                size_t end = start;
                while (end < line.cps.size() && line.cps[end] != '\t')
                    ++end;
                const Run run = layout(f, line.cps, start, end, 0);
                paintRun(s, c, f, run, x + pos, baseline, background);
                pos += run.width;
                if (end >= line.cps.size())
                    break;
                if (expandTabs && tabWidth > 0) {
                    const int next = (pos / tabWidth + 1) * tabWidth;
                    if (background) {
                        cairo_rectangle(c, x + pos, y, next - pos, f.tm.tmHeight);
                        if (s.setColour(c, s.a.bk, false))
                            cairo_fill(c);
                        cairo_new_path(c);
                    }
                    pos = next;
                }
                start = end + 1;
            }
        }
        if (line.prefix >= 0 && !(format & DT_HIDEPREFIX)) {
            const int px =
                x + expandedWidth(f, line.cps, 0, size_t(line.prefix), expandTabs, tabWidth);
            const int pw = f.advance(line.cps[size_t(line.prefix)]);
            const double top =
                baseline + std::max(1.0, std::round(f.underlineOffset - f.underlineThickness / 2));
            cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
            cairo_rectangle(c, px, top, pw, f.underlineThickness);
            if (s.setColour(c, s.a.text, false))
                cairo_fill(c);
            cairo_new_path(c);
        }
        y += lineHeight;
    }
    s.end();
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        return s.logHeight(y - box.top);
    return s.logHeight(total);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
    return DrawText(text.GetString(), text.GetLength(), rect, format);
}
