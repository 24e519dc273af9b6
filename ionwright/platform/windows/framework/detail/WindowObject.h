#pragma once
// CWnd as the core's window object: the conversions both ways, and what the framework's files
// share about attaching objects. The hooks themselves are installed by Window.cpp.
#include <ionwright/platform/windows/core/detail/WindowObject.h>

class CWnd;

namespace ionwright::detail {

inline WindowObject* objectOf(CWnd* wnd) {
    return reinterpret_cast<WindowObject*>(wnd);
}
inline CWnd* wndOf(WindowObject* object) {
    return reinterpret_cast<CWnd*>(object);
}
// The CWnd that CreateWindowEx attaches to the window it makes next on this thread.
inline void setPendingAttach(CWnd* wnd) {
    setPendingObject(objectOf(wnd));
}
// Registers the standard classes once (buttons, edits, dialogs ...); SystemClasses.cpp.
void ensureSystemClasses();
// Offers a message to the PreTranslateMessage of its window's object and of its parents' up to
// the top-level window, stopping at a window without an object; true when one handled it.
bool preTranslateUpward(MSG* msg);

} // namespace ionwright::detail
