#pragma once
// CUIThread: a user-interface thread (CWinThread, with the window system's message queue) whose
// thread messages go to handlers added per message number. Messages are posted (queued, no
// answer) or sent (the caller waits for the handler's result).
//
// A thread blocked in the event service's wait (clientWaitForReplyFromEvntCntxt) still takes
// its messages: anything arriving in its queue wakes the wait, which runs the queued messages
// on this thread and returns, so a stop request reaches a thread whose server says nothing.
//
// Unlike a plain CWinThread, a CUIThread does not delete itself when its thread ends
// (m_bAutoDelete is FALSE); its owner deletes it, which stops the thread first.
#include <ionwright/platform/windows/framework/WinThread.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

class CUIThread : public CWinThread {
    DECLARE_DYNAMIC(CUIThread)
public:
    // A handler gets the thread, the message number and the message's long parameter.
    typedef long (*MessageHandler)(CUIThread* thread, unsigned int message, long parameter);

    CUIThread();
    // Stops the thread and waits for it. A class derived from this one should stop it in its
    // own destructor (StopThread) when its handlers use its members.
    ~CUIThread() override;

    BOOL InitInstance() override;
    // Thread messages with a handler go to it; the rest as for any CWinThread.
    BOOL PreTranslateMessage(MSG* msg) override;

    // Adds (or replaces) the handler of a message; FALSE for a null handler.
    BOOL MessageHandlerAdd(unsigned int message, MessageHandler handler);
    // PostThreadMessage(message, 0, parameter): the handler gets the parameter. FALSE when the
    // thread is not running.
    BOOL MessagePost(unsigned int message, long parameter);
    // Runs the message's handler on this thread and returns its result; called on the thread
    // itself the handler runs at once. 0 when the message has no handler or the thread is not
    // running (never started, or ended before it got to the message). While the caller waits,
    // window messages other threads send to it and messages sent to it as a CUIThread are
    // handled, so two threads sending to each other do not lock.
    long MessageSend(unsigned int message, long parameter);

    // Asks the thread to stop (WM_QUIT after the messages already queued), which also ends a
    // wait in the event service on it, and waits for the thread to end. TRUE once it has ended
    // (or never started); on the thread itself it only asks, and returns FALSE. Messages other
    // threads send to the caller meanwhile are answered, as in MessageSend.
    BOOL StopThread();
    // The thread has been asked to stop: StopThread, or a WM_QUIT met while it waited.
    BOOL IsStopRequested() const { return stop_requested_.load() ? TRUE : FALSE; }
    BOOL IsRunning() const;
    // The CUIThread whose thread calls, or null.
    static CUIThread* GetCurrent();

    // For waits on this thread in the event service. Answers the window messages other threads
    // send to it and runs the next queued message (posted, a paint, a due timer) as a message
    // loop would, one at a time so the waiter can look at what each changed; a WM_QUIT is left
    // in the queue for the loop and marks the thread as asked to stop. True when it found a
    // message.
    bool pumpPending();
    // Looks for a WM_QUIT in the queue without taking anything; marks the stop request.
    bool quitPending();

private:
    struct Sent;
    long callHandler(unsigned int message, long parameter);
    void handleSend(LPARAM key);
    static void answerIncoming(CUIThread* me);

    mutable std::mutex mutex_;
    std::map<unsigned int, MessageHandler> handlers_;
    std::map<uint64_t, std::shared_ptr<Sent>> sent_;
    uint64_t next_sent_ = 1;
    std::atomic<bool> stop_requested_{false};
};

namespace ionwright {
// Creates a thread object by its class (which must derive from CUIThread) and starts it.
// Null when the class is unknown, not creatable, not a CUIThread or the thread cannot start.
CUIThread* beginUIThread(const CRuntimeClass* threadClass);
CUIThread* beginUIThread(const char* className);
} // namespace ionwright
