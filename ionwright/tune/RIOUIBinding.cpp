/*
 * Finds the record behind a control window without trusting its user data: a pointer counts as a
 * record only if its address is in the set for its kind. An owner registers a record before
 * attaching it, and on teardown detaches it, releases it and only then deletes it. One mutex
 * guards both sets, but a returned pointer is used outside the lock, so the owner must keep the
 * record alive meanwhile.
 */
#include <ionwright/platform/windows/framework/Window.h>
#include <ionwright/tune/RIOUIBinding.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

namespace ionwright {

namespace {
// The records the bindings have attached and not yet released: a window's user data is only
// read as a record when it is one of them, whatever else a host keeps there.
struct Records {
    std::mutex mutex;
    std::set<const void*> setting, checkBox;
};
Records& records() {
    // Never deleted, so controls destroyed during program exit can still release their records.
    static Records* r = new Records;
    return *r;
}
void* userData(CWnd* control) {
    if (!control || !control->GetSafeHwnd())
        return nullptr;
    return reinterpret_cast<void*>(::GetWindowLongPtr(control->GetSafeHwnd(), GWLP_USERDATA));
}
} // namespace

namespace detail {
void registerRecord(const void* record, bool checkBox) {
    auto& r = records();
    std::lock_guard lock(r.mutex);
    (checkBox ? r.checkBox : r.setting).insert(record);
}
void releaseRecord(const void* record) {
    auto& r = records();
    std::lock_guard lock(r.mutex);
    // The kind is not asked for; erasing an address that a set does not hold does nothing.
    r.setting.erase(record);
    r.checkBox.erase(record);
}
} // namespace detail

RIOUISettingData* settingDataOf(CWnd* control) {
    void* p = userData(control);
    auto& r = records();
    std::lock_guard lock(r.mutex);
    // The address is looked up before the cast and never dereferenced here, so foreign user data
    // or a check-box record gives null.
    return p && r.setting.count(p) ? static_cast<RIOUISettingData*>(p) : nullptr;
}

RIOUICheckBoxData* checkBoxDataOf(CWnd* control) {
    void* p = userData(control);
    auto& r = records();
    std::lock_guard lock(r.mutex);
    return p && r.checkBox.count(p) ? static_cast<RIOUICheckBoxData*>(p) : nullptr;
}

void attachUserData(CWnd* control, void* record) {
    if (control && control->GetSafeHwnd())
        ::SetWindowLongPtr(control->GetSafeHwnd(), GWLP_USERDATA, LONG_PTR(record));
}

void detachUserData(CWnd* control, const void* record) {
    // The window may already be destroyed, or carry a newer record that must stay.
    if (control && IsWindow(control->GetSafeHwnd()) && userData(control) == record)
        ::SetWindowLongPtr(control->GetSafeHwnd(), GWLP_USERDATA, 0);
}

// Limits of -5000 and 5000 give 0 to 5000; -3000 and -500 give 500 to 3000.
void magnitudeRange(double& minimum, double& maximum) {
    double a = std::fabs(minimum), b = std::fabs(maximum);
    if (a == b) {
        minimum = 0.0;
        maximum = a;
    } else {
        minimum = std::min(a, b);
        maximum = std::max(a, b);
    }
}

} // namespace ionwright
