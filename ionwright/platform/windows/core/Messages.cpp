// Thread queues: sent messages (direct on the window's thread, queued and waited for across
// threads), posted and thread messages, registered messages, timers and the window clock.
#include <ionwright/platform/windows/core/Pump.h>
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/platform/windows/core/detail/DisplayDriver.h>
#include <ionwright/platform/windows/core/detail/WindowState.h>
#include <ionwright/platform/windows/core/detail/WindowTrace.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace ionwright::detail;

namespace {

struct Queues {
    std::mutex mutex;
    std::map<DWORD, std::weak_ptr<ThreadQueue>> byThread;
};
Queues& queues() {
    static Queues* q = new Queues;
    return *q;
}

void retire(const std::shared_ptr<ThreadQueue>& q);

struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (queue)
            retire(queue);
    }
};
thread_local QueueHolder t_holder;
thread_local const CurrentMessage* t_current = nullptr;

std::atomic<bool> g_virtual{false};
std::atomic<ULONGLONG> g_virtualNow{0};

ULONGLONG realNow() {
    using namespace std::chrono;
    return ULONGLONG(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void complete(const std::shared_ptr<SentCall>& call, LRESULT result) {
    call->result = result;
    call->done.store(true);
    if (call->sender)
        call->sender->wake();
}

void retire(const std::shared_ptr<ThreadQueue>& q) {
    std::deque<std::shared_ptr<SentCall>> pending;
    {
        std::lock_guard lock(q->mutex);
        q->alive = false;
        pending.swap(q->incoming);
    }
    {
        std::lock_guard lock(queues().mutex);
        queues().byThread.erase(q->threadId);
    }
    for (auto& c : pending)
        complete(c, 0);
}

bool inFilter(UINT m, UINT lo, UINT hi) {
    return (lo == 0 && hi == 0) || (m >= lo && m <= hi);
}

// Waits until the queue is woken (or the display has input, or the timeout passes).
void waitForWork(ThreadQueue& q, int timeoutMs) {
    pollfd fds[2];
    int n = 0;
    fds[n++] = pollfd{q.wakeFd, POLLIN, 0};
    int xfd = display().fd();
    if (xfd >= 0)
        fds[n++] = pollfd{xfd, POLLIN, 0};
    int r;
    do {
        r = ::poll(fds, nfds_t(n), timeoutMs);
    } while (r < 0 && errno == EINTR);
}

// Milliseconds until the thread's next timer, or -1.
int nextTimerWait(ThreadQueue& q) {
    if (g_virtual.load())
        return -1;
    std::lock_guard lock(q.mutex);
    if (q.timers.empty())
        return -1;
    ULONGLONG now = ionwright::windowClockNow();
    ULONGLONG next = ~0ULL;
    for (auto& t : q.timers)
        next = std::min(next, t.due);
    return next <= now ? 0 : int(std::min<ULONGLONG>(next - now, 60000));
}

// The first posted message that passes the filter; the caller holds the queue's lock.
bool takePostedLocked(ThreadQueue& q, MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (filter && it->hwnd != filter)
            continue;
        if (!inFilter(it->message, lo, hi))
            continue;
        *out = *it;
        if (remove)
            q.posted.erase(it);
        return true;
    }
    return false;
}

bool takePosted(ThreadQueue& q, MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    std::lock_guard lock(q.mutex);
    return takePostedLocked(q, out, filter, lo, hi, remove);
}

bool fetch(ThreadQueue& q, MSG* out, HWND filter, UINT lo, UINT hi, bool remove) {
    runIncomingSends(q);
    display().poll();
    if (takePosted(q, out, filter, lo, hi, remove))
        return true;
    // Raw input becomes a posted message of the window it goes to, once.
    for (;;) {
        MSG raw;
        {
            std::lock_guard lock(q.mutex);
            if (q.input.empty())
                break;
            raw = q.input.front();
            q.input.pop_front();
        }
        MSG routed;
        if (!resolveInput(raw, routed))
            continue;
        auto target = findWindow(routed.hwnd);
        if (!target)
            continue;
        postToQueue(target->queue, routed);
        if (takePosted(q, out, filter, lo, hi, remove))
            return true;
    }
    {
        std::lock_guard lock(q.mutex);
        if (takePostedLocked(q, out, filter, lo, hi, remove))
            return true;
        if (q.quit && !filter && inFilter(WM_QUIT, lo, hi)) {
            *out = MSG{nullptr,  WM_QUIT, WPARAM(q.quitCode), 0, DWORD(ionwright::windowClockNow()),
                       q.lastPos};
            if (remove)
                q.quit = false;
            return true;
        }
    }
    if (inFilter(WM_PAINT, lo, hi)) {
        if (HWND p = findWindowToPaint(q, filter)) {
            *out = MSG{p, WM_PAINT, 0, 0, DWORD(ionwright::windowClockNow()), q.lastPos};
            return true;
        }
    }
    if (inFilter(WM_TIMER, lo, hi)) {
        std::lock_guard lock(q.mutex);
        ULONGLONG now = ionwright::windowClockNow();
        TimerEntry* best = nullptr;
        for (auto& t : q.timers) {
            if (filter && t.hwnd != filter)
                continue;
            if (t.due <= now && (!best || t.due < best->due))
                best = &t;
        }
        if (best) {
            *out = MSG{best->hwnd, WM_TIMER, WPARAM(best->id), reinterpret_cast<LPARAM>(best->proc),
                       DWORD(now), q.lastPos};
            if (remove)
                best->due = now + best->elapse;
            return true;
        }
    }
    return false;
}

ionwright::ModalIdleHook& idleHook() {
    static ionwright::ModalIdleHook h;
    return h;
}

} // namespace

