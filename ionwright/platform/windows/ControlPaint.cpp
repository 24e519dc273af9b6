// Drawing of the standard controls (with the drawing layer).
#include <ionwright/platform/windows/detail/Controls.h>

#include <algorithm>

namespace ionwright::detail {
SIZE measureText(HWND, const std::string& text) {
    return SIZE{LONG(text.size() * 6), 13};
}
int fontHeight(HWND) {
    return 13;
}
void paintButton(HWND, HDC) {}
void paintEdit(HWND, HDC) {}
void paintStatic(HWND, HDC) {}
void paintComboBox(HWND, HDC) {}
void paintListBox(HWND, HDC) {}
void paintScrollBar(HWND, HDC) {}
void paintTabControl(HWND, HDC) {}
void paintProgress(HWND, HDC) {}
void paintStatusBar(HWND, HDC) {}
void paintToolTip(HWND, HDC) {}
} // namespace ionwright::detail
