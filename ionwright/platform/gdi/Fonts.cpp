/*
 * Turns a Windows LOGFONT into measured, drawable text resources on top of fontconfig, FreeType
 * and cairo. A request goes from face name to installed family, then to a font file with its
 * design-unit metrics, and finally to a FontInstance scaled to pixels with a filled TEXTMETRIC and
 * a cairo scaled font. Faces and instances are shared through process-wide caches, each behind its
 * own mutex, and fontconfig work runs under one common lock. The closing functions turn byte
 * strings into code points and code points into the UTF-8 that glyph lookup hands to cairo.
 */
#include <ionwright/platform/gdi/Fonts.h>
#include <ionwright/platform/gdi/detail/FontEngine.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <strings.h>
#include <tuple>

namespace ionwright {

namespace {

enum class Generic { Sans, Serif, Mono };

// Sans is the default branch, so an unexpected value still yields a usable family name.
const char* genericFamily(Generic g) {
    switch (g) {
    case Generic::Mono:
        return "Liberation Mono";
    case Generic::Serif:
        return "Liberation Serif";
    default:
        return "Liberation Sans";
    }
}

// Faces Windows programs name, and the metric-compatible face that stands in for each.
bool knownFace(const char* face, Generic& g) {
    static const struct {
        const char* name;
        Generic generic;
    } table[] = {
        {"Courier", Generic::Mono},        {"Courier New", Generic::Mono},
        {"Fixedsys", Generic::Mono},       {"Terminal", Generic::Mono},
        {"Lucida Console", Generic::Mono}, {"Consolas", Generic::Mono},
        {"MS Sans Serif", Generic::Sans},  {"Microsoft Sans Serif", Generic::Sans},
        {"MS Shell Dlg", Generic::Sans},   {"MS Shell Dlg 2", Generic::Sans},
        {"Arial", Generic::Sans},          {"Tahoma", Generic::Sans},
        {"Helvetica", Generic::Sans},      {"Verdana", Generic::Sans},
        {"Segoe UI", Generic::Sans},       {"System", Generic::Sans},
        {"Small Fonts", Generic::Sans},    {"Times New Roman", Generic::Serif},
        {"Times", Generic::Serif},         {"MS Serif", Generic::Serif},
        {"Georgia", Generic::Serif},
    };
    // The comparison ignores case, and g is written only on a hit, so a caller may read it only
    // after a true result.
    for (const auto& e : table)
        if (strcasecmp(face, e.name) == 0) {
            g = e.generic;
            return true;
        }
    return false;
}

// The low two bits hold the pitch and the high four the family class. Either a fixed pitch or
// FF_MODERN is enough for Mono, and that test comes first, so fixed pitch combined with FF_ROMAN
// still gives Mono.
Generic genericOf(BYTE pitchAndFamily) {
    if ((pitchAndFamily & 0x03) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN)
        return Generic::Mono;
    if ((pitchAndFamily & 0xF0) == FF_ROMAN)
        return Generic::Serif;
    return Generic::Sans;
}

// A configuration of our own: the system's and the user's font folders with their caches, and
// none of the desktop's substitution rules, so that a face resolves the same for every user (and
// renders and printouts do not change with a desktop setting). Taken once, before any lookup.
void useOwnConfiguration() {
    static std::once_flag once;
    std::call_once(once, [] {
        static const char xml[] = "<?xml version=\"1.0\"?><fontconfig>"
                                  "<dir>/usr/share/fonts</dir><dir>/usr/local/share/fonts</dir>"
                                  "<dir prefix=\"xdg\">fonts</dir><dir>~/.fonts</dir>"
                                  "<cachedir>/var/cache/fontconfig</cachedir>"
                                  "<cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>";
        FcConfig* config = FcConfigCreate();
        // The steps run in order and stop at the first failure. In that case nothing is made
        // current, and later lookups use whatever configuration fontconfig loads by default.
        if (config &&
            FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml),
                                           FcFalse) &&
            FcConfigBuildFonts(config))
            FcConfigSetCurrent(config);
        if (config)
            FcConfigDestroy(config); // the current configuration keeps a reference
    });
}

// Serialises the fontconfig work here. The configuration is put in place before the mutex is
// handed out, so whoever holds the lock already sees the right one. Callers take no further lock
// while holding it, which keeps nesting inside mappedFamily free of deadlock.
std::mutex& fcLock() {
    useOwnConfiguration();
    static std::mutex m;
    return m;
}

