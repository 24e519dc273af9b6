// The loaded resource scripts: dialog templates by id and name, string tables in the platform's
// resource lookup, and dialog units measured on the template's font.
#include <ionwright/platform/Resources.h>
#include <ionwright/platform/gdi/DC.h>
#include <ionwright/platform/windows/resources/ResourceScript.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <strings.h>
#include <tuple>

namespace ionwright {

namespace {

// Holds the loaded scripts for the whole process and answers lookups of dialogs, strings and
// symbols from them. Public functions first run loadFromEnvironment, then take the registry lock;
// the order matters, because loading takes that same non-recursive lock in install. Lookups walk
// the scripts in load order and return pointers into them, which is why a script leaving the
// lookup moves to the retired list and is not freed. Dialog units are measured apart from the
// registry and cached under their own lock.
struct Registry {
    std::mutex lock;
    std::vector<std::shared_ptr<const ResourceScript>> scripts;
    // Replaced scripts stay alive: callers keep template and string pointers.
    std::vector<std::shared_ptr<const ResourceScript>> retired;
    std::vector<std::string> errors;
};

Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

// If the path cannot be resolved, the text as given becomes the key, so loading still works but
// two spellings of it count as two scripts.
std::string canonical(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

void install(std::shared_ptr<const ResourceScript> script) {
    auto& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    for (auto& s : r.scripts)
        if (s->path == script->path) {
            // The new script takes the slot of the old one, so its rank against the other scripts
            // with the same ids stays as it was.
            r.retired.push_back(std::move(s));
            s = std::move(script);
            return;
        }
    r.scripts.push_back(std::move(script));
}

// Parsing runs without the lock and into a fresh object; the registry changes only once the whole
// script has been read.
bool loadInto(const std::string& path, std::string* error) {
    auto script = std::make_shared<ResourceScript>();
    if (!parseResourceScript(path, *script, error))
        return false;
    script->path = canonical(path);
    install(std::move(script));
    return true;
}

// Scripts named in the environment, once, before the first lookup.
void loadFromEnvironment() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* list = std::getenv("IONWRIGHT_RESOURCE_SCRIPTS");
        if (!list)
            return;
        std::string all(list);
        size_t start = 0;
        // With "a.rc::b.rc" the passes give "a.rc", an empty piece that is skipped, and "b.rc". At
        // the last piece end is the size, so start goes one past it and the loop stops.
        while (start <= all.size()) {
            size_t end = all.find(':', start);
            if (end == std::string::npos)
                end = all.size();
            const std::string path = all.substr(start, end - start);
            start = end + 1;
            if (path.empty())
                continue;
            std::string error;
            // Calls loadInto, not loadResourceScript: the latter would enter this same call_once
            // again from inside it and hang.
            if (!loadInto(path, &error)) {
                std::fprintf(stderr, "ionwright: resource script refused: %s\n", error.c_str());
                auto& r = registry();
                std::lock_guard<std::mutex> hold(r.lock);
                r.errors.push_back(error);
            }
        }
    });
}

const char* scriptString(UINT id) {
    loadFromEnvironment();
    auto& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    for (const auto& s : r.scripts) {
        auto it = s->strings.find(id);
        if (it != s->strings.end())
            return it->second.c_str();
    }
    return nullptr;
}

// Scripts' strings join the lookup from the start, so that scripts named in the environment
// load on the first CString::LoadString as well.
const struct StringSourceRegistration {
    StringSourceRegistration() { addStringResourceSource(&scriptString); }
} registration;

} // namespace

bool loadResourceScript(const std::string& path, std::string* error) {
    loadFromEnvironment();
    return loadInto(path, error);
}

std::vector<std::string> resourceScriptErrors() {
    loadFromEnvironment();
    auto& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.errors;
}

// The environment's scripts are loaded first even here; otherwise the next lookup would bring them
// in after the unload.
void unloadResourceScripts() {
    loadFromEnvironment();
    auto& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    for (auto& s : r.scripts)
        r.retired.push_back(std::move(s));
    r.scripts.clear();
}