namespace ionwright::detail {

ThreadQueue::ThreadQueue() {
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    threadId = DWORD(::syscall(SYS_gettid));
    thread = std::this_thread::get_id();
}

ThreadQueue::~ThreadQueue() {
    if (wakeFd >= 0)
        ::close(wakeFd);
}

void ThreadQueue::wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(wakeFd, &one, sizeof one);
}

void ThreadQueue::drain() {
    uint64_t v;
    [[maybe_unused]] ssize_t r = ::read(wakeFd, &v, sizeof v);
}

std::shared_ptr<ThreadQueue> currentQueue() {
    if (!t_holder.queue) {
        auto q = std::make_shared<ThreadQueue>();
        {
            std::lock_guard lock(queues().mutex);
            queues().byThread[q->threadId] = q;
        }
        t_holder.queue = q;
    }
    return t_holder.queue;
}

std::shared_ptr<ThreadQueue> queueOfThread(DWORD threadId) {
    std::lock_guard lock(queues().mutex);
    auto it = queues().byThread.find(threadId);
    return it == queues().byThread.end() ? nullptr : it->second.lock();
}

void wakeAllQueues() {
    std::vector<std::shared_ptr<ThreadQueue>> all;
    {
        std::lock_guard lock(queues().mutex);
        for (auto& [id, w] : queues().byThread)
            if (auto q = w.lock())
                all.push_back(q);
    }
    for (auto& q : all)
        q->wake();
}

bool runIncomingSends(ThreadQueue& q) {
    bool any = false;
    for (;;) {
        std::shared_ptr<SentCall> call;
        {
            std::lock_guard lock(q.mutex);
            if (q.incoming.empty())
                break;
            call = q.incoming.front();
            q.incoming.pop_front();
        }
        any = true;
        ++q.inSend;
        LRESULT r = callWindowProc(call->hwnd, call->message, call->wParam, call->lParam);
        --q.inSend;
        complete(call, r);
    }
    return any;
}

bool postToQueue(const std::shared_ptr<ThreadQueue>& q, const MSG& msg, bool front) {
    if (!q)
        return false;
    {
        std::lock_guard lock(q->mutex);
        if (!q->alive)
            return false;
        if (front)
            q->posted.push_front(msg);
        else
            q->posted.push_back(msg);
    }
    q->wake();
    return true;
}