// True when fontconfig has the family itself (not a substitute).
bool installedFamily(const std::string& family) {
    std::lock_guard<std::mutex> hold(fcLock());
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // A null configuration means the current one. Both substitution calls are needed before
    // FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    bool found = false;
    // FcFontMatch returns the nearest font even when the family is absent, so a result alone
    // proves nothing. A font can carry several family names, hence the walk over all of them until
    // the index runs out.
    if (match) {
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0)
                found = true;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return found;
}

} // namespace

std::string mappedFamily(const char* faceName, BYTE pitchAndFamily) {
    Generic g;
    if (!faceName || !*faceName)
        return genericFamily(genericOf(pitchAndFamily));
    if (knownFace(faceName, g))
        return genericFamily(g);
    static std::mutex lock;
    static std::map<std::string, bool> installed;
    std::string face(faceName);
    bool have;
    {
        // Held across the fontconfig query, so two threads never look up the same name twice. The
        // answer is kept for the life of the process, so a font installed later under a name
        // already asked for goes unnoticed.
        std::lock_guard<std::mutex> hold(lock);
        auto it = installed.find(face);
        if (it != installed.end())
            have = it->second;
        else
            have = installed[face] = installedFamily(face);
    }
    return have ? face : genericFamily(genericOf(pitchAndFamily));
}

namespace {

// What one fontconfig lookup yields. The embolden flag sits beside the face because it belongs in
// the pattern given to cairo, not in the resolved face callers see.
struct Match {
    ResolvedFace face;
    bool embolden = false;
};

Match matchFace(const std::string& family, int weight, bool italic) {
    std::lock_guard<std::mutex> hold(fcLock());
    Match m;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Fontconfig has its own weight scale, so the Windows value, which matches the OpenType one,
    // must be converted: 400 becomes 80, fontconfig's regular.
    FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight <= 0 ? 400 : weight));
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    // Each property is copied only if the pattern has it, and the strings must be copied before
    // the pattern that owns them is destroyed. With no match the face keeps its default fields.
    if (match) {
        FcChar8* s = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &s) == FcResultMatch)
            m.face.family = reinterpret_cast<const char*>(s);
        if (FcPatternGetString(match, FC_FILE, 0, &s) == FcResultMatch)
            m.face.file = reinterpret_cast<const char*>(s);
        int v = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &v) == FcResultMatch)
            m.face.index = v;
        if (FcPatternGetInteger(match, FC_SPACING, 0, &v) == FcResultMatch)
            m.face.fixedPitch = v == FC_MONO || v == FC_CHARCELL;
        FcBool b = FcFalse;
        if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &b) == FcResultMatch)
            m.embolden = b;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return m;
}

// Created on first use and kept until the process ends. It stays null if FreeType cannot start,
// which readMetrics checks for.
FT_Library freetype() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return lib;
}

// Reads the metrics in font design units. The fixed flag is both input and output: it can be
// turned on here but never off, and a face that fails to open leaves it as it was.
gdi::FaceMetrics readMetrics(const ResolvedFace& rf, bool& fixed) {
    gdi::FaceMetrics m;
    static std::mutex lock; // one FT_Library: faces are opened one at a time
    std::lock_guard<std::mutex> hold(lock);
    FT_Face face = nullptr;
    if (!freetype() || FT_New_Face(freetype(), rf.file.c_str(), rf.index, &face) != 0) {
        // Plausible values for a face that cannot be opened, so that later scaling never divides
        // by a zero cell height: 1638 + 410 gives a cell of 2048 units.
        m.winAscent = m.hheaAscender = 1638;
        m.winDescent = 410;
        m.hheaDescender = -410;
        m.averageWidth = m.maxAdvance = 1024;
        m.underlinePosition = -200;
        m.underlineThickness = m.strikeoutSize = 100;
        m.strikeoutPosition = 500;
        return m;
    }
    m.unitsPerEm = face->units_per_EM ? face->units_per_EM : 2048;
    m.hheaAscender = face->ascender;
    m.hheaDescender = face->descender;
    // The descender is negative below the baseline, so subtracting it adds its depth. An ascender
    // of 1900, a descender of -500 and a height of 2450 leave a gap of 50.
    m.lineGap = face->height - (face->ascender - face->descender);
    m.maxAdvance = face->max_advance_width;
    m.underlinePosition = face->underline_position;
    m.underlineThickness = face->underline_thickness;
    // These are first estimates from FreeType's general fields, replaced below where the font's
    // own tables have something better. winDescent counts downwards as a positive number, unlike
    // hheaDescender, hence the sign change.
    m.winAscent = face->ascender;
    m.winDescent = -face->descender;
    m.averageWidth = face->max_advance_width / 2.0;
    m.strikeoutPosition = m.unitsPerEm * 0.26;
    m.strikeoutSize = m.underlineThickness;
    if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
        m.hheaAscender = hhea->Ascender;
        m.hheaDescender = hhea->Descender;
        m.lineGap = hhea->Line_Gap;
        m.maxAdvance = hhea->advance_Width_Max;
    }
    // FreeType reports a missing OS/2 table with version 0xFFFF. Zero or negative entries in a
    // present table are passed over, so the estimates above survive them.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF) {
        if (os2->usWinAscent || os2->usWinDescent) {
            m.winAscent = os2->usWinAscent;
            m.winDescent = os2->usWinDescent;
        }
        if (os2->xAvgCharWidth > 0)
            m.averageWidth = os2->xAvgCharWidth;
        if (os2->yStrikeoutSize > 0)
            m.strikeoutSize = os2->yStrikeoutSize;
        if (os2->yStrikeoutPosition > 0)
            m.strikeoutPosition = os2->yStrikeoutPosition;
        m.weightClass = os2->usWeightClass;
    }
    fixed = fixed || FT_IS_FIXED_WIDTH(face);
    // The tables read above belong to the face, so it may be closed only after their values have
    // been copied.
    FT_Done_Face(face);
    return m;
}