const DialogTemplate* findDialogTemplate(UINT id) {
    loadFromEnvironment();
    auto& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    // Id 0 marks a template known by name, so asking for 0 finds nothing.
    for (const auto& s : r.scripts)
        for (const DialogTemplate& d : s->dialogs)
            if (d.id == id && id != 0)
                return &d;
    return nullptr;
}

bool findResourceSymbol(const std::string& name, long* value) {
    loadFromEnvironment();
    auto& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    for (const auto& s : r.scripts) {
        auto it = s->symbols.find(name);
        if (it != s->symbols.end()) {
            if (value)
                *value = it->second;
            return true;
        }
    }
    return false;
}

const DialogTemplate* findDialogTemplate(const std::string& name) {
    if (name.empty())
        return nullptr;
    // "#100" and "100" are ids, as MAKEINTRESOURCE and the resource compiler have them.
    const std::string digits = name[0] == '#' ? name.substr(1) : name;
    // At most five digits, so stoul cannot overflow. A numeric name is settled by id alone and
    // does not go on to the names below.
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos &&
        digits.size() < 6)
        return findDialogTemplate(UINT(std::stoul(digits)));
    {
        // This scope ends the lock before findResourceSymbol, which takes it again.
        loadFromEnvironment();
        auto& r = registry();
        std::lock_guard<std::mutex> hold(r.lock);
        for (const auto& s : r.scripts)
            for (const DialogTemplate& d : s->dialogs)
                if (!d.name.empty() && strcasecmp(d.name.c_str(), name.c_str()) == 0)
                    return &d;
    }
    long value = 0;
    // Finds a dialog written with its bare number: with IDD_ABOUT defined as 100 and the script
    // saying "100 DIALOG", the template has no name, but the symbol leads to id 100.
    if (findResourceSymbol(name, &value) && value > 0 && value <= 0xFFFF)
        return findDialogTemplate(UINT(value));
    return nullptr;
}

SIZE dialogBaseUnits(const std::string& face, int pointSize) {
    static std::mutex lock;
    static std::map<std::pair<std::string, int>, SIZE> cache;
    const auto key = std::make_pair(face, pointSize);
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = cache.find(key);
        if (it != cache.end())
            return it->second;
    }
    CDC& dc = screenMeasureDC();
    CFont font;
    CFont* old = nullptr;
    if (!face.empty() && pointSize > 0) {
        // The dialog manager's font: the point size at the screen's resolution.
        font.CreateFont(-MulDiv(pointSize, dc.GetDeviceCaps(LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0,
                        0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
        old = dc.SelectObject(&font);
    } else {
        old = static_cast<CFont*>(dc.SelectStockObject(SYSTEM_FONT));
    }
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const CSize extent = dc.GetTextExtent(letters, 52);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    // The old font goes back into the shared screen DC before the local font is destroyed at the
    // end of the function.
    if (old)
        dc.SelectObject(old);
    // Halving with rounding: 52 letters 312 pixels wide give 312 / 26 = 12, then (12 + 1) / 2 = 6.
    const SIZE units{(extent.cx / 26 + 1) / 2, tm.tmHeight};
    std::lock_guard<std::mutex> hold(lock);
    cache[key] = units;
    return units;
}

void dialogUnitsToPixels(const DialogTemplate& t, RECT& rect) {
    const SIZE base = dialogBaseUnits(t.fontFace, t.pointSize);
    // MulDiv rounds to nearest: 7 units on a base of 6 are 42 / 4 = 10.5, which becomes 11 pixels.
    rect.left = MulDiv(rect.left, base.cx, 4);
    rect.right = MulDiv(rect.right, base.cx, 4);
    rect.top = MulDiv(rect.top, base.cy, 8);
    rect.bottom = MulDiv(rect.bottom, base.cy, 8);
}

} // namespace ionwright
