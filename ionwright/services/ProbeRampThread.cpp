#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/outside/Trace.h>
#include <ionwright/outside/events/EventService.h>
#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/services/ProbeRampThread.h>
#include <ionwright/services/Services.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <set>

namespace {

constexpr const char* kServerName = "PRM_MGR_T";
constexpr int kRegisterRequest = 15;
constexpr int kUnregisterRequest = 16;
constexpr int kStatusReply = 4;
constexpr const char* kRegisterEvent = "EV_PRM_REGISTER_CLIENT";
constexpr const char* kUnregisterEvent = "EV_PRM_UNREGISTER_CLIENT";
constexpr size_t kWindowWordOffset = 8 * sizeof(uint32_t);

const UINT g_updateMessage = ::RegisterWindowMessage("UPDATE_PROBE_TGT_STATUS");

std::once_flag g_shareOnce;
std::unique_ptr<CAcquisitionInterfaceShare> g_share;

// Every object, so that a stop or a shutdown, which ends the waiting loop of every object, also
// ends their waits at once rather than at their next status.
std::mutex& liveMutex() {
    static std::mutex m;
    return m;
}
std::set<CProbeRampThread*>& live() {
    static std::set<CProbeRampThread*> s;
    return s;
}

// Counts stops and shutdowns. A loop ends once the count moves past the one it began with, so a
// start elsewhere clearing m_bDone before this loop has looked at it cannot hide the stop.
std::atomic<unsigned> g_stops{0};

void signalStop() {
    ++g_stops;
}

} // namespace

IMPLEMENT_DYNCREATE(CProbeRampThread, CUIThread)

std::atomic<bool> CProbeRampThread::m_bDone{false};

CProbeRampThread::CProbeRampThread() {
    MessageHandlerAdd(ionwright::kProbeRampStartMessage, &CProbeRampThread::StartHandler);
    MessageHandlerAdd(ionwright::kProbeRampStopMessage, &CProbeRampThread::StopHandler);
    MessageHandlerAdd(ionwright::kProbeRampCommandMessage, &CProbeRampThread::CmdHandler);
    std::lock_guard lock(liveMutex());
    live().insert(this);
}

CProbeRampThread::~CProbeRampThread() {
    // The handlers use this object: the thread ends before it goes.
    if (GetCurrent() != this)
        StopThread();
    {
        std::lock_guard lock(liveMutex());
        live().erase(this);
    }
    closingOwn_ = true;
    if (void* context = m_pEventContext.exchange(nullptr)) {
        _EventSendRequestToContext_(context, kUnregisterRequest, kUnregisterEvent, nullptr, 0);
        clientDisconnectFromEvntCntxt(context);
    }
}

BOOL CProbeRampThread::InitInstance() {
    CUIThread::InitInstance();
    return TRUE;
}

int CProbeRampThread::ExitInstance() {
    return CUIThread::ExitInstance();
}

CString CProbeRampThread::SetRegistryLocation(CString location) {
    m_strRegistryLocation = location;
    return m_strRegistryLocation;
}

void CProbeRampThread::cancelEveryWait() {
    std::lock_guard lock(liveMutex());
    for (CProbeRampThread* t : live())
        if (void* context = t->m_pEventContext.load())
            ionwright::clientCancelWait(context);
}