// Gives the family bits for tmPitchAndFamily. Fixed pitch wins over the name, and a name with
// "Serif" counts as roman only without "Sans", so that "Sans Serif" families stay swiss.
BYTE familyByte(const ResolvedFace& f) {
    if (f.fixedPitch)
        return FF_MODERN;
    const std::string& n = f.family;
    if (n.find("Serif") != std::string::npos && n.find("Sans") == std::string::npos)
        return FF_ROMAN;
    return FF_SWISS;
}

// Returns the shared face for a font request, regardless of its size. The key uses the mapped
// family, so "Arial" and "Helvetica" of equal weight and slant share one entry. Entries are never
// removed.
std::shared_ptr<const gdi::FontFace> faceFor(const LOGFONT& lf) {
    const std::string family = mappedFamily(lf.lfFaceName, lf.lfPitchAndFamily);
    // Zero or less means no preference and becomes normal; values above 1000 are capped, so 1200
    // and 1000 share an entry.
    const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<int>(lf.lfWeight, 1000);
    const bool italic = lf.lfItalic != 0;
    using Key = std::tuple<std::string, int, bool>;
    static std::mutex lock;
    static std::map<Key, std::shared_ptr<const gdi::FontFace>> cache;
    const Key key{family, weight, italic};
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = cache.find(key);
        if (it != cache.end())
            return it->second;
    }
    // Built without holding the cache lock, so a slow font load does not block hits on other
    // faces.
    auto face = std::make_shared<gdi::FontFace>();
    Match m = matchFace(family, weight, italic);
    face->info = m.face;
    // The flag passed by reference is the one inside info, so either fontconfig or FreeType can
    // mark the face as fixed. familyByte reads that flag and must therefore run afterwards.
    face->metrics = readMetrics(face->info, face->info.fixedPitch);
    face->family = familyByte(face->info);
    {
        // Only the file and the synthetic emboldening: anti-aliasing and hinting stay with the
        // context's options rather than the desktop's configuration.
        std::lock_guard<std::mutex> hold(fcLock());
        FcPattern* p = FcPatternCreate();
        FcPatternAddString(p, FC_FILE, reinterpret_cast<const FcChar8*>(face->info.file.c_str()));
        FcPatternAddInteger(p, FC_INDEX, face->info.index);
        if (m.embolden)
            FcPatternAddBool(p, FC_EMBOLDEN, FcTrue);
        face->face = cairo_ft_font_face_create_for_pattern(p);
        FcPatternDestroy(p);
    }
    std::lock_guard<std::mutex> hold(lock);
    // Another thread may have added the same key meanwhile. emplace then keeps the earlier face,
    // and this one is dropped, so all callers share one object.
    auto [it, added] = cache.emplace(key, face);
    return it->second;
}

} // namespace

ResolvedFace resolveFace(const LOGFONT& lf) {
    return faceFor(lf)->info;
}

