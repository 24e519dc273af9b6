// The probe ramp client against the simulated probe ramp server on loopback: the host's window
// lives on the test's thread, which pumps its messages while the probe thread works.
#include "common/EventTestSupport.h"
#include "common/RegistrySandbox.h"

#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/outside/events/ProbeRampServer.h>
#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/windows/core/Pump.h>
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/services/ProbeRampThread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

using Clock = std::chrono::steady_clock;
using ionwright::ProbeRampServer;
using ionwright::ProbeRampStatus;

namespace {

// What the host's window saw of "UPDATE_PROBE_TGT_STATUS".
struct HostWindow {
    static inline std::atomic<int> updates{0};
    static inline std::atomic<bool> onHostThread{true};
    static inline DWORD hostThread = 0;
    static inline ProbeRampStatus lastSeen{};

    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        static const UINT update = ::RegisterWindowMessage("UPDATE_PROBE_TGT_STATUS");
        if (message == update) {
            onHostThread = onHostThread && ::GetCurrentThreadId() == hostThread;
            // The status is in area 51 before the window hears of it.
            CAcquisitionInterfaceShare::GetDataArea(eAcqProbeStatus, &lastSeen, sizeof lastSeen);
            ++updates;
            return 0;
        }
        return ::DefWindowProc(hwnd, message, wParam, lParam);
    }

