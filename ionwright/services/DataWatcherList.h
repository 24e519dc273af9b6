#pragma once
// The process-wide list of data watchers: producers of acquired data call Notify, watchers
// registered with AddWatcher are called back in connection order on the notifying thread.
// Connect, disconnect and notify from one thread, or serialise them.
#include <boost/signals2/dummy_mutex.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/signals2/signal_type.hpp>

#include <deque>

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
    void Notify(AcqDataEvent* event, float* first, float* second);

private:
    // The signal owns the connections, so disconnecting and the death of a tracked object work
    // as they do for any signal. Notify walks its own copy of the callables in connection order,
    // which costs a fraction of a signal call; a watcher connected during a notification is
    // first called by the next one.
    struct Entry {
        boost::signals2::connection connection;
        Watcher::slot_function_type function;
    };
    Signal m_Signal;
    std::deque<Entry> m_Entries;
    int m_nNotifying = 0;
    bool m_bDisconnected = false;
};
