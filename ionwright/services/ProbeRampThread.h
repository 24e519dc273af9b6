#pragma once
// The probe ramp client: a user-interface thread that follows the sample probe's status from the
// probe ramp server ("PRM_MGR_T"). Message 1001, with the host's client record as its long
// parameter, connects, registers and waits for status replies; each lands in area 51 of the
// acquisition interface share and is announced to the record's window by the registered
// message "UPDATE_PROBE_TGT_STATUS", sent synchronously. Message 1002 stops following.
//
// The client record is the host's: the ninth 32-bit word (byte 32) holds the window to notify,
// as a 32-bit handle value (window handles fit 32 bits), or 0 for none.
#include <ionwright/outside/events/UIThread.h>
#include <ionwright/platform/CString.h>

#include <atomic>

namespace ionwright {
constexpr unsigned int kProbeRampStartMessage = 1001;
constexpr unsigned int kProbeRampStopMessage = 1002;
constexpr unsigned int kProbeRampCommandMessage = 1003;
} // namespace ionwright

class CProbeRampThread : public CUIThread {
    DECLARE_DYNCREATE(CProbeRampThread)
public:
    CProbeRampThread();
    // Stops the thread, then unregisters and closes the connection if one is open.
    ~CProbeRampThread() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Stores the product whose application-data settings the server lookup reads; returns it.
    CString SetRegistryLocation(CString location);

    static long StartHandler(CUIThread* thread, unsigned int message, long parameter);
    static long StopHandler(CUIThread* thread, unsigned int message, long parameter);
    static long CmdHandler(CUIThread* thread, unsigned int message, long parameter);
    // The event service's shutdown callback; the second argument is the thread object.
    static void ShutdownFunction(void* context, void* thread);
    // The status reply handler; the third argument is the thread object.
    static void StatusInfo(void* context, void* data, void* thread);

    void* GetClientRecord() const { return m_pClientRecord; }
    BOOL IsConnected() const { return m_pEventContext.load() ? TRUE : FALSE; }

protected:
    // The waiting loop's stop flag, shared by every object of the class.
    static std::atomic<bool> m_bDone;

    void* m_pClientRecord = nullptr;
    CString m_strRegistryLocation;
    std::atomic<void*> m_pEventContext{nullptr};

private:
    static void cancelEveryWait();
    bool following_ = false;  // inside StartHandler's waiting loop
    unsigned loopStops_ = 0;  // the count of stops when the current loop began
    bool closingOwn_ = false; // the object closes its connection itself, not the server
};
