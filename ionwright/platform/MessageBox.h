#pragma once
// The platform message box. Boxes go to a presenter that a host may replace (a GUI, a log);
// the default writes one line holding the caption and the text to standard error and answers
// OK, so a process without windows still shows its warnings somewhere.
#include <ionwright/platform/Win32Types.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Shows a box owned by `owner` (may be null); returns the button pressed (IDOK ...).
int MessageBox(HWND owner, const char* text, const char* caption, UINT style);

namespace ionwright {

struct MessageBoxRequest {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT style = 0;
};

using MessagePresenter = std::function<int(const MessageBoxRequest&)>;

// Installs a presenter for every box of the process; an empty one restores the default.
// Returns the presenter it replaces (empty when that was the default).
MessagePresenter setMessagePresenter(MessagePresenter presenter);
// The default: "caption: text" on one line of standard error (line breaks become spaces).
int defaultMessagePresenter(const MessageBoxRequest& request);

// Records every box shown while it lives and answers each with a chosen button; restores the
// previous presenter when it goes. For tests, and for hosts that log instead of showing.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK);
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<MessageBoxRequest> shown() const;
    size_t count() const;
    void clear();
    void setAnswer(int answer);

private:
    mutable std::mutex mutex_;
    std::vector<MessageBoxRequest> shown_;
    int answer_;
    MessagePresenter previous_;
};

} // namespace ionwright