namespace gdi {

FontFace::~FontFace() {
    if (face)
        cairo_font_face_destroy(face);
}

// Scales the face to pixels. The order matters: the em size comes first, the unit factor follows
// from it, and the metrics, line positions and cairo font all derive from these.
FontInstance::FontInstance(const LOGFONT& deviceFont, int dpiX, int dpiY) : lf(deviceFont) {
    face = faceFor(lf);
    const FaceMetrics& m = face->metrics;
    const double cellUnits = m.winAscent + m.winDescent;
    // Negative heights ask for the character (em) height, positive ones for the cell height.
    if (lf.lfHeight < 0)
        emPixels = -double(lf.lfHeight);
    else if (lf.lfHeight > 0)
        emPixels = lf.lfHeight * m.unitsPerEm / cellUnits;
    else
        emPixels = std::round(12.0 * dpiY / 96.0);
    const double unit = emPixels / m.unitsPerEm;
    const int ascent = int(std::lround(m.winAscent * unit));
    // For a positive height the descent is the remainder, so rounding cannot change the requested
    // cell. With 2048 units per em, ascent 1854, descent 434 and height 20, the ascent rounds to
    // 16 and the descent is 4. Height -16 rounds both separately, to 14 and 3.
    const int descent =
        lf.lfHeight > 0 ? int(lf.lfHeight) - ascent : int(std::lround(m.winDescent * unit));
    const double naturalAverage = m.averageWidth * unit;
    // A requested width stretches glyphs horizontally only: width 10 against a natural average of
    // 8 gives 1.25. Its sign is ignored, and the clamp below keeps the font matrix invertible.
    if (lf.lfWidth != 0 && naturalAverage > 0)
        xScale = std::abs(double(lf.lfWidth)) / naturalAverage;
    xScale = std::clamp(xScale, 0.01, 100.0);

    tm.tmHeight = ascent + descent;
    tm.tmAscent = ascent;
    tm.tmDescent = descent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - LONG(std::lround(emPixels)));
    const double hheaHeight = m.hheaAscender - m.hheaDescender;
    // The gap shrinks by whatever the Windows cell already adds over the hhea height. With a gap
    // of 67 units and a cell 100 units taller, the result would be negative, so it becomes 0.
    tm.tmExternalLeading =
        std::max<LONG>(0, LONG(std::lround((m.lineGap - (cellUnits - hheaHeight)) * unit)));
    tm.tmAveCharWidth =
        lf.lfWidth != 0 ? std::abs(LONG(lf.lfWidth)) : LONG(std::lround(naturalAverage));
    tm.tmMaxCharWidth = LONG(std::lround(m.maxAdvance * unit * xScale));
    tm.tmWeight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = dpiX;
    tm.tmDigitizedAspectY = dpiY;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    // The Windows flag is named the wrong way round: TMPF_FIXED_PITCH set means variable pitch, so
    // it is left out for fixed-pitch faces.
    tm.tmPitchAndFamily = BYTE((face->info.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR |
                               TMPF_TRUETYPE | face->family);
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;

    // FreeType measures upwards from the baseline, so the sign is flipped to give a distance
    // downwards; the strikeout offset keeps its upward sense. Both thicknesses are at least one
    // pixel, so lines stay visible at small sizes.
    underlineOffset = -m.underlinePosition * unit;
    underlineThickness = std::max(1.0, std::round(m.underlineThickness * unit));
    strikeoutOffset = m.strikeoutPosition * unit;
    strikeoutThickness = std::max(1.0, std::round(m.strikeoutSize * unit));
    if (lf.lfQuality == NONANTIALIASED_QUALITY)
        antialias = 0;
    else if (lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == CLEARTYPE_QUALITY)
        antialias = 1;

    cairo_matrix_t fm, ctm;
    // The size goes into the font matrix and the other matrix is the identity, so extents come
    // back in device pixels. With hinting off, advances scale evenly and are rounded only in
    // glyph().
    cairo_matrix_init_scale(&fm, emPixels * xScale, emPixels);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* opt = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
    scaled = cairo_scaled_font_create(face->face, &fm, &ctm, opt);
    cairo_font_options_destroy(opt);
}

FontInstance::~FontInstance() {
    if (scaled)
        cairo_scaled_font_destroy(scaled);
}

// Looks up a code point, measuring it on first use. The lock covers both the cache and the cairo
// calls. Control characters and failed lookups are cached too, as a default Glyph, so they are not
// tried again.
const Glyph& FontInstance::glyph(uint32_t cp) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end())
        return it->second;
    Glyph g;
    if (cp >= 0x20 && cp != 0x7F && scaled &&
        cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS) {
        std::string utf8;
        appendUtf8(utf8, cp);
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, utf8.data(), int(utf8.size()), &glyphs,
                                             &count, nullptr, nullptr,
                                             nullptr) == CAIRO_STATUS_SUCCESS &&
            count > 0) {
            // Only the first glyph counts, and its position is reset because just the advance is
            // wanted. Space and no-break space keep their advance but are marked invisible.
            cairo_glyph_t one = glyphs[0];
            one.x = one.y = 0;
            cairo_text_extents_t ext;
            cairo_scaled_font_glyph_extents(scaled, &one, 1, &ext);
            g.index = one.index;
            g.advance = int(std::lround(ext.x_advance));
            g.visible = cp != 0x20 && cp != 0xA0;
        }
        cairo_glyph_free(glyphs);
    }
    return glyphs_.emplace(cp, g).first->second;
}

