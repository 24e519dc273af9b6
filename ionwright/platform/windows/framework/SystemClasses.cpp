// The standard window classes, registered once before the first window is made; windows made
// from their names get the framework's object for the class.
#include <ionwright/platform/windows/framework/Controls.h>
#include <ionwright/platform/windows/framework/Dialog.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>
#include <ionwright/platform/windows/framework/detail/WindowObject.h>

#include <mutex>

namespace ionwright::detail {
void registerPlainClasses();

namespace {
HBRUSH sysBrush(int index) {
    return reinterpret_cast<HBRUSH>(uintptr_t(index + 1));
}
template <class T> ObjectFactory make() {
    return [] { return objectOf(new T); };
}
} // namespace

// Tooltips watch the mouse over their subclassed tools (ToolTipCtrl.cpp).
void relayToToolTips(const MSG& msg);

void ensureSystemClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerPlainClasses();
        setInputObserver(relayToToolTips);
        registerSystemClass("Button", buttonProc, make<CButton>(), 0, sysBrush(COLOR_BTNFACE),
                            CS_DBLCLKS | CS_PARENTDC);
        registerSystemClass("Edit", editProc, make<CEdit>(), 0, sysBrush(COLOR_WINDOW), CS_DBLCLKS);
        registerSystemClass("Static", staticProc, make<CStatic>(), 0, sysBrush(COLOR_BTNFACE),
                            CS_PARENTDC);
        registerSystemClass("ComboBox", comboBoxProc, make<CComboBox>(), 0, sysBrush(COLOR_WINDOW),
                            CS_DBLCLKS);
        registerSystemClass("ComboLBox", comboListProc, nullptr, 0, sysBrush(COLOR_WINDOW),
                            CS_SAVEBITS);
        registerSystemClass("ListBox", listBoxProc, make<CListBox>(), 0, sysBrush(COLOR_WINDOW),
                            CS_DBLCLKS);
        registerSystemClass("ScrollBar", scrollBarProc, make<CScrollBar>(), 0,
                            sysBrush(COLOR_SCROLLBAR), CS_DBLCLKS);
        registerSystemClass("SysTabControl32", tabControlProc, make<CTabCtrl>(), 0,
                            sysBrush(COLOR_BTNFACE), 0);
        registerSystemClass("msctls_progress32", progressProc, make<CProgressCtrl>(), 0,
                            sysBrush(COLOR_BTNFACE), 0);
        registerSystemClass("msctls_statusbar32", statusBarProc, nullptr, 0,
                            sysBrush(COLOR_BTNFACE), 0);
        registerSystemClass("tooltips_class32", toolTipProc, nullptr, 0, sysBrush(COLOR_INFOBK),
                            CS_SAVEBITS);
        registerSystemClass("IonwrightMissingClass", missingClassProc, nullptr, 0,
                            sysBrush(COLOR_BTNFACE), 0);
        registerSystemClass("#32770", dialogProc, nullptr, int(3 * sizeof(LONG_PTR)),
                            sysBrush(COLOR_BTNFACE), CS_DBLCLKS | CS_SAVEBITS);
    });
}
} // namespace ionwright::detail
