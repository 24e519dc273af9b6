#pragma once
// CUIThread: a worker thread with a message queue of its own. Handlers are added per message
// number; messages are posted (queued, no answer) or sent (the caller waits for the handler's
// result). The thread runs InitInstance, then its message loop until it is stopped, then
// ExitInstance.
//
// A thread blocked in the event service's wait (clientWaitForReplyFromEvntCntxt) still takes
// its messages: posting wakes the wait, which runs the queued handlers on this thread and
// returns, so a stop request reaches a thread whose server says nothing.
#include <ionwright/platform/Object.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class CUIThread : public CObject {
    DECLARE_DYNAMIC(CUIThread)
public:
    // A handler gets the thread, the message number and the message's long parameter.
    typedef long (*MessageHandler)(CUIThread* thread, unsigned int message, long parameter);

    CUIThread();
    // Stops the thread and waits for it. A class derived from this one should stop it in its
    // own destructor (StopThread) when its handlers use its members.
    ~CUIThread() override;
    CUIThread(const CUIThread&) = delete;
    CUIThread& operator=(const CUIThread&) = delete;

    virtual BOOL InitInstance();
    // Runs when the loop ends (or when InitInstance fails); its result is the thread's.
    virtual int ExitInstance();
    // The message loop: handles messages in the order they came until a stop request.
    virtual int Run();

    // Starts the thread; FALSE when it has already been started.
    BOOL CreateThread();
    // Adds (or replaces) the handler of a message; FALSE for a null handler.
    BOOL MessageHandlerAdd(unsigned int message, MessageHandler handler);
    // Queues the message; its handler gets the long parameter. Messages posted before the
    // thread starts wait for it. FALSE once the thread has ended or been asked to stop.
    // WM_QUIT (0x0012) asks the thread to stop.
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL MessagePost(unsigned int message, long parameter);
    // Runs the message's handler on this thread and returns its result; called on the thread
    // itself the handler runs at once. 0 when the message has no handler or the thread is not
    // running (never started, or ended before it got to the message). While the caller is a
    // CUIThread waiting here, messages sent to it are handled, so two threads sending to each
    // other do not lock.
    long MessageSend(unsigned int message, long parameter);

    // Asks the loop to stop after the messages already queued, wakes a wait in the event
    // service and waits for the thread to end. TRUE once it has ended (or never started); on
    // the thread itself it only asks, and returns FALSE.
    BOOL StopThread();
    // The thread has been asked to stop.
    BOOL IsStopRequested() const { return stop_requested_.load() ? TRUE : FALSE; }
    BOOL IsRunning() const { return running_.load() ? TRUE : FALSE; }
    // The CUIThread whose thread calls, or null.
    static CUIThread* GetCurrent();

    // The thread's id once started (0 before).
    DWORD m_nThreadID = 0;
    // TRUE: the object deletes itself when its thread ends.
    BOOL m_bAutoDelete = FALSE;

    // For waits in the event service, on this thread: a function that wakes the wait when a
    // message arrives or a stop is asked (empty to remove it), whether messages are waiting, and
    // handling those that are queued now (a stop request stays queued for the loop).
    void setWaitWaker(std::function<void()> waker);
    bool hasPendingMessages() const;
    void dispatchPending();

private:
    struct Sent;
    struct Item {
        unsigned int message = 0;
        long parameter = 0;
        bool quit = false;
        std::shared_ptr<Sent> sent; // set for MessageSend
    };

    void threadMain();
    void handle(Item& item);
    long callHandler(unsigned int message, long parameter);
    bool enqueue(Item item);
    void wake();
    void finishUnhandled();

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Item> queue_;
    std::map<unsigned int, MessageHandler> handlers_;
    std::function<void()> waker_;
    std::thread thread_;
    std::atomic<bool> started_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> stop_requested_{false};
    std::mutex join_mutex_; // two stoppers must not both join
};

namespace ionwright {
// Creates a thread object by its class (which must derive from CUIThread) and starts it.
// Null when the class is unknown, not creatable, not a CUIThread or the thread cannot start.
CUIThread* beginUIThread(const CRuntimeClass* threadClass);
CUIThread* beginUIThread(const char* className);
} // namespace ionwright
