/*
 * Runs handlers on a message-queue thread for the messages posted or sent to it. A send parks a
 * shared record in a map, posts only its key, and waits until the receiving thread's
 * PreTranslateMessage has looked the record up, run the handler and signalled the result. One
 * mutex guards both the handler map and the record map and is released before a handler runs; each
 * record has its own mutex for its result. Callers waiting in a send or a stop keep answering
 * sends aimed at them.
 */
#include <ionwright/outside/Trace.h>
#include <ionwright/outside/events/UIThread.h>
#include <ionwright/platform/windows/core/WindowApi.h>

#include <chrono>
#include <condition_variable>
#include <exception>

namespace {

// Sent thread messages travel as this registered message; lParam names the waiting record.
UINT sendMessageId() {
    static const UINT id = ::RegisterWindowMessage("IONWRIGHT_UITHREAD_SEND");
    return id;
}

constexpr DWORD kStillActive = 259;

} // namespace

// One pending send, shared by sender and receiver so that it outlives whichever lets go first. The
// message and parameter are set before the record enters the map; done and result change only
// under its mutex.
struct CUIThread::Sent {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    long result = 0;
    unsigned int message = 0;
    long parameter = 0;
};

IMPLEMENT_DYNAMIC(CUIThread, CWinThread)

CUIThread::CUIThread() {
    m_bAutoDelete = FALSE;
}

CUIThread::~CUIThread() {
    // A thread cannot wait for its own end, so the stop is skipped when the destructor runs on
    // that thread.
    if (GetCurrent() != this && IsRunning())
        StopThread();
}

BOOL CUIThread::InitInstance() {
    return TRUE;
}

CUIThread* CUIThread::GetCurrent() {
    return dynamic_cast<CUIThread*>(AfxGetThread());
}

BOOL CUIThread::IsRunning() const {
    // The handle is tested first, so a thread never started counts as not running without its exit
    // code being asked for.
    return m_hThread && GetExitCode() == kStillActive ? TRUE : FALSE;
}

BOOL CUIThread::MessageHandlerAdd(unsigned int message, MessageHandler handler) {
    if (!handler)
        return FALSE;
    std::lock_guard lock(mutex_);
    handlers_[message] = handler;
    return TRUE;
}

long CUIThread::callHandler(unsigned int message, long parameter) {
    MessageHandler handler = nullptr;
    {
        // Only the lookup is locked: the handler may itself add handlers or send messages, which
        // take this non-recursive mutex again.
        std::lock_guard lock(mutex_);
        auto it = handlers_.find(message);
        if (it != handlers_.end())
            handler = it->second;
    }
    if (!handler)
        return 0;
    // Exceptions end here, so a throwing handler yields 0 and a waiting sender still gets its
    // answer.
    try {
        return handler(this, message, parameter);
    } catch (const std::exception& e) {
        if (GetGlobalTraceLogLevel() >= 2)
            TraceLine("CUIThread: the handler of message %u threw: %s", message, e.what());
    } catch (...) {
        if (GetGlobalTraceLogLevel() >= 2)
            TraceLine("CUIThread: the handler of message %u threw", message);
    }
    return 0;
}

BOOL CUIThread::PreTranslateMessage(MSG* msg) {
    if (msg && !msg->hwnd) {
        if (msg->message == sendMessageId()) {
            handleSend(msg->lParam);
            return TRUE;
        }
        bool handled = false;
        {
            std::lock_guard lock(mutex_);
            handled = handlers_.count(msg->message) != 0;
        }
        if (handled) {
            callHandler(msg->message, long(msg->lParam));
            return TRUE;
        }
    }
    return CWinThread::PreTranslateMessage(msg);
}

void CUIThread::handleSend(LPARAM key) {
    std::shared_ptr<Sent> s;
    {
        std::lock_guard lock(mutex_);
        auto it = sent_.find(uint64_t(key));
        if (it == sent_.end())
            return; // the sender has given up
        // Taking the record out of the map lets a send run at most once.
        s = std::move(it->second);
        sent_.erase(it);
    }
    long result = callHandler(s->message, s->parameter);
    {
        std::lock_guard lock(s->mutex);
        s->result = result;
        s->done = true;
    }
    s->cv.notify_all();
}

