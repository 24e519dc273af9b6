#pragma once
// The instrument monitor client: serves the updates registered in its table with the changes
// of the instrument's readbacks, statuses and settings. Changes are delivered only inside
// ProcessUpdates or WaitForUpdates, on the calling thread, which must be the thread that owns
// the windows the updates write to. Register, withdraw and pump from that one thread.
#include <ionwright/outside/property/Update.h>

#include <cstdint>

// Declared in full with the function vocabulary.
enum InstrumentIonMode : int32_t;

class CInstMonClient {
public:
    CInstMonClient();
    virtual ~CInstMonClient();
    CInstMonClient(const CInstMonClient&) = delete;
    CInstMonClient& operator=(const CInstMonClient&) = delete;

    CUpdateTable& GetUpdateTable() { return m_UpdateTable; }

    // Calls DoUpdate on every update whose watched property has had a transfer since the last
    // call, and UpdateSettingValue on every update whose setting changed. Returns the calls.
    virtual int ProcessUpdates();
    // Waits up to timeoutMs for any change of the instrument, then processes updates.
    int WaitForUpdates(int timeoutMs);
    // The ion mode of the latest readback delivered by this client (16 before any).
    InstrumentIonMode GetLastReadbackIonMode() const {
        return InstrumentIonMode(m_nLastReadbackIonMode);
    }
    // TRUE while the property directory holds an instrument.
    BOOL IsConnected() const;

protected:
    CUpdateTable m_UpdateTable;
    int m_nLastReadbackIonMode;

private:
    uint32_t counter_ = 0;
    bool counterValid_ = false;
};

// The ion mode of the latest readback delivered by any monitor client of the process: while a
// readback's DoUpdate runs, the mode that readback belongs to (16 for none).
InstrumentIonMode GetLastReadbackIonMode();
