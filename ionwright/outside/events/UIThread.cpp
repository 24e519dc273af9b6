#include <ionwright/outside/Trace.h>
#include <ionwright/outside/events/UIThread.h>

#include <algorithm>
#include <exception>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
thread_local CUIThread* t_current = nullptr;
constexpr unsigned int kQuitMessage = 0x0012; // WM_QUIT
} // namespace

// Where a MessageSend caller waits for its answer: the calling CUIThread's own lock and signal,
// so it also sees messages sent to it meanwhile, or a private pair for any other thread.
struct CUIThread::Sent {
    std::mutex own_mutex;
    std::condition_variable own_cv;
    std::mutex* mutex = &own_mutex;
    std::condition_variable* cv = &own_cv;
    bool done = false;
    long result = 0;

    void complete(long r) {
        std::lock_guard lock(*mutex);
        result = r;
        done = true;
        cv->notify_all();
    }
};

IMPLEMENT_DYNAMIC(CUIThread, CObject)

CUIThread::CUIThread() = default;

CUIThread::~CUIThread() {
    if (started_ && std::this_thread::get_id() != thread_.get_id())
        StopThread();
    else if (thread_.joinable())
        thread_.detach(); // deleting itself on its own thread
}

BOOL CUIThread::InitInstance() {
    return TRUE;
}

int CUIThread::ExitInstance() {
    return 0;
}

CUIThread* CUIThread::GetCurrent() {
    return t_current;
}

BOOL CUIThread::CreateThread() {
    bool expected = false;
    if (!started_.compare_exchange_strong(expected, true))
        return FALSE;
    running_ = true;
    try {
        // The thread waits for the lock, so thread_ is set before it can end (and delete us).
        std::lock_guard lock(mutex_);
        thread_ = std::thread([this] { threadMain(); });
    } catch (const std::exception& e) {
        running_ = false;
        ended_ = true;
        if (GetGlobalTraceLogLevel() >= 2)
            TraceLine("CUIThread: cannot start a thread: %s", e.what());
        return FALSE;
    }
    return TRUE;
}

void CUIThread::threadMain() {
    { std::lock_guard lock(mutex_); }
    t_current = this;
    m_nThreadID = DWORD(::syscall(SYS_gettid));
    int result = 0;
    try {
        result = InitInstance() ? Run() : ExitInstance();
    } catch (const std::exception& e) {
        if (GetGlobalTraceLogLevel() >= 2)
            TraceLine("CUIThread: thread ended by an exception: %s", e.what());
    } catch (...) {
        if (GetGlobalTraceLogLevel() >= 2)
            TraceLine("CUIThread: thread ended by an exception");
    }
    (void)result;
    finishUnhandled();
    t_current = nullptr;
    if (m_bAutoDelete)
        delete this;
}

int CUIThread::Run() {
    for (;;) {
        Item item;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return !queue_.empty(); });
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        if (item.quit)
            break;
        handle(item);
    }
    return ExitInstance();
}

// Nobody will handle what is still queued: answer the senders so none of them waits for ever.
void CUIThread::finishUnhandled() {
    std::deque<Item> left;
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
        running_ = false;
        left.swap(queue_);
    }
    for (auto& item : left)
        if (item.sent)
            item.sent->complete(0);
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
        std::lock_guard lock(mutex_);
        auto it = handlers_.find(message);
        if (it != handlers_.end())
            handler = it->second;
    }
    if (!handler)
        return 0;
    try {
        return handler(this, message, parameter);
    } catch (const std::exception& e) {
        if (GetGlobalTraceLogLevel() >= 2)
            TraceLine("CUIThread: handler of message %u threw: %s", message, e.what());
    } catch (...) {
        if (GetGlobalTraceLogLevel() >= 2)
            TraceLine("CUIThread: handler of message %u threw", message);
    }
    return 0;
}

void CUIThread::handle(Item& item) {
    long result = callHandler(item.message, item.parameter);
    if (item.sent)
        item.sent->complete(result);
}

void CUIThread::wake() {
    // Called with mutex_ held, so a waker removed under the same lock is never called after.
    cv_.notify_all();
    if (waker_)
        waker_();
}

bool CUIThread::enqueue(Item item) {
    std::lock_guard lock(mutex_);
    if (ended_ || (stop_requested_ && !item.quit))
        return false;
    queue_.push_back(std::move(item));
    wake();
    return true;
}

BOOL CUIThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    (void)wParam;
    if (message == kQuitMessage) {
        stop_requested_ = true;
        Item quit;
        quit.quit = true;
        return enqueue(std::move(quit)) ? TRUE : FALSE;
    }
    Item item;
    item.message = message;
    item.parameter = long(lParam);
    return enqueue(std::move(item)) ? TRUE : FALSE;
}

BOOL CUIThread::MessagePost(unsigned int message, long parameter) {
    return PostThreadMessage(message, 0, LPARAM(parameter));
}

long CUIThread::MessageSend(unsigned int message, long parameter) {
    if (t_current == this)
        return callHandler(message, parameter);
    if (!running_)
        return 0;
    auto sent = std::make_shared<Sent>();
    CUIThread* me = t_current;
    if (me) {
        sent->mutex = &me->mutex_;
        sent->cv = &me->cv_;
    }
    Item item;
    item.message = message;
    item.parameter = parameter;
    item.sent = sent;
    if (!enqueue(std::move(item)))
        return 0;
    std::unique_lock lock(*sent->mutex);
    while (!sent->done) {
        if (me) {
            // Handle what others send to us meanwhile; posted messages wait for our loop.
            auto it = std::find_if(me->queue_.begin(), me->queue_.end(),
                                   [](const Item& i) { return i.sent != nullptr; });
            if (it != me->queue_.end()) {
                Item incoming = std::move(*it);
                me->queue_.erase(it);
                lock.unlock();
                me->handle(incoming);
                lock.lock();
                continue;
            }
        }
        sent->cv->wait(lock);
    }
    return sent->result;
}

BOOL CUIThread::StopThread() {
    stop_requested_ = true;
    if (!started_)
        return TRUE;
    {
        Item quit;
        quit.quit = true;
        enqueue(std::move(quit));
    }
    if (std::this_thread::get_id() == thread_.get_id())
        return FALSE;
    std::lock_guard lock(join_mutex_);
    if (thread_.joinable())
        thread_.join();
    return TRUE;
}

void CUIThread::setWaitWaker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
}

bool CUIThread::hasPendingMessages() const {
    std::lock_guard lock(mutex_);
    return std::any_of(queue_.begin(), queue_.end(), [](const Item& i) { return !i.quit; });
}

void CUIThread::dispatchPending() {
    size_t count = 0;
    {
        std::lock_guard lock(mutex_);
        count = queue_.size();
    }
    while (count-- > 0) {
        Item item;
        {
            std::lock_guard lock(mutex_);
            auto it =
                std::find_if(queue_.begin(), queue_.end(), [](const Item& i) { return !i.quit; });
            if (it == queue_.end())
                return;
            item = std::move(*it);
            queue_.erase(it);
        }
        handle(item);
    }
}

namespace ionwright {

CUIThread* beginUIThread(const CRuntimeClass* threadClass) {
    if (!threadClass)
        return nullptr;
    CObject* object = threadClass->CreateObject();
    auto* thread = dynamic_cast<CUIThread*>(object);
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
