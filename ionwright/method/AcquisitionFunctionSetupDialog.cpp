/*
 * Runs the defaults dialog through an exchangeable presenter kept in one function-local static,
 * with a mutex guarding each read and swap of it.
 */
#include <ionwright/method/AcquisitionFunctionSetupDialog.h>

#include <mutex>

namespace {

std::mutex& presenterLock() {
    static std::mutex m;
    return m;
}

CAcquisitionFunctionSetupDialog::Presenter& presenter() {
    static CAcquisitionFunctionSetupDialog::Presenter p;
    return p;
}

} // namespace

int CAcquisitionFunctionSetupDialog::DoModal() {
    // The call runs on a copy, after the lock is released, so a presenter can itself call
    // SetPresenter without deadlocking on the non-recursive mutex.
    Presenter p;
    {
        std::lock_guard<std::mutex> lock(presenterLock());
        p = presenter();
    }
    int result = p ? p(*this) : IDCANCEL;
    // The combo boxes never hand back more than they hold.
    m_strIonMode = m_strIonMode.Left(kMaxComboText);
    m_strDataFormat = m_strDataFormat.Left(kMaxComboText);
    return result;
}

CAcquisitionFunctionSetupDialog::Presenter
CAcquisitionFunctionSetupDialog::SetPresenter(Presenter next) {
    std::lock_guard<std::mutex> lock(presenterLock());
    Presenter previous = std::move(presenter());
    presenter() = std::move(next);
    return previous;
}
