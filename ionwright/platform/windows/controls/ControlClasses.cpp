// Registering the standard control classes: each name with its procedure, background and
// class style.
#include <ionwright/platform/windows/controls/detail/ControlClasses.h>
#include <ionwright/platform/windows/controls/detail/Controls.h>

namespace ionwright {

// Installs the tooltip relay as the input observer, then walks one static table and registers a
// window class for each row. A row supplies the name, the window procedure, a system colour and
// the class style bits. The caller's lookup is asked for a factory by class name, and an empty
// lookup is accepted and gives null factories.
void registerControlClasses(const ControlFactoryLookup& factoryFor) {
    struct Entry {
        const char* name;
        WNDPROC proc;
        // Kept as the bare index. COLOR_SCROLLBAR is index 0, so without the one added in the loop
        // its brush would be null.
        int background; // a system colour
        UINT style;
    };
    // paintListBox compares the class name with the same "ComboLBox" literal to recognise a
    // combo's list, so the two spellings must change together.
    static const Entry classes[] = {
        {kButtonClass, detail::buttonProc, COLOR_BTNFACE, CS_DBLCLKS | CS_PARENTDC},
        {kEditClass, detail::editProc, COLOR_WINDOW, CS_DBLCLKS},
        {kStaticClass, detail::staticProc, COLOR_BTNFACE, CS_PARENTDC},
        {kComboBoxClass, detail::comboBoxProc, COLOR_WINDOW, CS_DBLCLKS},
        {"ComboLBox", detail::comboListProc, COLOR_WINDOW, CS_SAVEBITS},
        {kListBoxClass, detail::listBoxProc, COLOR_WINDOW, CS_DBLCLKS},
        {kScrollBarClass, detail::scrollBarProc, COLOR_SCROLLBAR, CS_DBLCLKS},
        {kTabControlClass, detail::tabControlProc, COLOR_BTNFACE, 0},
        {kProgressClass, detail::progressProc, COLOR_BTNFACE, 0},
        {kStatusBarClass, detail::statusBarProc, COLOR_BTNFACE, 0},
        {kToolTipsClass, detail::toolTipProc, COLOR_INFOBK, CS_SAVEBITS},
        {kMissingClass, detail::missingClassProc, COLOR_BTNFACE, 0},
    };
    detail::setInputObserver(detail::relayToToolTips);
    for (const Entry& c : classes) {
        // A class brush may be a system colour index plus one.
        auto brush = reinterpret_cast<HBRUSH>(uintptr_t(c.background + 1));
        detail::registerSystemClass(c.name, c.proc, factoryFor ? factoryFor(c.name) : nullptr, 0,
                                    brush, c.style);
    }
}

} // namespace ionwright
