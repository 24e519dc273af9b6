/*
 * Routes print dialogs through one process-wide presenter guarded by a mutex. With none installed,
 * the default destination is accepted without asking.
 */
#include <ionwright/outside/Trace.h>
#include <ionwright/printing/PrintDialog.h>

#include <mutex>

namespace ionwright {
namespace {
struct PresenterSlot {
    std::mutex mutex;
    PrintDialogPresenter presenter;
};
PresenterSlot& slot() {
    static PresenterSlot s;
    return s;
}
} // namespace

PrintDialogPresenter setPrintDialogPresenter(PrintDialogPresenter presenter) {
    std::lock_guard lock(slot().mutex);
    // The swap leaves the old presenter in the parameter, ready to return.
    std::swap(slot().presenter, presenter);
    return presenter;
}

PrintDialogAnswer defaultPrintDialogPresenter(const PrintDialogRequest& request) {
    PrintDialogAnswer answer;
    answer.result = IDOK;
    std::string why;
    // A missing destination is only traced; the answer stays IDOK with Kind::None.
    if (!defaultDestination(answer.destination, why) && GetGlobalTraceLogLevel() >= 2)
        TraceLine("Printing \"%s\": %s", request.documentName.c_str(), why.c_str());
    return answer;
}

PrintDialogAnswer showPrintDialog(const PrintDialogRequest& request) {
    PrintDialogPresenter presenter;
    {
        std::lock_guard lock(slot().mutex);
        // The copy keeps the callable alive if another thread replaces it during the call.
        presenter = slot().presenter;
    }
    // Unlocked: a presenter may print or show dialogs of its own.
    return presenter ? presenter(request) : defaultPrintDialogPresenter(request);
}

} // namespace ionwright