long CProbeRampThread::StartHandler(CUIThread* thread, unsigned int, long parameter) {
    auto* self = dynamic_cast<CProbeRampThread*>(thread);
    if (!self || parameter == 0)
        return 0;
    // A start that arrives while this thread already follows the server (its messages run
    // inside the wait) would stack a second loop on the first.
    if (self->following_) {
        // A stop has already ended the loop this start runs inside, which returns as soon as
        // this handler does: the start is taken after it rather than lost.
        if (g_stops.load() != self->loopStops_ && !thread->IsStopRequested()) {
            thread->PostThreadMessage(ionwright::kProbeRampStartMessage, 0, LPARAM(parameter));
            return 0;
        }
        if (GetGlobalTraceLogLevel() >= 2)
            TraceLine("CProbeRampThread: start ignored, already following the server");
        return 0;
    }
    self->m_pClientRecord = reinterpret_cast<void*>(parameter);
    initialiseRegistry(self->m_strRegistryLocation);
    winsockRegister();
    uint16_t port = getServerPort(kServerName);
    const char* host = getServerHostName(kServerName);
    if (!host)
        return 0;
    const bool onOwnThread = GetCurrent() == thread;
    if (onOwnThread ? thread->quitPending() : thread->IsStopRequested())
        return 0;
    // A connection kept from an earlier start is closed rather than left open.
    if (void* previous = self->m_pEventContext.exchange(nullptr)) {
        self->closingOwn_ = true;
        clientDisconnectFromEvntCntxt(previous);
        self->closingOwn_ = false;
    }
    void* context = clientConnectToEvntCntxt(port, host, &CProbeRampThread::ShutdownFunction, self);
    self->m_pEventContext = context;
    if (!context) {
        if (!thread->IsStopRequested())
            AfxMessageBox("Could not connect to probe ramp server", MB_OK);
        return 0;
    }
    // Any stop from the moment the server may count this client ends the loop.
    self->loopStops_ = g_stops.load();
    _EventSendRequestToContext_(context, kRegisterRequest, kRegisterEvent, nullptr, 0);
    eventClientHandleReply(context, kStatusReply, &CProbeRampThread::StatusInfo, self);
    m_bDone = false;
    self->following_ = true;
    // A stop request to the thread ends the loop too, so the host can always stop and shut
    // down, even when the server says nothing.
    while (void* c = self->m_pEventContext.load()) {
        clientWaitForReplyFromEvntCntxt(c);
        if (m_bDone || g_stops.load() != self->loopStops_ || thread->IsStopRequested())
            break;
    }
    self->following_ = false;
    return 0;
}

long CProbeRampThread::StopHandler(CUIThread* thread, unsigned int, long) {
    m_bDone = true;
    signalStop();
    auto* self = dynamic_cast<CProbeRampThread*>(thread);
    if (self)
        if (void* context = self->m_pEventContext.load())
            _EventSendRequestToContext_(context, kUnregisterRequest, kUnregisterEvent, nullptr, 0);
    cancelEveryWait();
    return 0;
}

long CProbeRampThread::CmdHandler(CUIThread*, unsigned int, long) {
    return 0;
}

void CProbeRampThread::ShutdownFunction(void*, void* thread) {
    auto* self = static_cast<CProbeRampThread*>(thread);
    // The object closing its own connection is no reason to stop the others.
    if (self && self->closingOwn_)
        return;
    if (self)
        if (void* context = self->m_pEventContext.load())
            self->m_pEventContext = clientDisconnectFromEvntCntxt(context);
    m_bDone = true;
    signalStop();
    cancelEveryWait();
}

void CProbeRampThread::StatusInfo(void* context, void* data, void* thread) {
    std::call_once(g_shareOnce, [] { g_share = std::make_unique<CAcquisitionInterfaceShare>(); });
    auto* self = static_cast<CProbeRampThread*>(thread);
    if (!self || !self->m_pClientRecord || !data)
        return;
    // A reply shorter than a status would have us read past it.
    const int size = ionwright::clientReplySize(context);
    if (size >= 0 && size < int(kAcqProbeStatusSize)) {
        if (GetGlobalTraceLogLevel() >= 2)
            TraceLine("CProbeRampThread: a status reply of %d bytes ignored", size);
        return;
    }
    CAcquisitionInterfaceShare::SetDataArea(eAcqProbeStatus, data, int(kAcqProbeStatusSize));
    uint32_t window = 0;
    std::memcpy(&window, static_cast<const char*>(self->m_pClientRecord) + kWindowWordOffset,
                sizeof window);
    if (HWND hwnd = reinterpret_cast<HWND>(uintptr_t(window)))
        ::SendMessage(hwnd, g_updateMessage, 0, 0);
}
