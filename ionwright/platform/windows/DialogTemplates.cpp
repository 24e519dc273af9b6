// Where dialogs find their templates: templates registered in code first, then the resource
// scripts; and the template fonts.
#include <ionwright/platform/gdi/GdiObjects.h>
#include <ionwright/platform/windows/ResourceScript.h>
#include <ionwright/platform/windows/detail/DialogSpec.h>
#include <ionwright/platform/windows/detail/WindowState.h>

#include <map>
#include <mutex>

namespace ionwright::detail {

namespace {
struct Registered {
    std::mutex mutex;
    std::map<UINT, DialogSpec> byId;
    std::map<std::string, DialogSpec> byName;
};
Registered& registered() {
    // Never deleted, so it is usable from static initializers and during program exit alike.
    static Registered* r = new Registered;
    return *r;
}
} // namespace

void registerDialogSpec(const DialogSpec& spec) {
    auto& r = registered();
    std::lock_guard lock(r.mutex);
    if (spec.id)
        r.byId[spec.id] = spec;
    if (!spec.name.empty())
        r.byName[spec.name] = spec;
}

bool specFromTemplate(const ionwright::DialogTemplate& t, DialogSpec& out) {
    out = DialogSpec{};
    out.id = t.id;
    out.name = t.name;
    out.caption = t.caption;
    out.style = t.style;
    out.exStyle = t.exStyle;
    out.x = t.x;
    out.y = t.y;
    out.cx = t.cx;
    out.cy = t.cy;
    out.fontFace = t.fontFace;
    out.pointSize = t.pointSize;
    for (const auto& i : t.items)
        out.items.push_back(
            DialogItemSpec{i.className, i.text, i.id, i.style, i.exStyle, i.x, i.y, i.cx, i.cy});
    return true;
}

bool findDialogSpec(LPCSTR name, DialogSpec& out) {
    if (!name)
        return false;
    {
        auto& r = registered();
        std::lock_guard lock(r.mutex);
        if (IS_INTRESOURCE(name)) {
            auto it = r.byId.find(UINT(reinterpret_cast<uintptr_t>(name)));
            if (it != r.byId.end()) {
                out = it->second;
                return true;
            }
        } else {
            for (auto& [n, spec] : r.byName)
                if (equalNoCase(n, name)) {
                    out = spec;
                    return true;
                }
        }
    }
    const ionwright::DialogTemplate* t =
        IS_INTRESOURCE(name)
            ? ionwright::findDialogTemplate(UINT(reinterpret_cast<uintptr_t>(name)))
            : ionwright::findDialogTemplate(std::string(name));
    return t && specFromTemplate(*t, out);
}

SIZE dialogBaseUnitsFor(const std::string& face, int pointSize) {
    return ionwright::dialogBaseUnits(face, pointSize);
}

HFONT dialogFont(const std::string& face, int pointSize) {
    static std::mutex mutex;
    static auto* fonts = new std::map<std::pair<std::string, int>, CFont*>;
    std::lock_guard lock(mutex);
    // A new key yields a null pointer, which marks a font still to be made. Cached fonts are never
    // freed, because windows keep using a handle set by WM_SETFONT without owning it.
    auto& f = (*fonts)[{face, pointSize}];
    if (!f) {
        f = new CFont;
        // The size is given in tenths of a point, so 8 becomes 80.
        f->CreatePointFont(pointSize * 10, face.c_str());
    }
    return HFONT(*f);
}

} // namespace ionwright::detail
