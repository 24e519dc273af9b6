// The live display (headless until the X connection is added).
#include <ionwright/platform/windows/detail/WindowState.h>

namespace ionwright::detail {
bool displayPoll() {
    return false;
}
int displayFd() {
    return -1;
}
void displayWindowCreated(Window&) {}
void displayWindowDestroyed(Window&) {}
void displayWindowChanged(Window&) {}
bool displayLive() {
    return false;
}
int screenWidth() {
    return 1280;
}
int screenHeight() {
    return 1024;
}
} // namespace ionwright::detail
