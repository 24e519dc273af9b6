/*
 * Checks in what order watchers are called, and for how long, when the list changes around or
 * during a notification. AddWatcher connects a callback and returns its boost::signals2
 * connection, and Notify calls the connected ones before it returns. Many of the tests let each
 * watcher append its own letter to a string, with a bar between notifications, so one comparison
 * shows who ran in which round; others count calls. Apart from the shared instance, whose address
 * alone is compared, each test uses a list of its own.
 */
#include <ionwright/services/DataWatcherList.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

// The tests pass events by pointer and compare the address; no watcher reads scan.
struct AcqDataEvent {
    int scan;
};

TEST(DataWatcherList, NotifiesInConnectionOrderWithThePointersUnchanged) {
    DataWatcherList list;
    list.Notify(nullptr, nullptr, nullptr); // no watchers: nothing happens
    std::string order;
    AcqDataEvent event{4};
    float a[1], b[1];
    bool same = true;
    list.AddWatcher([&](AcqDataEvent* e, float* x, float* y) {
        order += 'A';
        // The &= keeps an earlier mismatch, so same covers both notifications. The arrays are left
        // unfilled because their addresses are all that is compared.
        same &= e == &event && x == a && y == b;
    });
    list.AddWatcher([&](AcqDataEvent*, float*, float*) { order += 'B'; });
    list.Notify(&event, a, b);
    list.Notify(&event, a, b);
    EXPECT_EQ(order, "ABAB");
    EXPECT_TRUE(same);
}

TEST(DataWatcherList, WatcherDisconnectingItselfDuringANotification) {
    DataWatcherList list;
    std::string order;
    // Declared ahead of the watcher and captured by reference, since the connection exists only
    // once AddWatcher has returned.
    boost::signals2::connection self;
    list.AddWatcher([&](AcqDataEvent*, float*, float*) { order += 'A'; });
    self = list.AddWatcher([&](AcqDataEvent*, float*, float*) {
        order += 'B';
        self.disconnect();
    });
    list.AddWatcher([&](AcqDataEvent*, float*, float*) { order += 'C'; });
    list.Notify(nullptr, nullptr, nullptr);
    list.Notify(nullptr, nullptr, nullptr);
    // The first round is ABC: B leaving during its own call does not make the list skip C. The
    // second round is AC.
    EXPECT_EQ(order, "ABCAC");
    EXPECT_FALSE(self.connected());
}

TEST(DataWatcherList, WatcherMayNotifyFromInsideANotification) {
    DataWatcherList list;
    int depth = 0, calls = 0;
    list.AddWatcher([&](AcqDataEvent*, float*, float*) {
        ++calls;
        // Only the outermost call notifies again: depth is 0 for it and 1 for the nested one,
        // which stops the recursion at two calls. A list that held a plain lock while calling
        // watchers would hang here.
        if (depth++ == 0)
            list.Notify(nullptr, nullptr, nullptr);
    });
    list.Notify(nullptr, nullptr, nullptr);
    EXPECT_EQ(calls, 2);
}

TEST(DataWatcherList, ExpiredTrackedObjectIsNotConnected) {
    DataWatcherList list;
    int calls = 0;
    auto tracked = std::make_shared<int>(1);
    DataWatcherList::Watcher watcher([&](AcqDataEvent*, float*, float*) { ++calls; });
    // track_foreign accepts a std::shared_ptr, where track expects the boost one. The slot keeps
    // just a weak reference, so the reset below really ends the object.
    watcher.track_foreign(tracked);
    tracked.reset();
    boost::signals2::connection c = list.AddWatcher(watcher);
    EXPECT_FALSE(c.connected());
    list.Notify(nullptr, nullptr, nullptr);
    EXPECT_EQ(calls, 0);

    // A tracked object that dies later stops its watcher.
    auto alive = std::make_shared<int>(2);
    DataWatcherList::Watcher later([&](AcqDataEvent*, float*, float*) { ++calls; });
    later.track_foreign(alive);
    boost::signals2::connection c2 = list.AddWatcher(later);
    EXPECT_TRUE(c2.connected());
    list.Notify(nullptr, nullptr, nullptr);
    alive.reset();
    list.Notify(nullptr, nullptr, nullptr);
    // The one call comes from the second watcher while alive still held its object; the first
    // watcher adds none.
    EXPECT_EQ(calls, 1);
}

TEST(DataWatcherList, SharedInstanceAndDestructionDisconnect) {
    EXPECT_EQ(&DataWatcherList::Instance(), &DataWatcherList::Instance());
    // Kept outside the block so that it outlives the list; a connection refers to its slot weakly
    // and can be asked after the signal is gone.
    boost::signals2::connection c;
    {
        DataWatcherList list;
        c = list.AddWatcher([](AcqDataEvent*, float*, float*) {});
        EXPECT_TRUE(c.connected());
    }
    EXPECT_FALSE(c.connected());
}