// Returns a shared instance for a device font and resolution. The name is compared byte by byte,
// so "arial" and "Arial" make two instances, though both use the same face.
std::shared_ptr<const FontInstance> fontInstance(const LOGFONT& deviceFont, int dpiX, int dpiY) {
    struct Key {
        LOGFONT lf;
        int dpiX, dpiY;
        bool operator<(const Key& o) const {
            // The byte order has no meaning as a sort of fonts; the map only needs it to be
            // consistent, which is why unused bytes of the key must be zero.
            const int c = std::memcmp(&lf, &o.lf, sizeof(LOGFONT));
            if (c != 0)
                return c < 0;
            return std::tie(dpiX, dpiY) < std::tie(o.dpiX, o.dpiY);
        }
    };
    Key key{};
    std::memset(&key, 0, sizeof key);
    key.lf = deviceFont;
    // Bytes after the face name's end do not name another font.
    const size_t n = strnlen(key.lf.lfFaceName, LF_FACESIZE);
    std::memset(key.lf.lfFaceName + n, 0, LF_FACESIZE - n);
    key.dpiX = dpiX;
    key.dpiY = dpiY;
    static std::mutex lock;
    static std::map<Key, std::shared_ptr<const FontInstance>> cache;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = cache.find(key);
        if (it != cache.end())
            return it->second;
    }
    // Created outside the lock, so two threads may build the same instance; the first one stored
    // is returned to both. It is made from the cleaned copy in the key, not from the caller's
    // structure.
    auto inst = std::make_shared<const FontInstance>(key.lf, dpiX, dpiY);
    std::lock_guard<std::mutex> hold(lock);
    // Contexts hold their instances themselves; a full cache just starts again.
    if (cache.size() >= 512)
        cache.clear();
    return cache.emplace(key, inst).first->second;
}

uint32_t ansiCodePoint(unsigned char c) {
    static const uint16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Only 0x80 to 0x9F need the table, for example 0x80 gives 0x20AC. Other bytes equal their
    // code point.
    return c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c;
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80)
        out += char(cp);
    else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Three-byte form: the top four bits go in the lead byte, then six bits in each following
        // byte. 0x20AC becomes E2 82 AC.
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

namespace {
// The code points of valid UTF-8, or false.
bool decodeUtf8(std::string_view s, DecodedText& out) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t n;
        if (c < 0x80) {
            cp = c;
            // n is the full length including the lead byte. Leads C0 and C1 are refused because
            // they could only begin overlong forms, and F5 upwards would lie beyond Unicode.
            n = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            n = 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            n = 4;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text makes the whole text invalid, and this check
        // also keeps the loop below within the view.
        if (i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses values that a shorter form could hold, surrogates, and values past 0x10FFFF. E0
        // 80 80, for instance, decodes to 0 and fails the 0x800 limit.
        if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        out.codePoints.push_back(cp);
        // The offset is where the character starts in bytes: C3 A9 61 gives offsets 0 and 2.
        out.offsets.push_back(int(i));
        i += n;
    }
    return true;
}
} // namespace

// Decides for the text as a whole: one invalid sequence makes every byte an ANSI character. The
// bytes 41 E9 fail as UTF-8, since E9 needs two more bytes, and give 0x41 and 0xE9 at offsets 0
// and 1.
DecodedText decodeText(std::string_view bytes) {
    DecodedText out;
    out.codePoints.reserve(bytes.size());
    out.offsets.reserve(bytes.size());
    if (decodeUtf8(bytes, out))
        return out;
    // The failed attempt may have stored characters from before the bad byte, so both lists are
    // emptied before starting over.
    out.codePoints.clear();
    out.offsets.clear();
    for (size_t i = 0; i < bytes.size(); ++i) {
        out.codePoints.push_back(ansiCodePoint(static_cast<unsigned char>(bytes[i])));
        out.offsets.push_back(int(i));
    }
    return out;
}

} // namespace gdi
} // namespace ionwright
