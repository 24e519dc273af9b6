/*
 * Runs CUIThread subclasses on real threads and checks how messages reach them and how they end.
 * Handlers are registered by message number in a constructor, CreateThread starts the loop, and
 * messages arrive either posted, which leaves them queued, or through MessageSend, which waits for
 * the handler's result. RecordingThread keeps what it received in a vector under a mutex, and the
 * tests read it once StopThread has drained the queue and ended the thread. The remaining tests
 * cover failed starts, WM_QUIT, creation by class or name, two threads sending to each other, and
 * an object deleted by its own thread.
 */
#include <ionwright/outside/events/UIThread.h>
#include <ionwright/platform/windows/core/WindowApi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

// Records what its handlers saw, and the thread they ran on.
class RecordingThread : public CUIThread {
    // Together with IMPLEMENT_DYNCREATE below, this lets AfxBeginThread and beginUIThread
    // construct the class without a constructor call in the test, so the default constructor has
    // to stay.
    DECLARE_DYNCREATE(RecordingThread)
public:
    RecordingThread() {
        MessageHandlerAdd(100, &RecordingThread::Record);
        MessageHandlerAdd(101, &RecordingThread::Double);
        MessageHandlerAdd(102, &RecordingThread::Throw);
    }
    // The thread must end here, while the mutex and the vector still exist; by the time the base
    // destructor runs they are gone, and a handler could still be using them.
    ~RecordingThread() override { StopThread(); }
    BOOL InitInstance() override {
        initialised = true;
        return init;
    }
    int ExitInstance() override {
        exited = true;
        return 7;
    }

    static long Record(CUIThread* t, unsigned int, long p) {
        auto* self = static_cast<RecordingThread*>(t);
        std::lock_guard lock(self->mutex);
        self->seen.push_back(p);
        self->onThread = self->onThread && CUIThread::GetCurrent() == t;
        return p;
    }
    static long Double(CUIThread* t, unsigned int, long p) {
        // -1 makes a call on the wrong thread visible: 21 gives 42 on the object's own thread and
        // -1 anywhere else.
        return CUIThread::GetCurrent() == t ? 2 * p : -1;
    }
    static long Throw(CUIThread*, unsigned int, long) { throw std::runtime_error("handler"); }

    std::vector<long> recorded() {
        std::lock_guard lock(mutex);
        return seen;
    }

    std::mutex mutex;
    std::vector<long> seen;
    bool onThread = true;
    BOOL init = TRUE;
    std::atomic<bool> initialised{false};
    std::atomic<bool> exited{false};
};
IMPLEMENT_DYNCREATE(RecordingThread, CUIThread)

} // namespace

TEST(UIThread, PostedMessagesRunInOrderOnTheThreadAndStopRunsTheQueueFirst) {
    RecordingThread t;
    EXPECT_FALSE(t.MessagePost(100, 1)) << "no thread, no queue yet";
    ASSERT_TRUE(t.CreateThread());
    EXPECT_FALSE(t.CreateThread());
    // This call takes two parameters and the handler gets the second one, so the 1 here opens the
    // same sequence that MessagePost continues with 2 to 200.
    ASSERT_TRUE(t.PostThreadMessage(100, 0, 1));
    for (long i = 2; i <= 200; ++i)
        ASSERT_TRUE(t.MessagePost(100, i));
    ASSERT_TRUE(t.MessagePost(999, 0)); // no handler: ignored
    EXPECT_TRUE(t.StopThread());
    auto seen = t.recorded();
    ASSERT_EQ(seen.size(), 200u);
    for (long i = 0; i < 200; ++i)
        ASSERT_EQ(seen[size_t(i)], i + 1);
    EXPECT_TRUE(t.onThread);
    EXPECT_TRUE(t.initialised);
    EXPECT_TRUE(t.exited);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_FALSE(t.MessagePost(100, 1)); // ended
    EXPECT_NE(t.m_nThreadID, 0u);
}

TEST(UIThread, MessageSendReturnsTheHandlersResult) {
    RecordingThread t;
    EXPECT_EQ(t.MessageSend(101, 21), 0) << "not started: nothing runs";
    ASSERT_TRUE(t.CreateThread());
    EXPECT_EQ(t.MessageSend(101, 21), 42);
    EXPECT_EQ(t.MessageSend(555, 1), 0);
    EXPECT_EQ(t.MessageSend(102, 1), 0) << "a throwing handler answers 0";
    EXPECT_EQ(t.MessageSend(101, 5), 10) << "and the thread lives on";
    t.StopThread();
    EXPECT_EQ(t.MessageSend(101, 21), 0);
}