BOOL CUIThread::MessagePost(unsigned int message, long parameter) {
    if (!IsRunning())
        return FALSE;
    return PostThreadMessage(message, 0, LPARAM(parameter));
}

// Answers what other threads send to the calling one while it waits for a thread: their window
// messages run inside PeekMessage, and messages sent to it as a CUIThread are handled here, so
// neither side waits for the other for ever.
void CUIThread::answerIncoming(CUIThread* me) {
    MSG m;
    while (::PeekMessage(&m, nullptr, sendMessageId(), sendMessageId(), PM_REMOVE))
        if (me)
            me->handleSend(m.lParam);
}

long CUIThread::MessageSend(unsigned int message, long parameter) {
    if (GetCurrent() == this)
        return callHandler(message, parameter);
    if (!IsRunning())
        return 0;
    auto s = std::make_shared<Sent>();
    s->message = message;
    s->parameter = parameter;
    uint64_t key = 0;
    {
        std::lock_guard lock(mutex_);
        // Keys count up from 1, so a late message whose record was forgotten finds nothing rather
        // than a newer send. The record goes in before the post because the receiver may look it
        // up at once.
        key = next_sent_++;
        sent_[key] = s;
    }
    auto forget = [&] {
        std::lock_guard lock(mutex_);
        sent_.erase(key);
    };
    if (!::PostThreadMessage(m_nThreadID, sendMessageId(), 0, LPARAM(key))) {
        forget();
        return 0;
    }
    CUIThread* me = GetCurrent();
    for (;;) {
        {
            std::unique_lock lock(s->mutex);
            // Waits in 2 ms slices, because the condition variable alone would not notice incoming
            // messages or the thread's end.
            if (s->cv.wait_for(lock, std::chrono::milliseconds(2), [&] { return s->done; }))
                return s->result;
        }
        answerIncoming(me);
        if (!IsRunning()) {
            forget();
            std::lock_guard lock(s->mutex);
            // The handler may have finished between the timed-out wait and the running check, so
            // done is read once more.
            return s->done ? s->result : 0;
        }
    }
}

BOOL CUIThread::StopThread() {
    // Set before WM_QUIT is posted, so quitPending already answers true in between; no method here
    // clears it again.
    stop_requested_ = true;
    if (!m_hThread)
        return TRUE;
    if (GetCurrent() == this) {
        ::PostThreadMessage(m_nThreadID, WM_QUIT, 0, 0);
        return FALSE;
    }
    if (IsRunning())
        ::PostThreadMessage(m_nThreadID, WM_QUIT, 0, 0);
    // The thread may be sending to a window of ours on its way out.
    CUIThread* me = GetCurrent();
    while (!WaitForExit(2))
        answerIncoming(me);
    return TRUE;
}

bool CUIThread::pumpPending() {
    MSG m;
    if (!::PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE))
        return false;
    if (m.message == WM_QUIT) {
        stop_requested_ = true;
        return true;
    }
    if (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        m_msgCur = m;
        // Sends and thread messages with a handler are consumed here; only the rest is translated
        // and dispatched.
        if (!PreTranslateMessage(&m)) {
            ::TranslateMessage(&m);
            ::DispatchMessage(&m);
        }
    }
    return true;
}

bool CUIThread::quitPending() {
    MSG m;
    if (::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE))
        stop_requested_ = true;
    return stop_requested_;
}

namespace ionwright {

CUIThread* beginUIThread(const CRuntimeClass* threadClass) {
    if (!threadClass)
        return nullptr;
    CObject* object = threadClass->CreateObject();
    auto* thread = dynamic_cast<CUIThread*>(object);
    // Null covers both a failed creation and an object of another class; deleting a null object
    // does nothing.
    if (!thread) {
        delete object;
        return nullptr;
    }
    if (!thread->CreateThread()) {
        delete thread;
        return nullptr;
    }
    return thread;
}

CUIThread* beginUIThread(const char* className) {
    return beginUIThread(CRuntimeClass::FromName(className));
}

} // namespace ionwright
