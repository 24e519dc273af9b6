/*
 * Routes message boxes to one process-wide presenter, held with its mutex in a function-local
 * static that is built on first use. MessageBox copies the presenter under the lock and calls the
 * copy, falling back to standard error when none is installed. The recorder is a scoped presenter
 * that swaps itself in and later puts the previous one back.
 */
#include <ionwright/platform/MessageBox.h>

#include <cstdio>

namespace {
struct PresenterSlot {
    std::mutex mutex;
    ionwright::MessagePresenter presenter;
};
PresenterSlot& slot() {
    static PresenterSlot s;
    return s;
}
} // namespace

int MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
    ionwright::MessageBoxRequest request{owner, text ? text : "", caption ? caption : "", style};
    ionwright::MessagePresenter presenter;
    {
        std::lock_guard lock(slot().mutex);
        presenter = slot().presenter;
    }
    // The presenter runs unlocked: it may show a box of its own.
    return presenter ? presenter(request) : ionwright::defaultMessagePresenter(request);
}

namespace ionwright {

MessagePresenter setMessagePresenter(MessagePresenter presenter) {
    std::lock_guard lock(slot().mutex);
    // After the swap the parameter holds the old presenter, which is what gets returned.
    std::swap(slot().presenter, presenter);
    return presenter;
}

int defaultMessagePresenter(const MessageBoxRequest& request) {
    std::string line = request.caption + ": " + request.text;
    for (auto& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return IDOK;
}

MessageBoxRecorder::MessageBoxRecorder(int answer) : answer_(answer) {
    // The lambda holds this, so the recorder must outlive calls to it. Nested recorders must end
    // in reverse order, or a presenter of a dead one is reinstalled.
    previous_ = setMessagePresenter([this](const MessageBoxRequest& r) {
        std::lock_guard lock(mutex_);
        shown_.push_back(r);
        return answer_;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    setMessagePresenter(std::move(previous_));
}

std::vector<MessageBoxRequest> MessageBoxRecorder::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

size_t MessageBoxRecorder::count() const {
    std::lock_guard lock(mutex_);
    return shown_.size();
}

void MessageBoxRecorder::clear() {
    std::lock_guard lock(mutex_);
    shown_.clear();
}

void MessageBoxRecorder::setAnswer(int answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
}

} // namespace ionwright
