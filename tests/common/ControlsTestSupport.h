#pragma once
// Windows for the control, layout and binding tests: a top-level parent that records the
// commands its children send, children made on it, and a simulated instrument started from a
// definition text.
#include "common/StoreFixture.h"

#include <ionwright/outside/property/InstCtlClient.h>
#include <ionwright/outside/property/InstMonClient.h>
#include <ionwright/outside/property/SimulatedInstrument.h>
#include <ionwright/platform/windows/core/Pump.h>
#include <ionwright/platform/windows/framework/Window.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace iwtest {

// A top-level window that keeps every WM_COMMAND (id, code) it gets.
class RecordingParent : public CWnd {
public:
    struct Command {
        UINT id;
        UINT code;
        HWND from;
    };
    // Shown, since controls that act only while visible look at their parents too.
    BOOL CreateTopLevel(int width = 640, int height = 480) {
        if (!CreateEx(0, nullptr, "test parent", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr,
                      nullptr))
            return FALSE;
        ShowWindow(SW_SHOW);
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back({LOWORD(wParam), HIWORD(wParam), HWND(lParam)});
        return CWnd::OnCommand(wParam, lParam);
    }
    size_t count(UINT id, UINT code) const {
        size_t n = 0;
        for (const auto& c : commands)
            n += c.id == id && c.code == code;
        return n;
    }
    std::vector<Command> commands;
};

// Makes `control` a visible child of `parent` with that id and rectangle.
inline bool makeChild(CWnd& control, CWnd& parent, UINT id, const CRect& rect) {
    return control.Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, &parent, id) != FALSE;
}

// A simulated instrument on a definition given as text, taken down with the fixture.
class InstrumentTest : public StoreTest {
protected:
    void startInstrument(const char* text) {
        ionwright::InstrumentDefinition def;
        std::string error;
        ASSERT_TRUE(ionwright::parseInstrumentDefinition(text, def, error)) << error;
        ASSERT_TRUE(sim.start(def, error)) << error;
    }
    void startExample() {
        std::string error;
        ASSERT_TRUE(
            sim.startFile(sourceDir() + "/examples/simulated-instrument/instrument.ini", error))
            << error;
    }
    void TearDown() override {
        ionwright::PropertyDirectory::instance().removeShared();
        ionwright::PropertyDirectory::instance().clear();
        StoreTest::TearDown();
    }
    // Delivers the instrument's changes to the bindings.
    int deliver() { return mon.ProcessUpdates(); }
    static RIOPropertyTag* tag(const char* symbol) { return getPropertyHandleFromSymbol(symbol); }
    static void publish(const char* symbol, double value, int ionMode = 16) {
        ionwright::PropertyDirectory::instance().publish(tag(symbol), value, ionMode);
    }

    ionwright::SimulatedInstrument sim;
    CInstMonClient mon;
    CInstCtlClient ctl;
};

} // namespace iwtest
