// The display the core shows its windows on: headless until the live display's chooser hands
// over its driver.
#include <ionwright/platform/windows/core/detail/DisplayDriver.h>

#include <atomic>
#include <mutex>

namespace ionwright::detail {
namespace {

class HeadlessDisplay final : public DisplayDriver {
public:
    bool live() const override { return false; }
    int fd() override { return -1; }
    bool poll() override { return false; }
    void windowCreated(Window&) override {}
    void windowDestroyed(Window&) override {}
    void windowChanged(Window&) override {}
    void surfaceDamaged(HWND, const RECT&) override {}
    int screenWidth() override { return 1280; }
    int screenHeight() override { return 1024; }
};

// Never destroyed: windows that static objects destroy at exit still reach it.
HeadlessDisplay& headless() {
    static auto* h = new HeadlessDisplay;
    return *h;
}
// Null while headless; constant-initialised, so valid before any static constructor runs.
std::atomic<DisplayDriver*> g_driver{nullptr};
std::atomic<LiveDisplayChooser> g_chooser{nullptr};

std::mutex& chooseMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

} // namespace

void setLiveDisplayChooser(LiveDisplayChooser chooser) {
    g_chooser.store(chooser);
}

DisplayDriver& display() {
    DisplayDriver* d = g_driver.load(std::memory_order_acquire);
    return d ? *d : headless();
}

DisplayDriver& chooseDisplay() {
    if (DisplayDriver* d = g_driver.load(std::memory_order_acquire))
        return *d;
    LiveDisplayChooser chooser = g_chooser.load();
    if (!chooser)
        return headless();
    std::lock_guard lock(chooseMutex());
    if (DisplayDriver* d = g_driver.load(std::memory_order_acquire))
        return *d;
    DisplayDriver* live = chooser();
    if (!live)
        return headless();
    g_driver.store(live, std::memory_order_release);
    return *live;
}

bool displayLive() {
    return chooseDisplay().live();
}

} // namespace ionwright::detail
