#pragma once
// The update bases of the instrument property service. A monitor-based update registers with
// its monitor client's update table when it is made and withdraws when it is destroyed; the
// client then calls DoUpdate when the watched readback or status has a new value and
// UpdateSettingValue when the bound setting has changed, on the thread that pumps the client.
#include <ionwright/platform/Object.h>

#include <cstdint>
#include <map>
#include <vector>

class CWnd;
class CInstMonClient;
struct RIOPropertyTag;

class CUpdate : public CObject {
    DECLARE_DYNAMIC(CUpdate)
public:
    CUpdate(CWnd* parent, RIOPropertyTag* watched, RIOPropertyTag* setting);
    ~CUpdate() override;
    CUpdate(const CUpdate&) = delete;
    CUpdate& operator=(const CUpdate&) = delete;

    // The watched property has a new value.
    virtual void DoUpdate() {}
    // The bound setting has changed; the base does nothing and returns 1.
    virtual int UpdateSettingValue() { return 1; }

    CWnd* GetParent() const { return m_pParent; }
    RIOPropertyTag* GetWatchedHandle() const { return m_hWatched; }
    RIOPropertyTag* GetSettingHandle() const { return m_hSetting; }
    virtual CInstMonClient* GetMonitorClient() const { return nullptr; }

protected:
    CWnd* m_pParent;
    RIOPropertyTag* m_hWatched; // readback or status; null when none
    RIOPropertyTag* m_hSetting; // null for display-only updates
};

class CInstMonReadbackUpdate : public CUpdate {
    DECLARE_DYNAMIC(CInstMonReadbackUpdate)
public:
    CInstMonReadbackUpdate(CInstMonClient* client, CWnd* parent, RIOPropertyTag* readback,
                           RIOPropertyTag* setting);
    ~CInstMonReadbackUpdate() override;
    CInstMonClient* GetMonitorClient() const override { return m_pMonClient; }
    // The client is going away before this update.
    void DetachMonitorClient() { m_pMonClient = nullptr; }

protected:
    CInstMonClient* m_pMonClient;
};

class CInstMonStatusUpdate : public CUpdate {
    DECLARE_DYNAMIC(CInstMonStatusUpdate)
public:
    CInstMonStatusUpdate(CInstMonClient* client, CWnd* parent, RIOPropertyTag* status);
    ~CInstMonStatusUpdate() override;
    CInstMonClient* GetMonitorClient() const override { return m_pMonClient; }
    void DetachMonitorClient() { m_pMonClient = nullptr; }

protected:
    CInstMonClient* m_pMonClient;
};

// The updates a monitor client serves, in registration order.
class CUpdateTable {
public:
    BOOL AddEntry(CUpdate* update);
    // Withdraws the update; FALSE when it was not registered (withdrawing twice is harmless).
    BOOL RemoveEntry(CUpdate* update);
    BOOL Contains(const CUpdate* update) const;
    int GetCount() const { return int(entries_.size()); }
    const std::vector<CUpdate*>& Entries() const { return entries_; }

private:
    friend class CInstMonClient;
    std::vector<CUpdate*> entries_;
    // The transfer each watched or bound property had reached when last delivered, or when
    // the first update that uses it was registered.
    std::map<const RIOPropertyTag*, uint32_t> seen_;
};
