// The standard window classes, registered once before the first window is made.
#include <ionwright/platform/windows/detail/WindowState.h>

#include <mutex>

namespace ionwright::detail {
// Registers the built-in window classes, pairing each name with its window procedure, background
// brush, class style and, for most, a factory for the framework object. The plain classes go in
// first through registerPlainClasses, then the controls and the dialog class. The work hangs on
// one process-wide once-flag, so ensureSystemClasses can be called before any window creation at
// the cost of a flag check.
void registerPlainClasses();

void ensureSystemClasses() {
    static std::once_flag once;
    std::call_once(once, [] { registerPlainClasses(); });
}
} // namespace ionwright::detail
