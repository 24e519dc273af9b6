/*
 * Shows message boxes for the library under two process-wide settings, an enable flag and an owner
 * window, each an independent atomic that can change between one box and the next.
 */
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/windows/framework/Window.h>
#include <ionwright/printing/DXMessageBox.h>

#include <atomic>

namespace {
std::atomic<int> g_enabled{1};
std::atomic<HWND> g_owner{nullptr};
} // namespace

extern "C" int DXMessageBox(const char* text, const char* caption, UINT style) {
    if (g_enabled.load(std::memory_order_relaxed) == 0)
        return IDOK;
    HWND owner = g_owner.load(std::memory_order_relaxed);
    // The owner may be unset or already destroyed; the box then has no owner and is made system
    // modal instead.
    if (!IsWindow(owner))
        return MessageBox(nullptr, text, caption, style | MB_SYSTEMMODAL);
    int result = MessageBox(owner, text, caption, style);
    SetFocus(owner);
    return result;
}

extern "C" void DXMessageBoxSetEnabled(int enabled) {
    g_enabled.store(enabled, std::memory_order_relaxed);
}

extern "C" int IsDXMessageBoxEnabled() {
    return g_enabled.load(std::memory_order_relaxed);
}

extern "C" HWND SetHWNDForMessageBox(HWND owner) {
    return g_owner.exchange(owner, std::memory_order_relaxed);
}
