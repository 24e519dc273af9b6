// Where dialogs find their templates: templates registered in code, then the resource scripts.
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

bool findDialogSpec(LPCSTR name, DialogSpec& out) {
    if (!name)
        return false;
    auto& r = registered();
    std::lock_guard lock(r.mutex);
    if (IS_INTRESOURCE(name)) {
        auto it = r.byId.find(UINT(reinterpret_cast<uintptr_t>(name)));
        if (it == r.byId.end())
            return false;
        out = it->second;
        return true;
    }
    for (auto& [n, spec] : r.byName)
        if (equalNoCase(n, name)) {
            out = spec;
            return true;
        }
    return false;
}

SIZE dialogBaseUnitsFor(const std::string&, int pointSize) {
    // Average width and height of the 8-point dialog font, scaled with the size.
    return SIZE{LONG(6 * pointSize / 8), LONG(13 * pointSize / 8)};
}

HFONT dialogFont(const std::string&, int) {
    return nullptr;
}

bool specFromTemplate(const ionwright::DialogTemplate&, DialogSpec&) {
    return false;
}

} // namespace ionwright::detail
