/*
 * Builds one process-wide table of texts by identifier, first from the compiled-in table and then
 * from an optional override file, and answers lookups from it. Loading happens at the start call
 * or at the first lookup, whichever comes first, and runs under the table's lock. Both sources go
 * through the same parser, which hands each entry to a callback that fills a map.
 */
#include <ionwright/outside/ResourceModule.h>
#include <ionwright/outside/Trace.h>
#include <ionwright/platform/CString.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

namespace ionwright::detail {
extern const unsigned char kStringResources[];
extern const std::size_t kStringResourcesSize;
} // namespace ionwright::detail

namespace ionwright {

namespace {
struct Table {
    std::mutex lock;
    bool loaded = false;
    std::unordered_map<UINT, std::string> texts;
};
Table& table() {
    // A function-local static is built on first use, so a lookup made during another file's static
    // initialisation still finds a constructed table.
    static Table t;
    return t;
}

void addTo(void* ctx, UINT id, std::string text) {
    (*static_cast<std::unordered_map<UINT, std::string>*>(ctx))[id] = std::move(text);
}

std::string unescape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // An unknown escape gives the character itself, so a doubled backslash gives one; a single
        // backslash at the very end is kept as it is.
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The printf conversions of a text, in order ("%s %d" gives "sd"); "%%" is no conversion.
std::string conversions(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        // Flags, width and precision are passed over, so "%-5.2f" gives "f". A '*' is kept because
        // it takes an argument of its own: "%*d" gives "*d".
        while (j < text.size() && std::strchr("-+ #0123456789.*hlLqjzt", text[j])) {
            if (text[j] == '*') out += '*';
            ++j;
        }
        // A percent sign with no conversion letter after it, as in "50%", counts as '?', so it
        // cannot match a text without one.
        if (j >= text.size()) {
            out += '?';
            break;
        }
        if (text[j] != '%') out += text[j];
        i = j;
    }
    return out;
}

// Called with the table's lock held.
void load() {
    auto& t = table();
    t.texts.clear();
    // Set whatever becomes of the override file, so an unreadable one is not tried again at every
    // lookup.
    t.loaded = true;
    std::string built(reinterpret_cast<const char*>(detail::kStringResources),
                      detail::kStringResourcesSize);
    parseStringTable(built, addTo, &t.texts);
    if (const char* path = std::getenv("IONWRIGHT_STRINGS"); path && *path) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::stringstream ss;
            ss << in.rdbuf();
            // Overrides are gathered in a map of their own, so the built-in texts stay available
            // for the comparison; of several lines with the same id the last one counts.
            std::unordered_map<UINT, std::string> overrides;
            parseStringTable(ss.str(), addTo, &overrides);
            // Texts are used as printf formats, so an override must take exactly the arguments
            // its callers pass: those of the built-in text, or none for a new id.
            for (auto& [id, text] : overrides) {
                auto built = t.texts.find(id);
                std::string want = built == t.texts.end() ? std::string() : conversions(built->second);
                if (conversions(text) == want) {
                    t.texts[id] = std::move(text);
                } else if (GetGlobalTraceLogLevel() >= 2) {
                    TraceLine("String override %u ignored: its conversions differ from the built-in text", id);
                }
            }
        } else if (GetGlobalTraceLogLevel() >= 2) {
            TraceLine("String override file %s cannot be read", path);
        }
    }
}

} // namespace

// A malformed line is skipped and turns the result false, but the lines after it are still read.
// Empty lines and comment lines are no error.
bool parseStringTable(const std::string& text, void (*add)(void*, UINT, std::string), void* ctx) {
    size_t i = 0;
    bool allGood = true;
    while (i < text.size()) {
        size_t e = text.find('\n', i);
        if (e == std::string::npos) e = text.size();
        std::string line = text.substr(i, e - i);
        i = e + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) {
            allGood = false;
            continue;
        }
        // Digits only: strtoul alone would let a sign or leading blanks through.
        bool digits = tab <= 10;
        for (size_t k = 0; k < tab && digits; ++k) digits = line[k] >= '0' && line[k] <= '9';
        char* end = nullptr;
        // At most ten digits get this far, so the conversion cannot overflow. 4294967295 is the
        // largest id accepted; 4294967296 also has ten digits and is refused by the range check
        // below.
        unsigned long long id = digits ? std::strtoull(line.c_str(), &end, 10) : 0;
        if (!digits || end != line.c_str() + tab || id > 0xFFFFFFFFull) {
            allGood = false;
            continue;
        }
        // Unescaping comes after the split, so an escaped tab or line end in a text is not taken
        // for a separator.
        add(ctx, UINT(id), unescape(line.substr(tab + 1)));
    }
    return allGood;
}

void startResourceModule() {
    addStringResourceSource(&findStringResource);
    auto& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (!t.loaded) load();
}

void reloadStringResources() {
    auto& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    load();
}

const char* findStringResource(UINT id) {
    auto& t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (!t.loaded) load();
    auto it = t.texts.find(id);
    // The pointer leads into the map's own string, which stays in place until load() clears the
    // map.
    return it == t.texts.end() ? nullptr : it->second.c_str();
}

// The built-in set answers CString::LoadString from the moment the library is loaded.
static const bool g_registered = (addStringResourceSource(&findStringResource), true);

std::string loadStringResource(UINT id) {
    const char* s = findStringResource(id);
    return s ? std::string(s) : std::string();
}

} // namespace ionwright