    HostWindow() {
        updates = 0;
        onHostThread = true;
        hostThread = ::GetCurrentThreadId();
        lastSeen = {};
        static const bool registered = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = &HostWindow::proc;
            wc.lpszClassName = "IwProbeHost";
            return ::RegisterClass(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        hwnd = ::CreateWindowEx(0, "IwProbeHost", "host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
    }
    ~HostWindow() { ::DestroyWindow(hwnd); }
    HWND hwnd = nullptr;
};

// Reads the protected stop flag.
struct ProbeFlags : CProbeRampThread {
    static bool done() { return m_bDone; }
};

class ProbeRampTest : public iwtest::RegistrySandbox {
protected:
    void SetUp() override {
        RegistrySandbox::SetUp();
        testing::internal::CaptureStdout(); // initialiseRegistry says which defaults it took
        initialiseRegistry("Maldi-TOF");
        testing::internal::GetCapturedStdout();
        std::memset(record, 0, sizeof record);
    }
    void TearDown() override {
        delete thread;
        thread = nullptr;
        server.stop();
        RegistrySandbox::TearDown();
    }

    void startServer(bool silent = false) {
        ProbeRampServer::Options o;
        o.period = std::chrono::milliseconds(20);
        o.silent = silent;
        std::string error;
        ASSERT_TRUE(server.start(o, &error)) << error;
        registerServer("127.0.0.1", server.port());
    }
    static void registerServer(const std::string& host, unsigned port) {
        ASSERT_EQ(writeMachineSetting("TARGET_NAME_1", host.c_str()), 0);
        ASSERT_EQ(writeMachineSetting("PRM_MGR_T_PORT", std::to_string(port).c_str()), 0);
    }
    // The host starts the thread by class and posts 1001 with its record.
    void startThread(HWND notify) {
        record[8] = uint32_t(uintptr_t(notify));
        thread = dynamic_cast<CProbeRampThread*>(ionwright::beginUIThread("CProbeRampThread"));
        ASSERT_NE(thread, nullptr);
        EXPECT_STREQ(thread->SetRegistryLocation("Maldi-TOF"), "Maldi-TOF");
        ASSERT_TRUE(thread->PostThreadMessage(ionwright::kProbeRampStartMessage, 0,
                                              reinterpret_cast<LPARAM>(record)));
    }
    static ProbeRampStatus area51() {
        ProbeRampStatus s{};
        CAcquisitionInterfaceShare::GetDataArea(eAcqProbeStatus, &s, sizeof s);
        return s;
    }

    ProbeRampServer server;
    CProbeRampThread* thread = nullptr;
    uint32_t record[16];
    ionwright::MessageBoxRecorder boxes;
};

} // namespace

TEST_F(ProbeRampTest, StatusesReachAreaFiftyOneAndTheHostsWindow) {
    startServer();
    HostWindow host;
    startThread(host.hwnd);
    ASSERT_TRUE(ionwright::pumpMessagesUntil([] { return HostWindow::updates >= 5; }, 10000));
    EXPECT_TRUE(HostWindow::onHostThread);
    EXPECT_EQ(server.registrations(), 1u);
    EXPECT_EQ(server.registeredCount(), 1u);
    EXPECT_TRUE(thread->IsConnected());
    EXPECT_EQ(thread->GetClientRecord(), record);
    // What the window saw in area 51 is a status of the simulated probe.
    const ProbeRampStatus seen = HostWindow::lastSeen;
    EXPECT_GE(seen.nSequence, 5);
    EXPECT_EQ(seen.nFlags & ionwright::kProbeInserted, ionwright::kProbeInserted);
    EXPECT_GE(seen.dReadback, 20.0);
    EXPECT_LE(seen.dSetPoint, ionwright::ProbeSimulator::kTarget);
    EXPECT_EQ(seen.nCycle, 1);

    // 1002 unregisters and ends the loop; the thread itself runs on, still connected.
    ASSERT_TRUE(thread->PostThreadMessage(ionwright::kProbeRampStopMessage, 0, 0));
    // Pumping: the probe thread may be sending to the window when the stop arrives.
    ASSERT_TRUE(ionwright::pumpMessagesUntil([&] { return server.unregistrations() == 1; }));
    EXPECT_EQ(server.registeredCount(), 0u);
    EXPECT_TRUE(ProbeFlags::done());
    EXPECT_TRUE(thread->IsRunning());
    EXPECT_EQ(thread->MessageSend(ionwright::kProbeRampCommandMessage, 5), 0);
    ionwright::pumpMessages();
    const int updates = HostWindow::updates;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ionwright::pumpMessages();
    EXPECT_EQ(HostWindow::updates, updates) << "no statuses after the unregister";
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ProbeRampTest, ZeroParameterAttemptsNoConnection) {
    startServer();
    thread =
        dynamic_cast<CProbeRampThread*>(ionwright::beginUIThread(RUNTIME_CLASS(CProbeRampThread)));
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(thread->MessagePost(ionwright::kProbeRampStartMessage, 0));
    // Messages run in order: once this one is answered, the start has been handled.
    EXPECT_EQ(thread->MessageSend(ionwright::kProbeRampCommandMessage, 0), 0);
    EXPECT_EQ(thread->GetClientRecord(), nullptr);
    EXPECT_FALSE(thread->IsConnected());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(server.server().clientCount(), 0u);
    EXPECT_EQ(server.registrations(), 0u);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ProbeRampTest, NoHostForTheServerShowsNothing) {
    startServer();
    ASSERT_EQ(writeMachineSetting("TARGET_NAME_1", ""), 0);
    testing::internal::CaptureStdout();
    startThread(nullptr);
    EXPECT_EQ(thread->MessageSend(ionwright::kProbeRampCommandMessage, 0), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Could not find host name (Server Name = PRM_MGR_T )"), std::string::npos)
        << out;
    EXPECT_FALSE(thread->IsConnected());
    EXPECT_EQ(server.server().clientCount(), 0u);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ProbeRampTest, RefusedConnectionShowsItsMessage) {
    unsigned short closedPort = 0;
    {
        iwtest::RawPeerServer gone;
        closedPort = gone.port();
    }
    registerServer("127.0.0.1", closedPort);
    startThread(nullptr);
    EXPECT_EQ(thread->MessageSend(ionwright::kProbeRampCommandMessage, 0), 0);
    auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Could not connect to probe ramp server");
    EXPECT_EQ(shown[0].style & 0xF, UINT(MB_OK));
    EXPECT_FALSE(thread->IsConnected());
}

TEST_F(ProbeRampTest, ServerClosingEndsTheLoopAndALaterStartConnectsAgain) {
    startServer();
    HostWindow host;
    startThread(host.hwnd);
    ASSERT_TRUE(ionwright::pumpMessagesUntil([] { return HostWindow::updates >= 1; }, 10000));
    // The server goes: the shutdown callback drops the context and sets the stop flag.
    server.stop();
    ASSERT_TRUE(ionwright::pumpMessagesUntil([&] { return !thread->IsConnected(); }));
    EXPECT_TRUE(ProbeFlags::done());
    // The loop has ended: a new start on the same thread follows a new server.
    startServer();
    const int before = HostWindow::updates;
    ASSERT_TRUE(thread->PostThreadMessage(ionwright::kProbeRampStartMessage, 0,
                                          reinterpret_cast<LPARAM>(record)));
    ASSERT_TRUE(
        ionwright::pumpMessagesUntil([&] { return HostWindow::updates >= before + 2; }, 10000));
    EXPECT_EQ(server.registrations(), 2u);
    EXPECT_FALSE(ProbeFlags::done());
}

TEST_F(ProbeRampTest, AStatusWithoutAWindowUpdatesOnlyTheShare) {
    startServer();
    HostWindow host; // exists, but the record does not name it
    ProbeRampStatus cleared{};
    CAcquisitionInterfaceShare::SetDataArea(eAcqProbeStatus, &cleared, sizeof cleared);
    startThread(nullptr);
    ASSERT_TRUE(iwtest::waitUntil([] { return area51().nSequence >= 3; }));
    ionwright::pumpMessages();
    EXPECT_EQ(HostWindow::updates, 0);
}

TEST_F(ProbeRampTest, AStatusWithoutAClientRecordUpdatesNothing) {
    ProbeRampStatus marker{};
    marker.nSequence = 4242;
    CAcquisitionInterfaceShare::SetDataArea(eAcqProbeStatus, &marker, sizeof marker);
    CProbeRampThread idle; // never started: holds no client record
    ProbeRampStatus status{};
    status.nSequence = 7;
    CProbeRampThread::StatusInfo(nullptr, &status, &idle);
    CProbeRampThread::StatusInfo(nullptr, &status, nullptr);
    EXPECT_EQ(area51().nSequence, 4242);
}

TEST_F(ProbeRampTest, DestroyingAConnectedThreadUnregistersFirst) {
    startServer();
    startThread(nullptr);
    ASSERT_TRUE(iwtest::waitUntil([&] { return server.registeredCount() == 1; }));
    delete thread;
    thread = nullptr;
    ASSERT_TRUE(iwtest::waitUntil([&] { return server.unregistrations() == 1; }));
    EXPECT_EQ(server.registeredCount(), 0u);
    EXPECT_TRUE(iwtest::waitUntil([&] { return server.server().clientCount() == 0; }));
}

TEST_F(ProbeRampTest, StopEndsTheWaitPromptlyWhenTheServerIsSilent) {
    startServer(/*silent=*/true);
    startThread(nullptr);
    ASSERT_TRUE(iwtest::waitUntil([&] { return server.registrations() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // well inside the wait now
    const auto start = Clock::now();
    ASSERT_TRUE(thread->PostThreadMessage(ionwright::kProbeRampStopMessage, 0, 0));
    // The loop has ended when a new start is taken (one inside the loop would be refused).
    ASSERT_TRUE(thread->PostThreadMessage(ionwright::kProbeRampStartMessage, 0,
                                          reinterpret_cast<LPARAM>(record)));
    ASSERT_TRUE(
        iwtest::waitUntil([&] { return server.registrations() == 2; }, std::chrono::seconds(5)));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(server.unregistrations(), 1u);
    // And the host shutting the thread down while it waits again is prompt too.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto stopStart = Clock::now();
    EXPECT_TRUE(thread->StopThread());
    EXPECT_LT(Clock::now() - stopStart, std::chrono::seconds(1));
}

// Every object shares the stop flag: a stop ends every loop, but one object closing its own
// connection (a second start) leaves the others following.
TEST_F(ProbeRampTest, OneStopEndsEveryLoopButARestartEndsNone) {
    startServer(/*silent=*/true);
    startThread(nullptr);
    CProbeRampThread* first = thread;
    auto* second =
        dynamic_cast<CProbeRampThread*>(ionwright::beginUIThread(RUNTIME_CLASS(CProbeRampThread)));
    ASSERT_NE(second, nullptr);
    second->SetRegistryLocation("Maldi-TOF");
    auto start = [&](CProbeRampThread* t) {
        ASSERT_TRUE(t->PostThreadMessage(ionwright::kProbeRampStartMessage, 0,
                                         reinterpret_cast<LPARAM>(record)));
        // Answered inside the wait once the start follows the server (or after a refused one).
        t->MessageSend(ionwright::kProbeRampCommandMessage, 0);
    };
    start(second);
    ASSERT_TRUE(iwtest::waitUntil([&] { return server.registrations() == 2; }));

    // Stopping the first ends the second's loop too: a new start on it is taken.
    ASSERT_TRUE(first->PostThreadMessage(ionwright::kProbeRampStopMessage, 0, 0));
    ASSERT_TRUE(iwtest::waitUntil([&] { return server.unregistrations() == 1; }));
    start(second);
    ASSERT_TRUE(iwtest::waitUntil([&] { return server.registrations() == 3; }));

    // The first starts again, closing its old connection: the second keeps following, so a
    // start on it is refused.
    start(first);
    ASSERT_TRUE(iwtest::waitUntil([&] { return server.registrations() == 4; }));
    start(second);
    EXPECT_EQ(server.registrations(), 4u);
    EXPECT_TRUE(second->IsConnected());
    EXPECT_FALSE(ProbeFlags::done());
    delete second;
}
