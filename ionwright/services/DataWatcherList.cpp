#include <ionwright/services/DataWatcherList.h>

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
    return m_Signal.connect(watcher, boost::signals2::at_back);
}

void DataWatcherList::Notify(AcqDataEvent* event, float* first, float* second) {
    m_Signal(event, first, second);
}
