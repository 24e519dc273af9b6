/*
 * Follows the probe ramp server through the library's own client thread and prints each status it
 * delivers. probeWatch creates a small window, hands its handle to a CProbeRampThread in a start
 * message, and then pumps messages. For each status the thread sends the window an update message,
 * and watchProc fetches the data itself from the shared acquisition area and counts it. The loop
 * ends on a signal, a time limit or a lost connection. The thread must be deleted before the
 * window is destroyed, because it sends messages to that window.
 */
#include "Command.h"

#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/outside/events/ProbeRampServer.h>
#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>
#include <ionwright/platform/windows/core/Pump.h>
#include <ionwright/platform/windows/core/WindowApi.h>
#include <ionwright/services/ProbeRampThread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace ionwright::cli;

namespace {

// The only thing the signal handler touches; the loop in probeWatch sees it and does the printing
// and closing outside the handler.
std::atomic<bool> g_stop{false};
void onSignal(int) {
    g_stop = true;
}

// Raised by watchProc; a total of zero at the end turns an otherwise good run into a failure.
std::atomic<int> g_statuses{0};

const char* stateName(int32_t state) {
    switch (state) {
    case ionwright::kProbeIdle:
        return "idle";
    case ionwright::kProbeRamping:
        return "ramping";
    case ionwright::kProbeHolding:
        return "holding";
    case ionwright::kProbeCooling:
        return "cooling";
    default:
        return "?";
    }
}

// The watch's own window: told of each status by the probe ramp thread, it reads area 51.
LRESULT watchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The number behind a registered message is given out at run time, so it cannot be a case
    // label. The same string yields the same number to each program, which is how sender and
    // window agree.
    static const UINT update = ::RegisterWindowMessage("UPDATE_PROBE_TGT_STATUS");
    if (message != update)
        return ::DefWindowProc(hwnd, message, wParam, lParam);
    ionwright::ProbeRampStatus s{};
    // The message is only a notice; the status comes from shared memory. A result of any other
    // size than the structure's means that there is no complete status to print.
    if (CAcquisitionInterfaceShare::GetDataArea(eAcqProbeStatus, &s, sizeof s) != sizeof s) {
        std::printf("status: area 51 holds no status\n");
    } else {
        std::printf("status %6d  %-8s set %6.1f C  read %6.1f C  %5.1f s in state  cycle %d%s%s\n",
                    s.nSequence, stateName(s.nState), s.dSetPoint, s.dReadback, s.dTimeInState,
                    s.nCycle, s.nFlags & ionwright::kProbeInserted ? "  inserted" : "",
                    s.nFlags & ionwright::kProbeHeaterOn ? "  heater on" : "");
    }
    std::fflush(stdout);
    ++g_statuses;
    return 0;
}

int probeWatch(const Parsed& p) {
    const std::string secondsText = p.value("--seconds");
    const std::string product = p.value("--product", "Maldi-TOF");
    const bool haveSeconds = p.has("--seconds");
    // Negative means no time limit; both the loop and the greeting below test for it.
    double seconds = -1;
    if (haveSeconds) {
        char* end = nullptr;
        errno = 0;
        seconds = std::strtod(secondsText.c_str(), &end);
        // Fractions such as 0.5 are allowed. !(seconds >= 0) also catches NaN, and the upper limit
        // refuses infinity and keeps the conversion to milliseconds in range.
        if (secondsText.empty() || *end || errno || !(seconds >= 0) || seconds > 1e8)
            return fail("--seconds takes a number of seconds", 2);
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    WNDCLASS wc{};
    wc.lpfnWndProc = &watchProc;
    wc.lpszClassName = "IonwrightProbeWatch";
    if (!::RegisterClass(&wc))
        return fail("cannot register the watch window's class");
    HWND hwnd = ::CreateWindowEx(0, "IonwrightProbeWatch", "probe watch", WS_POPUP, 0, 0, 1, 1,
                                 nullptr, nullptr, nullptr, nullptr);
    if (!hwnd)
        return fail("cannot create the watch window");

    // The host's client record: the library reads the window from its ninth 32-bit word.
    uint32_t record[16] = {};
    record[8] = uint32_t(uintptr_t(hwnd));
    // A null result covers both a thread that did not start and an object of another class.
    auto* thread =
        dynamic_cast<CProbeRampThread*>(ionwright::beginUIThread(RUNTIME_CLASS(CProbeRampThread)));
    if (!thread) {
        ::DestroyWindow(hwnd);
        return fail("cannot start the probe ramp thread");
    }
    // Set before the start message is posted, so that the thread knows the product when it looks
    // up the server. That message carries only a pointer to `record`, which lives on this stack,
    // so the array must stay valid while the thread can read it.
    thread->SetRegistryLocation(product.c_str());
    thread->PostThreadMessage(ionwright::kProbeRampStartMessage, 0,
                              reinterpret_cast<LPARAM>(record));
    // Answered once the start has connected and waits, or has given up.
    thread->MessageSend(ionwright::kProbeRampCommandMessage, 0);
    int status = 0;
    if (!thread->IsConnected()) {
        status = fail("not following the probe ramp server (see the messages above)");
    } else {
        std::printf("probe watch: following PRM_MGR_T%s\n", seconds >= 0 ? "" : "; Ctrl-C to stop");
        std::fflush(stdout);
        // 2.5 seconds gives an end 2500 ms from now. Without a limit the end is simply now, and
        // the loop never compares against it.
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(seconds >= 0 ? int64_t(seconds * 1000) : 0);
        // Each turn pumps for at most about 100 ms, so a lost connection or a passed time limit is
        // noticed soon even when no message arrives.
        while (!g_stop && thread->IsConnected() &&
               (seconds < 0 || std::chrono::steady_clock::now() < end))
            ionwright::pumpMessagesUntil([] { return g_stop.load(); }, 100);
        // A connection that is gone after the user asked to stop is not reported as a failure.
        if (!thread->IsConnected() && !g_stop)
            status = fail("the probe ramp server closed the connection");
        thread->PostThreadMessage(ionwright::kProbeRampStopMessage, 0, 0);
        if (status == 0 && g_statuses == 0)
            status = fail("no status arrived");
    }
    delete thread; // stops the thread, unregisters and closes the connection
    // Lets the window handle what is still queued for it, so late statuses are printed and counted
    // before the total below.
    ionwright::pumpMessages();
    ::DestroyWindow(hwnd);
    std::printf("probe watch: %d statuses\n", g_statuses.load());
    return status;
}

const Register reg{{
    .name = "probe",
    .sub = "watch",
    .options = {{"--seconds", "S", "stop after S seconds (default: at SIGINT or SIGTERM)"},
                {"--product", "NAME",
                 "product whose settings the server lookup reads (default Maldi-TOF)"}},
    .help = "follows the probe ramp server, printing each status",
    .run = probeWatch,
}};

} // namespace
