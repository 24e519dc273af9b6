#pragma once
// The process-wide list of data watchers: producers of acquired data call Notify, watchers
// registered with AddWatcher are called back in connection order on the notifying thread.
// Connect, disconnect and notify from one thread, or serialise them.
#include <boost/signals2/dummy_mutex.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/signals2/signal_type.hpp>

#include <deque>
#include <memory>
#include <vector>

struct AcqDataEvent; // declared by the host; only pointers pass through the list

class DataWatcherList {
public:
    // No lock of its own: the list is used from one thread.
    typedef boost::signals2::signal_type<
        void(AcqDataEvent*, float*, float*),
        boost::signals2::keywords::mutex_type<boost::signals2::dummy_mutex>>::type Signal;
    // boost::signals2::slot<void(AcqDataEvent*, float*, float*)>
    typedef Signal::slot_type Watcher;

    // The shared list, made on first use and destroyed at process exit.
    static DataWatcherList& Instance();

    DataWatcherList();
    virtual ~DataWatcherList();
    DataWatcherList(const DataWatcherList&) = delete;
    DataWatcherList& operator=(const DataWatcherList&) = delete;

    // Connects the watcher at the end of the list. A watcher whose tracked object is gone is
    // not connected, and the connection returned is empty.
    boost::signals2::connection AddWatcher(const Watcher& watcher);
    // Calls every connected watcher once, in connection order, with the pointers unchanged.
    // Inline, as a loop over callables is: for a watcher or two a call into the library would
    // cost more than the watchers themselves.
    void Notify(AcqDataEvent* event, float* first, float* second) {
        if (m_nNotifying > 0 || !m_Added.empty()) {
            NotifyChecked(event, first, second);
            return;
        }
        {
            Depth depth(m_nNotifying);
            // m_Entries does not change while a notification runs, so its callables stay put.
            for (Entry& e : m_Entries) {
                if (e.tracking || m_bChanged)
                    CallChecked(e, event, first, second);
                else
                    e.function(event, first, second);
            }
        }
        if (m_bChanged || !m_Added.empty())
            Settle();
    }

private:
    // The signal owns the connections, so disconnecting and the death of a tracked object work
    // as they do for any signal. Notify walks its own copy of the callables in connection order,
    // which costs a fraction of asking each connection whether it still holds. Each slot in the
    // signal carries a sentinel: the signal lets go of a slot as soon as its connection is broken,
    // and the sentinel's end raises m_bChanged, so the entries are looked at only after that;
    // watchers that track objects have them locked for each call, as a signal would.
    struct Sentinel;
    struct Tracking; // the watcher as given and its connection, for a watcher that tracks objects
    struct Entry {
        Watcher::slot_function_type function;
        std::weak_ptr<Sentinel> alive;
        std::unique_ptr<Tracking> tracking;
    };
    // Counts notifications in progress, also when a watcher throws.
    struct Depth {
        explicit Depth(int& n) : n(n) { ++n; }
        ~Depth() { --n; }
        int& n;
    };
    void CallChecked(Entry& e, AcqDataEvent* event, float* first, float* second);
    void NotifyChecked(AcqDataEvent* event, float* first, float* second);
    void Settle();

    Signal m_Signal;
    std::vector<Entry> m_Entries;
    // Connected during a notification (whose own callables must stay where they are): first
    // called by the next notification, joined to m_Entries when the outermost one ends.
    std::deque<Entry> m_Added;
    int m_nNotifying = 0;
    bool m_bChanged = false; // a slot was let go of since m_Entries was last cleaned up
};
