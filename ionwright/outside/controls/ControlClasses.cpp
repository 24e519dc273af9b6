// The control set's window classes, under the names dialog templates give them in CONTROL
// lines.
#include <ionwright/outside/controls/BitRegisterCtrl.h>
#include <ionwright/outside/controls/DialCtl.h>
#include <ionwright/outside/controls/EditCtl.h>
#include <ionwright/outside/controls/GasFlow.h>
#include <ionwright/outside/controls/InputEdit.h>
#include <ionwright/outside/controls/LampCtl.h>
#include <ionwright/outside/controls/SliderCtl.h>
#include <ionwright/platform/windows/framework/Window.h>

namespace {

// T must derive from CWnd and have a default constructor; each factory call makes a new T and
// keeps no pointer to it.
template <class T> void add(const char* name) {
    ionwright::registerWindowClass(name, [] { return static_cast<CWnd*>(new T); });
}

// The lambda runs during static initialisation, so the names are registered without an explicit
// call; the bool only gives that call a place.
const bool g_registered = [] {
    add<CSliderCtl>("CSliderCtl");
    add<CEditCtl>("CEditCtl");
    add<CInputEdit>("CInputEdit");
    add<CDialCtl>("CDialCtl");
    add<CLampCtl>("CLampCtl");
    add<CBitRegisterCtrl>("CBitRegisterCtrl");
    add<CGasFlow>("CGasFlow");
    return true;
}();

} // namespace
