// Where dialogs find their templates: templates registered in code first, then the resource
// scripts; and the template fonts.
#include <ionwright/platform/gdi/GdiObjects.h>
#include <ionwright/platform/windows/resources/ResourceScript.h>
#include <ionwright/platform/windows/resources/detail/DialogLayout.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>

#include <map>
#include <mutex>

namespace ionwright::detail {

namespace {
// Looks up dialog layouts in two steps: first the process-wide maps filled by
// registerDialogLayout, then the templates of the resource scripts, which layoutFromTemplate
// copies into the same DialogLayout form. One mutex guards both maps and is released before the
// scripts are searched. Template fonts live in a cache of their own under a separate lock.
struct Registered {
    std::mutex mutex;
    std::map<UINT, DialogLayout> byId;
    std::map<std::string, DialogLayout> byName;
};
Registered& registered() {
    static Registered* r = new Registered;
    return *r;
}
} // namespace

// A layout with both an id and a name is stored twice, as separate copies; registering the same
// key again replaces the earlier copy.
void registerDialogLayout(const DialogLayout& form) {
    auto& r = registered();
    std::lock_guard lock(r.mutex);
    if (form.id)
        r.byId[form.id] = form;
    if (!form.name.empty())
        r.byName[form.name] = form;
}

bool layoutFromTemplate(const ionwright::DialogTemplate& t, DialogLayout& out) {
    out = DialogLayout{};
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
            DialogItemLayout{i.className, i.text, i.id, i.style, i.exStyle, i.x, i.y, i.cx, i.cy});
    return true;
}

bool findDialogLayout(LPCSTR name, DialogLayout& out) {
    if (!name)
        return false;
    {
        auto& r = registered();
        std::lock_guard lock(r.mutex);
        // A name below 0x10000 is an id packed into the pointer, as MAKEINTRESOURCE makes it, so
        // it must not be read as text.
        if (IS_INTRESOURCE(name)) {
            auto it = r.byId.find(UINT(reinterpret_cast<uintptr_t>(name)));
            if (it != r.byId.end()) {
                out = it->second;
                return true;
            }
        } else {
            for (auto& [n, form] : r.byName)
                if (equalNoCase(n, name)) {
                    out = form;
                    return true;
                }
        }
    }
    const ionwright::DialogTemplate* t =
        IS_INTRESOURCE(name)
            ? ionwright::findDialogTemplate(UINT(reinterpret_cast<uintptr_t>(name)))
            : ionwright::findDialogTemplate(std::string(name));
    return t && layoutFromTemplate(*t, out);
}

SIZE dialogBaseUnitsFor(const std::string& face, int pointSize) {
    return ionwright::dialogBaseUnits(face, pointSize);
}

HFONT dialogFont(const std::string& face, int pointSize) {
    static std::mutex mutex;
    static auto* fonts = new std::map<std::pair<std::string, int>, CFont*>;
    std::lock_guard lock(mutex);
    // A new key gets a null pointer here, which is how a font not yet made is told apart.
    auto& f = (*fonts)[{face, pointSize}];
    if (!f) {
        f = new CFont;
        // CreatePointFont takes tenths of a point, so 9 becomes 90. The cache keeps the font, so
        // callers must not delete the returned handle.
        f->CreatePointFont(pointSize * 10, face.c_str());
    }
    return HFONT(*f);
}

} // namespace ionwright::detail
