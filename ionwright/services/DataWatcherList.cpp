// Connecting at the back leaves the group key's optional empty on purpose; some optimisers
// cannot see that inside the signal library and warn.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <ionwright/services/DataWatcherList.h>

#include <algorithm>

// Ends with the slot that holds it, which the signal releases when the connection is broken
// (or the signal is destroyed, which the list's destructor does first, so the flag outlives it).
struct DataWatcherList::Sentinel {
    explicit Sentinel(bool* changed) : changed(changed) {}
    ~Sentinel() { *changed = true; }
    Sentinel(const Sentinel&) = delete;
    Sentinel& operator=(const Sentinel&) = delete;
    bool* changed;
};

struct DataWatcherList::Tracking {
    Watcher watcher;
    boost::signals2::connection connection;
};

DataWatcherList& DataWatcherList::Instance() {
    static DataWatcherList list;
    return list;
}

DataWatcherList::DataWatcherList() = default;

DataWatcherList::~DataWatcherList() {
    m_Signal.disconnect_all_slots();
}

boost::signals2::connection DataWatcherList::AddWatcher(const Watcher& watcher) {
    if (watcher.expired())
        return boost::signals2::connection();
    auto sentinel = std::make_shared<Sentinel>(&m_bChanged);
    const Watcher::slot_function_type& function = watcher.slot_function();
    // The signal's slot calls the watcher too, so the signal stays a whole list of watchers.
    Watcher slot([sentinel, function](AcqDataEvent* event, float* first, float* second) {
        function(event, first, second);
    });
    slot.track(watcher);
    boost::signals2::connection c = m_Signal.connect(slot, boost::signals2::at_back);
    Entry e{function, sentinel, nullptr};
    if (!watcher.tracked_objects().empty())
        e.tracking.reset(new Tracking{watcher, c});
    if (m_nNotifying > 0 || !m_Added.empty()) // behind those waiting, in connection order
        m_Added.push_back(std::move(e));
    else
        m_Entries.push_back(std::move(e));
    return c;
}

// The slow path: a connection may have been broken, or the watcher tracks objects.
void DataWatcherList::CallChecked(Entry& e, AcqDataEvent* event, float* first, float* second) {
    if (e.alive.expired())
        return;
    if (!e.tracking) {
        e.function(event, first, second);
        return;
    }
    Watcher::locked_container_type held;
    try {
        held = e.tracking->watcher.lock();
    } catch (const boost::signals2::expired_slot&) {
        // As a signal does on finding a tracked object gone; the slot's release marks the change.
        e.tracking->connection.disconnect();
        return;
    }
    e.function(event, first, second);
}

// A notification from inside another, or after one that a watcher left by throwing: every
// entry is checked. m_Entries does not change while any notification runs, so its callables
// stay put; watchers connected meanwhile wait in m_Added, where a deque keeps them in place as
// more come. Those connected from here on are first called by the next notification.
void DataWatcherList::NotifyChecked(AcqDataEvent* event, float* first, float* second) {
    {
        Depth depth(m_nNotifying);
        const size_t added = m_Added.size();
        for (auto e = m_Entries.begin(), end = m_Entries.end(); e != end; ++e)
            CallChecked(*e, event, first, second);
        for (size_t i = 0; i < added; ++i)
            CallChecked(m_Added[i], event, first, second);
    }
    if (m_nNotifying == 0 && (m_bChanged || !m_Added.empty()))
        Settle();
}

// After the outermost notification: joins the watchers connected during it and removes those
// disconnected.
void DataWatcherList::Settle() {
    for (Entry& e : m_Added)
        m_Entries.push_back(std::move(e));
    m_Added.clear();
    if (m_bChanged) {
        m_bChanged = false;
        std::erase_if(m_Entries, [](const Entry& e) { return e.alive.expired(); });
    }
}