void removeTimersOf(HWND hwnd) {
    auto w = findWindow(hwnd);
    if (!w || !w->queue)
        return;
    std::lock_guard lock(w->queue->mutex);
    auto& t = w->queue->timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const TimerEntry& e) { return e.hwnd == hwnd; }),
            t.end());
}

const CurrentMessage* currentMessage() {
    return t_current;
}

CurrentMessageScope::CurrentMessageScope(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    : entry{hwnd, message, wParam, lParam}, previous(t_current) {
    t_current = &entry;
}
CurrentMessageScope::~CurrentMessageScope() {
    t_current = previous;
}

LRESULT objectWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    WindowObject* object = w ? w->object : nullptr;
    if (!object)
        return ::DefWindowProc(hwnd, message, wParam, lParam);
    CurrentMessageScope scope(hwnd, message, wParam, lParam);
    return windowObjectHooks().windowProc(object, message, wParam, lParam);
}

} // namespace ionwright::detail

DWORD GetCurrentThreadId() {
    return DWORD(::syscall(SYS_gettid));
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    if (processId)
        *processId = DWORD(::getpid());
    return w->threadId;
}

namespace {
// Hands a sent message to the window's thread and wakes it; a null sender does not wait for
// the answer. Null when that thread's queue is gone.
std::shared_ptr<SentCall> queueSentCall(ThreadQueue& target, std::shared_ptr<ThreadQueue> sender,
                                        HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto call = std::make_shared<SentCall>();
    call->hwnd = hwnd;
    call->message = message;
    call->wParam = wParam;
    call->lParam = lParam;
    call->sender = std::move(sender);
    {
        std::lock_guard lock(target.mutex);
        if (!target.alive)
            return nullptr;
        target.incoming.push_back(call);
    }
    target.wake();
    return call;
}
} // namespace

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    auto target = w->queue;
    auto self = currentQueue();
    if (windowTraceOn(kTraceSentMessages))
        traceMessage("send", hwnd, message, wParam, lParam,
                     target == self ? nullptr : "(from another thread)");
    if (target == self)
        return callWindowProc(hwnd, message, wParam, lParam);
    auto call = queueSentCall(*target, self, hwnd, message, wParam, lParam);
    if (!call)
        return 0;
    // While waiting, answer what others send to this thread: two threads sending to each
    // other both get their answers.
    while (!call->done.load()) {
        self->drain();
        runIncomingSends(*self);
        if (call->done.load())
            break;
        waitForWork(*self, 1000);
        if (!IsWindow(hwnd)) {
            std::lock_guard lock(target->mutex);
            if (!target->alive)
                break;
        }
    }
    return call->result;
}

LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT,
                           UINT timeoutMs, DWORD_PTR* result) {
    auto w = findWindow(hwnd);
    if (!w)
        return 0;
    auto target = w->queue;
    auto self = currentQueue();
    if (windowTraceOn(kTraceSentMessages))
        traceMessage("send", hwnd, message, wParam, lParam,
                     target == self ? "(with a time-out)"
                                    : "(with a time-out, from another thread)");
    if (target == self) {
        LRESULT r = callWindowProc(hwnd, message, wParam, lParam);
        if (result)
            *result = DWORD_PTR(r);
        return 1;
    }
    auto call = queueSentCall(*target, self, hwnd, message, wParam, lParam);
    if (!call)
        return 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!call->done.load()) {
        self->drain();
        runIncomingSends(*self);
        if (call->done.load())
            break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        until - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0)
            return 0;
        waitForWork(*self, int(left));
    }
    if (result)
        *result = DWORD_PTR(call->result);
    return 1;
}

