/*
 * Polls the shared PropertyDirectory and passes changes to the updates registered in the client's
 * table. A pass compares the directory's change counter first, then the sequence number of each
 * watched or setting property with the one last seen, and calls only the updates concerned. The
 * ion mode of the latest readback is kept per client and, in an atomic, for the whole process.
 */
#include <ionwright/outside/property/InstMonClient.h>
#include <ionwright/outside/property/PropertyDirectory.h>

#include <atomic>
#include <set>

using namespace ionwright;

namespace {
std::atomic<int> g_lastReadbackIonMode{kNoIonMode};
} // namespace

InstrumentIonMode GetLastReadbackIonMode() {
    return InstrumentIonMode(g_lastReadbackIonMode.load());
}

CInstMonClient::CInstMonClient() : m_nLastReadbackIonMode(kNoIonMode) {}

CInstMonClient::~CInstMonClient() {
    // Updates that outlive their client must not withdraw from a table that is gone.
    for (CUpdate* u : m_UpdateTable.Entries()) {
        if (auto* r = dynamic_cast<CInstMonReadbackUpdate*>(u))
            r->DetachMonitorClient();
        else if (auto* s = dynamic_cast<CInstMonStatusUpdate*>(u))
            s->DetachMonitorClient();
    }
}

BOOL CInstMonClient::IsConnected() const {
    return PropertyDirectory::instance().loaded() ? TRUE : FALSE;
}

int CInstMonClient::ProcessUpdates() {
    auto& dir = PropertyDirectory::instance();
    uint32_t counter = dir.changeCounter();
    if (counterValid_ && counter == counter_)
        return 0;
    // Stored before the sequences are read, so a change arriving during the pass leaves the
    // counters different and the next call looks again.
    counter_ = counter;
    counterValid_ = true;
    auto& seen = m_UpdateTable.seen_;
    std::set<const RIOPropertyTag*> changed;
    auto look = [&](const RIOPropertyTag* h) {
        if (!h)
            return;
        uint32_t seq = dir.sequenceOf(h);
        // A handle met for the first time only gets its starting number and does not count as
        // changed. A move from 7 to 9 between passes gives one delivery, not two.
        auto [it, added] = seen.emplace(h, seq);
        if (!added && it->second != seq) {
            it->second = seq;
            changed.insert(h);
        }
    };
    for (CUpdate* u : m_UpdateTable.Entries()) {
        look(u->GetWatchedHandle());
        look(u->GetSettingHandle());
    }
    if (changed.empty())
        return 0;
    // An update may withdraw itself or others while it runs: work on a copy of the table and
    // skip entries that have left it.
    std::vector<CUpdate*> entries = m_UpdateTable.Entries();
    int calls = 0;
    for (CUpdate* u : entries) {
        if (!m_UpdateTable.Contains(u))
            continue;
        RIOPropertyTag* w = u->GetWatchedHandle();
        RIOPropertyTag* s = u->GetSettingHandle();
        // Worked out before DoUpdate, after which `u` may have withdrawn. A setting that is also
        // the watched property is served by DoUpdate alone.
        bool settingChanged = s && s != w && changed.count(s);
        if (w && changed.count(w)) {
            if (rioPropertyIsReadback(w)) {
                m_nLastReadbackIonMode = dir.ionModeOf(w);
                g_lastReadbackIonMode.store(m_nLastReadbackIonMode);
            }
            u->DoUpdate();
            ++calls;
        }
        // DoUpdate may have removed `u`, so the table is asked again before the pointer is used.
        if (settingChanged && m_UpdateTable.Contains(u)) {
            u->UpdateSettingValue();
            ++calls;
        }
    }
    return calls;
}

// Skips the wait when the counter has already moved since the last pass, so pending changes are
// delivered at once.
int CInstMonClient::WaitForUpdates(int timeoutMs) {
    auto& dir = PropertyDirectory::instance();
    uint32_t counter = dir.changeCounter();
    if (!counterValid_ || counter == counter_)
        dir.waitForChange(counter, timeoutMs);
    return ProcessUpdates();
}
