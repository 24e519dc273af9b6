#pragma once
// The example tune host: a host application (a CMSApp) with its tune window on a simulated
// instrument. The tune-host program runs it (`ionwright tune` starts that program); tests drive
// a Host directly.
#include <ionwright/outside/property/MSApp.h>

#include <memory>
#include <string>
#include <vector>

class CDocument;
class CFrameWnd;
class CHostTuneView;

namespace ionwright {
class SimulatedInstrument;
}

namespace tunehost {

struct Options {
    std::string instrument; // definition file; empty: the example instrument
    std::string pngDir;     // PNG mode: where the pictures go
    double seconds = -1.0;  // PNG mode: simulated seconds first (default 5); live: run time
    bool live = true;       // live under the display until closed, else PNGs
};

// The folder holding the host's resource script, board-status file and example instrument:
// $IONWRIGHT_TUNE_HOST_DIR, else the installed copy beside the program, else the sources.
std::string dataDir();

class CTuneHostApp : public CMSApp {
public:
    CTuneHostApp();
    // The host keeps the MCP conditioning settings it was last given.
    void SaveMCPConditioningSettings(CMCPConditioningDialog* dialog) override;
    int m_nSavedStartVoltage = 0, m_nSavedEndVoltage = 0, m_nSavedDuration = 0,
        m_nSavedInterval = 0;
    int m_nSaveCount = 0;
};

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Loads the resources, starts the simulated instrument and opens the tune window (hidden
    // until shown). False with a reason.
    bool start(const Options& options, std::string& error);
    // Advances the simulated instrument by `seconds` and delivers its changes to the window.
    void advance(double seconds);
    // Delivers pending changes and window messages.
    void settle();

    // Writes every tab and every dialog as PNGs into dir; the written paths in `written`.
    bool renderAll(const std::string& dir, std::vector<std::string>& written, std::string& error);
    // Runs live until the window is closed (or for `seconds` when not negative).
    int runLive(double seconds);

    CTuneHostApp& app() { return *app_; }
    CFrameWnd* frame() const { return frame_; }
    CHostTuneView* view() const { return view_; }
    ionwright::SimulatedInstrument& instrument() { return *sim_; }

private:
    std::unique_ptr<CTuneHostApp> app_;
    std::unique_ptr<ionwright::SimulatedInstrument> sim_;
    std::unique_ptr<CDocument> document_; // the framework leaves documents to their owner
    CFrameWnd* frame_ = nullptr;
    CHostTuneView* view_ = nullptr;
};

// The tune-host program: 0 on success, else an exit status with the reason in error.
int run(const Options& options, std::string& error);

} // namespace tunehost