BOOL SendNotifyMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = findWindow(hwnd);
    if (!w)
        return FALSE;
    bool here = w->queue == currentQueue();
    if (windowTraceOn(kTraceSentMessages))
        traceMessage("send", hwnd, message, wParam, lParam,
                     here ? "(notify)" : "(notify, from another thread)");
    if (here) {
        callWindowProc(hwnd, message, wParam, lParam);
        return TRUE;
    }
    if (!queueSentCall(*w->queue, nullptr, hwnd, message, wParam, lParam))
        return FALSE;
    return TRUE;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!hwnd)
        return PostThreadMessage(GetCurrentThreadId(), message, wParam, lParam);
    auto w = findWindow(hwnd);
    if (!w)
        return FALSE;
    MSG m{hwnd, message, wParam, lParam, DWORD(ionwright::windowClockNow()), POINT{0, 0}};
    bool posted = postToQueue(w->queue, m);
    if (windowTraceOn(kTraceWindowEvents))
        traceMessage("post", hwnd, message, wParam, lParam, posted ? nullptr : "(refused)");
    return posted ? TRUE : FALSE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    auto q = threadId == GetCurrentThreadId() ? currentQueue() : queueOfThread(threadId);
    if (!q)
        return FALSE;
    MSG m{nullptr, message, wParam, lParam, DWORD(ionwright::windowClockNow()), POINT{0, 0}};
    bool posted = postToQueue(q, m);
    if (windowTraceOn(kTraceWindowEvents))
        traceMessage("post", nullptr, message, wParam, lParam, posted ? nullptr : "(refused)");
    return posted ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
    if (windowTraceOn(kTraceWindowEvents))
        traceMessage("post", nullptr, WM_QUIT, WPARAM(exitCode), 0);
    auto q = currentQueue();
    {
        std::lock_guard lock(q->mutex);
        q->quit = true;
        q->quitCode = exitCode;
    }
    q->wake();
}

BOOL InSendMessage() {
    return currentQueue()->inSend > 0 ? TRUE : FALSE;
}
BOOL ReplyMessage(LRESULT) {
    return FALSE;
}

UINT RegisterWindowMessage(LPCSTR name) {
    if (!name || !*name)
        return 0;
    static std::mutex mutex;
    static std::map<std::string, UINT>* ids = new std::map<std::string, UINT>;
    static UINT next = 0xC000;
    std::string key = name;
    for (auto& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    std::lock_guard lock(mutex);
    auto it = ids->find(key);
    if (it != ids->end())
        return it->second;
    if (next > 0xFFFF)
        return 0;
    (*ids)[key] = next;
    return next++;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg)
        return -1;
    if (hwnd && !IsWindow(hwnd))
        return -1;
    auto q = currentQueue();
    for (;;) {
        q->drain();
        if (fetch(*q, msg, hwnd, filterMin, filterMax, true)) {
            q->lastTime = msg->time;
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        waitForWork(*q, nextTimerWait(*q));
    }
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg)
        return FALSE;
    auto q = currentQueue();
    q->drain();
    if (!fetch(*q, msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) {
        // Leave the wake flag set when work remains for a later wait.
        return FALSE;
    }
    q->lastTime = msg->time;
    return TRUE;
}

BOOL WaitMessage() {
    auto q = currentQueue();
    MSG m;
    q->drain();
    if (fetch(*q, &m, nullptr, 0, 0, false))
        return TRUE;
    waitForWork(*q, nextTimerWait(*q));
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (windowTraceOn(kTraceWindowEvents))
            traceMessage("dispatch", msg->hwnd, WM_TIMER, msg->wParam, msg->lParam,
                         "(to its timer procedure)");
        proc(msg->hwnd, WM_TIMER, UINT_PTR(msg->wParam), msg->time);
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    auto w = findWindow(msg->hwnd);
    if (!w || w->queue != currentQueue())
        return 0;
    if (windowTraceOn(kTraceWindowEvents))
        traceMessage("dispatch", msg->hwnd, msg->message, msg->wParam, msg->lParam);
    LRESULT r = callWindowProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A handler that painted nothing must not be asked again and again.
        if (auto still = findWindow(msg->hwnd)) {
            std::lock_guard lock(windowLock());
            validateWindow(*still, nullptr);
            still->frameInvalid = false;
            still->internalPaint = false;
        }
    }
    return r;
}

