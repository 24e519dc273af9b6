#pragma once
// Fonts at a device size: the face fontconfig chose, its metrics the way Windows reports them,
// and glyph advances rounded to whole device pixels as the GDI places glyphs.
#include <ionwright/platform/gdi/Fonts.h>

#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace ionwright::gdi {

struct FaceMetrics {
    double unitsPerEm = 2048;
    double winAscent = 0, winDescent = 0;
    double hheaAscender = 0, hheaDescender = 0, lineGap = 0;
    double averageWidth = 0, maxAdvance = 0;
    double underlinePosition = 0, underlineThickness = 0;
    double strikeoutPosition = 0, strikeoutSize = 0;
    int weightClass = 400;
};

struct FontFace {
    ResolvedFace info;
    FaceMetrics metrics;
    BYTE family = FF_SWISS;
    cairo_font_face_t* face = nullptr;
    FontFace() = default;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();
};

struct Glyph {
    unsigned long index = 0;
    int advance = 0;      // whole device pixels
    bool visible = false; // has an outline worth drawing
};

// A font at one device size. lf holds heights and widths in device pixels.
class FontInstance {
public:
    FontInstance(const LOGFONT& deviceFont, int dpiX, int dpiY);
    ~FontInstance();
    FontInstance(const FontInstance&) = delete;
    FontInstance& operator=(const FontInstance&) = delete;

    const Glyph& glyph(uint32_t codePoint) const;
    int advance(uint32_t codePoint) const { return glyph(codePoint).advance; }

    LOGFONT lf{};
    std::shared_ptr<const FontFace> face;
    double emPixels = 0; // the em square's height in device pixels
    double xScale = 1;   // horizontal stretch asked by lfWidth
    TEXTMETRIC tm{};
    // Underline distance below the baseline, strikeout distance above it, thicknesses; pixels.
    double underlineOffset = 0, underlineThickness = 1;
    double strikeoutOffset = 0, strikeoutThickness = 1;
    // -1: the context decides; 0/1: the font's quality forces it.
    int antialias = -1;
    cairo_scaled_font_t* scaled = nullptr;

private:
    mutable std::mutex lock_;
    mutable std::unordered_map<uint32_t, Glyph> glyphs_;
};

std::shared_ptr<const FontInstance> fontInstance(const LOGFONT& deviceFont, int dpiX, int dpiY);

// Decoded text: code points and the byte offset each starts at.
struct DecodedText {
    std::vector<uint32_t> codePoints;
    std::vector<int> offsets;
};
// UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252.
DecodedText decodeText(std::string_view bytes);
void appendUtf8(std::string& out, uint32_t codePoint);
uint32_t ansiCodePoint(unsigned char c);

} // namespace ionwright::gdi
