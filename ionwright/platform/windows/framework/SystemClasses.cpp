// The standard window classes, registered once before the first window is made: the controls'
// procedures with the framework's object for each control class (a window made from the name
// gets it), the framework's own classes and the dialog class.
#include <ionwright/platform/windows/controls/detail/ControlClasses.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>
#include <ionwright/platform/windows/framework/Controls.h>
#include <ionwright/platform/windows/framework/Dialog.h>
#include <ionwright/platform/windows/framework/detail/WindowObject.h>

#include <mutex>

namespace ionwright::detail {
void registerPlainClasses();
LRESULT dialogProc(HWND, UINT, WPARAM, LPARAM);

namespace {
template <class T> ObjectFactory make() {
    return [] { return objectOf(new T); };
}

ObjectFactory wrapperOf(const char* className) {
    static const std::pair<const char*, ObjectFactory> wrappers[] = {
        {kButtonClass, make<CButton>()},      {kEditClass, make<CEdit>()},
        {kStaticClass, make<CStatic>()},      {kComboBoxClass, make<CComboBox>()},
        {kListBoxClass, make<CListBox>()},    {kScrollBarClass, make<CScrollBar>()},
        {kTabControlClass, make<CTabCtrl>()}, {kProgressClass, make<CProgressCtrl>()},
    };
    for (const auto& [name, factory] : wrappers)
        if (equalNoCase(name, className))
            return factory;
    return nullptr;
}
} // namespace

void ensureSystemClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerPlainClasses();
        registerControlClasses(wrapperOf);
        registerSystemClass(kDialogClass, dialogProc, nullptr, int(3 * sizeof(LONG_PTR)),
                            reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1)),
                            CS_DBLCLKS | CS_SAVEBITS);
    });
}
} // namespace ionwright::detail
