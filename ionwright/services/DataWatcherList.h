#pragma once
// The process-wide list of data watchers: producers of acquired data call Notify, watchers
// registered with AddWatcher are called back in connection order on the notifying thread.
// Connect, disconnect and notify from one thread, or serialise them.
#include <boost/signals2/dummy_mutex.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/signals2/signal_type.hpp>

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
    Signal m_Signal;
};