TEST(DataWatcherList, ChangesDuringANotificationKeepConnectionOrder) {
    // A disconnects C, which comes later in the same notification, and connects D, first called
    // by the next notification; E is disconnected between notifications.
    DataWatcherList list;
    std::string order;
    boost::signals2::connection c, e;
    list.AddWatcher([&](AcqDataEvent*, float*, float*) {
        order += 'A';
        // True just for the first letter of the first round, so the disconnecting and connecting
        // happen once and not again in later rounds.
        if (order.size() == 1) {
            c.disconnect();
            list.AddWatcher([&](AcqDataEvent*, float*, float*) { order += 'D'; });
        }
    });
    list.AddWatcher([&](AcqDataEvent*, float*, float*) { order += 'B'; });
    c = list.AddWatcher([&](AcqDataEvent*, float*, float*) { order += 'C'; });
    e = list.AddWatcher([&](AcqDataEvent*, float*, float*) { order += 'E'; });
    list.Notify(nullptr, nullptr, nullptr);
    order += '|';
    list.Notify(nullptr, nullptr, nullptr);
    order += '|';
    e.disconnect();
    list.Notify(nullptr, nullptr, nullptr);
    // In round one C is cut off before its turn and D is too new to be called. D then runs after E
    // because it was connected later, and round three lacks E.
    EXPECT_EQ(order, "ABE|ABED|ABD");
    EXPECT_FALSE(c.connected());
    EXPECT_FALSE(e.connected());
}

TEST(DataWatcherList, NestedNotificationCallsAWatcherConnectedJustBefore) {
    DataWatcherList list;
    std::string order;
    bool first = true;
    list.AddWatcher([&](AcqDataEvent*, float*, float*) {
        order += 'A';
        if (first) {
            // Cleared before the nested Notify; otherwise the nested call of this watcher would
            // connect and notify again without end.
            first = false;
            list.AddWatcher([&](AcqDataEvent*, float*, float*) { order += 'X'; });
            list.Notify(nullptr, nullptr, nullptr);
        }
    });
    list.AddWatcher([&](AcqDataEvent*, float*, float*) { order += 'B'; });
    list.Notify(nullptr, nullptr, nullptr);
    order += '|';
    list.Notify(nullptr, nullptr, nullptr);
    // The outer round runs A, which starts a nested round A, B, X, and then goes on with B: AABXB.
    // X is missing from the outer round because that had begun before X was connected.
    EXPECT_EQ(order, "AABXB|ABX");
}

TEST(DataWatcherList, AThrowingWatcherLeavesTheListWorking) {
    DataWatcherList list;
    std::string order;
    bool thrown = false;
    list.AddWatcher([&](AcqDataEvent*, float*, float*) {
        order += 'A';
        if (!thrown) {
            thrown = true;
            list.AddWatcher([&](AcqDataEvent*, float*, float*) { order += 'Y'; });
            throw std::runtime_error("watcher failed");
        }
    });
    boost::signals2::connection b =
        list.AddWatcher([&](AcqDataEvent*, float*, float*) { order += 'B'; });
    EXPECT_THROW(list.Notify(nullptr, nullptr, nullptr), std::runtime_error);
    order += '|';
    list.Notify(nullptr, nullptr, nullptr);
    order += '|';
    b.disconnect();
    list.AddWatcher([&](AcqDataEvent*, float*, float*) { order += 'Z'; });
    list.Notify(nullptr, nullptr, nullptr);
    // The exception leaves Notify at once, so B is not called in round one. Y was connected before
    // the throw and stays, which gives ABY, and then AYZ without B and with Z at the end.
    EXPECT_EQ(order, "A|ABY|AYZ");
}

TEST(DataWatcherList, TrackedObjectsStayAliveWhileTheirWatcherRuns) {
    DataWatcherList list;
    auto owner = std::make_shared<int>(7);
    std::weak_ptr<int> weak = owner;
    int calls = 0;
    bool aliveInside = false;
    // owner is captured by reference; a captured copy would keep the object alive as long as the
    // watcher itself.
    DataWatcherList::Watcher watcher([&](AcqDataEvent*, float*, float*) {
        ++calls;
        owner.reset(); // the last owner lets go during the call
        // Notify locks the tracked objects for the length of the call, so the object outlives the
        // reset of its last owner and ends when the call is over.
        aliveInside = !weak.expired();
    });
    watcher.track_foreign(owner);
    boost::signals2::connection c = list.AddWatcher(watcher);
    list.Notify(nullptr, nullptr, nullptr);
    EXPECT_TRUE(aliveInside);
    EXPECT_TRUE(weak.expired());
    list.Notify(nullptr, nullptr, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(c.connected());
}