TEST(UIThread, FailedInitialisationEndsTheThreadThroughExitInstance) {
    RecordingThread t;
    t.init = FALSE;
    // CreateThread reports success even though InitInstance will return FALSE: the failure shows
    // in the thread's early end, not here.
    ASSERT_TRUE(t.CreateThread());
    EXPECT_TRUE(t.StopThread());
    EXPECT_TRUE(t.initialised);
    EXPECT_TRUE(t.exited);
    EXPECT_TRUE(t.recorded().empty());
}

TEST(UIThread, WmQuitStopsTheLoop) {
    RecordingThread t;
    ASSERT_TRUE(t.CreateThread());
    ASSERT_TRUE(t.PostThreadMessage(WM_QUIT, 0, 0));
    EXPECT_TRUE(t.WaitForExit(10000));
    EXPECT_TRUE(t.exited);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_FALSE(t.IsStopRequested()) << "it was not asked through StopThread";
}

TEST(UIThread, StartsByClassThroughTheFramework) {
    CWinThread* t = AfxBeginThread(RUNTIME_CLASS(RecordingThread));
    ASSERT_NE(t, nullptr);
    auto* r = dynamic_cast<RecordingThread*>(t);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->MessageSend(101, 3), 6);
    // The answered send shows the thread is already handling messages, so a post by thread id
    // finds its queue.
    ASSERT_TRUE(::PostThreadMessage(t->m_nThreadID, 100, 0, 77));
    EXPECT_TRUE(r->StopThread());
    EXPECT_EQ(r->recorded(), std::vector<long>{77});
    delete r;
}

namespace {
// Two threads that send to each other from inside their handlers.
class PingThread : public CUIThread {
public:
    PingThread() {
        MessageHandlerAdd(1, [](CUIThread* self, unsigned int, long depth) -> long {
            auto* me = static_cast<PingThread*>(self);
            // While a waits for b, b sends back to a, so a waiting sender must still handle
            // incoming sends. Each level adds one: depth 0 gives 1, depth 6 gives 7.
            return depth <= 0 ? 1 : 1 + me->peer->MessageSend(1, depth - 1);
        });
    }
    ~PingThread() override { StopThread(); }
    PingThread* peer = nullptr;
};
} // namespace

TEST(UIThread, ThreadsSendingToEachOtherDoNotLock) {
    PingThread a, b;
    a.peer = &b;
    b.peer = &a;
    ASSERT_TRUE(a.CreateThread());
    ASSERT_TRUE(b.CreateThread());
    auto result = std::async(std::launch::async, [&] { return a.MessageSend(1, 6); });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get(), 7);
}

TEST(UIThread, SendersAreAnsweredWhenTheThreadEndsFirst) {
    // InitInstance holds the thread and then fails: a send queued meanwhile is never handled.
    class FailingStart : public CUIThread {
    public:
        FailingStart() {
            MessageHandlerAdd(2, [](CUIThread*, unsigned int, long) -> long { return 9; });
        }
        ~FailingStart() override { StopThread(); }
        BOOL InitInstance() override {
            entered.set_value();
            release.get_future().wait();
            return FALSE;
        }
        std::promise<void> entered, release;
    } t;
    auto entered = t.entered.get_future();
    ASSERT_TRUE(t.CreateThread());
    entered.wait();
    auto late = std::async(std::launch::async, [&] { return t.MessageSend(2, 0); });
    // The timeout shows the send is really waiting in the queue; an immediate 0 would be the
    // answer of a thread that is not started.
    EXPECT_EQ(late.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    t.release.set_value();
    ASSERT_EQ(late.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(late.get(), 0);
}

TEST(UIThread, CreatedAndStartedByClassName) {
    CUIThread* t = ionwright::beginUIThread("RecordingThread");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->IsKindOf(RUNTIME_CLASS(CUIThread)));
    EXPECT_EQ(t->MessageSend(101, 4), 8);
    delete t;
    EXPECT_EQ(ionwright::beginUIThread("NoSuchThread"), nullptr);
    EXPECT_EQ(ionwright::beginUIThread("CObject"), nullptr);
}

TEST(UIThread, AutoDeleteObjectGoesWithItsThread) {
    static std::atomic<int> destroyed;
    destroyed = 0;
    class Self : public CUIThread {
    public:
        ~Self() override { ++destroyed; }
    };
    auto* t = new Self;
    t->m_bAutoDelete = TRUE;
    ASSERT_TRUE(t->CreateThread());
    // From here on t may already be deleted by its thread, so only the counter is looked at, for
    // up to 1000 waits of 5 ms.
    t->PostThreadMessage(WM_QUIT, 0, 0);
    for (int i = 0; i < 1000 && destroyed == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(destroyed, 1);
}