DWORD GetQueueStatus(UINT flags) {
    auto q = currentQueue();
    UINT bits = 0;
    {
        std::lock_guard lock(q->mutex);
        if (!q->posted.empty() || q->quit)
            bits |= QS_POSTMESSAGE;
        if (!q->incoming.empty())
            bits |= QS_SENDMESSAGE;
        ULONGLONG now = ionwright::windowClockNow();
        for (auto& t : q->timers)
            if (t.due <= now)
                bits |= QS_TIMER;
    }
    if (findWindowToPaint(*q, nullptr))
        bits |= QS_PAINT;
    bits &= flags;
    return DWORD(MAKELONG(WORD(bits), WORD(bits)));
}

DWORD GetMessageTime() {
    return currentQueue()->lastTime;
}
DWORD GetMessagePos() {
    POINT p = currentQueue()->lastPos;
    return DWORD(MAKELONG(WORD(p.x), WORD(p.y)));
}
LONG GetMessageExtraInfo() {
    return 0;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    std::shared_ptr<ThreadQueue> q;
    if (hwnd) {
        auto w = findWindow(hwnd);
        if (!w)
            return 0;
        q = w->queue;
    } else {
        q = currentQueue();
    }
    elapseMs = std::max(elapseMs, 10u);
    {
        std::lock_guard lock(q->mutex);
        ULONGLONG due = ionwright::windowClockNow() + elapseMs;
        for (auto& t : q->timers) {
            if (t.hwnd == hwnd && t.id == id && (hwnd || id)) {
                t.elapse = elapseMs;
                t.due = due;
                t.proc = proc;
                q->wake();
                return hwnd ? (id ? id : 1) : id;
            }
        }
        if (!hwnd) {
            static std::atomic<UINT_PTR> nextId{0x7F00};
            id = nextId++;
        }
        q->timers.push_back(TimerEntry{hwnd, id, elapseMs, due, proc});
    }
    q->wake();
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    std::shared_ptr<ThreadQueue> q;
    if (hwnd) {
        auto w = findWindow(hwnd);
        if (!w)
            return FALSE;
        q = w->queue;
    } else {
        q = currentQueue();
    }
    std::lock_guard lock(q->mutex);
    auto& t = q->timers;
    auto it = std::find_if(t.begin(), t.end(),
                           [&](const TimerEntry& e) { return e.hwnd == hwnd && e.id == id; });
    if (it == t.end())
        return FALSE;
    t.erase(it);
    return TRUE;
}

DWORD GetTickCount() {
    return DWORD(ionwright::windowClockNow());
}
ULONGLONG GetTickCount64() {
    return ionwright::windowClockNow();
}

namespace ionwright {

ULONGLONG windowClockNow() {
    return g_virtual.load() ? g_virtualNow.load() : realNow();
}

int messageQueueWakeFd() {
    return detail::currentQueue()->wakeFd;
}

VirtualClock::VirtualClock() {
    g_virtualNow.store(realNow());
    g_virtual.store(true);
}
VirtualClock::~VirtualClock() {
    g_virtual.store(false);
    detail::wakeAllQueues();
}
void VirtualClock::advance(unsigned ms) {
    g_virtualNow.fetch_add(ms);
    detail::wakeAllQueues();
}
ULONGLONG VirtualClock::now() const {
    return g_virtualNow.load();
}

int pumpMessages() {
    int n = 0;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        ++n;
        if (detail::windowObjectHooks().preTranslate(&msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return n;
}

bool pumpMessagesUntil(const std::function<bool()>& done, unsigned timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto q = detail::currentQueue();
    for (;;) {
        pumpMessages();
        if (done())
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        until - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0)
            return done();
        {
            std::lock_guard lock(q->mutex);
            if (q->quit)
                return done();
        }
        int wait = int(std::min<long long>(left, 10));
        int t = nextTimerWait(*q);
        if (t >= 0)
            wait = std::min(wait, t);
        waitForWork(*q, wait);
        q->drain();
    }
}

ModalIdleHook setModalIdleHook(ModalIdleHook hook) {
    std::swap(idleHook(), hook);
    return hook;
}

namespace detail {
void runModalIdleHook(HWND modal) {
    if (idleHook()) {
        auto hook = idleHook();
        hook(modal);
    }
}
} // namespace detail

} // namespace ionwright
