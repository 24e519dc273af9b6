// Connecting at the back leaves the group key's optional empty on purpose; some optimisers
// cannot see that inside the signal library and warn.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <ionwright/services/DataWatcherList.h>

#include <algorithm>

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
    boost::signals2::connection c = m_Signal.connect(watcher, boost::signals2::at_back);
    m_Entries.push_back({c, watcher.slot_function()});
    return c;
}

void DataWatcherList::Notify(AcqDataEvent* event, float* first, float* second) {
    ++m_nNotifying;
    // Entries are only appended while a notification runs, so indexes and references stay
    // good; a connection broken meanwhile (also by a tracked object's death) is skipped.
    const size_t count = m_Entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = m_Entries[i];
        if (e.connection.connected())
            e.function(event, first, second);
        else
            m_bDisconnected = true;
    }
    if (--m_nNotifying == 0 && m_bDisconnected) {
        m_bDisconnected = false;
        m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(),
                                       [](const Entry& e) { return !e.connection.connected(); }),
                        m_Entries.end());
    }
}
