#pragma once
// What the tune window's tests share: the example host's resource script, a window that keeps
// the messages posted to it, and small instruments made in code.
#include <ionwright/outside/property/PropertyDirectory.h>
#include <ionwright/platform/windows/core/Pump.h>
#include <ionwright/platform/windows/resources/ResourceScript.h>
#include <ionwright/platform/windows/framework/Window.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

inline std::string tuneSourceDir() {
    const char* s = std::getenv("IONWRIGHT_SOURCE_DIR");
    return s && *s ? s : IW_TEST_SOURCE_DIR;
}

// Loads the example host's templates and strings (once per process).
inline void loadHostResources() {
    static const bool loaded = [] {
        std::string error;
        const bool ok = ionwright::loadResourceScript(
            tuneSourceDir() + "/examples/tune-host/tune-host.rc", &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    ASSERT_TRUE(loaded);
}

// A hidden top-level window that records the application messages it receives.
class MessageSink : public CWnd {
public:
    MessageSink() { CreateEx(0, nullptr, "sink", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr); }
    ~MessageSink() override {
        if (GetSafeHwnd())
            DestroyWindow();
    }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m >= 0x400)
            received.push_back({m, w});
        return CWnd::WindowProc(m, w, l);
    }
    int count(UINT message) const {
        int n = 0;
        for (const auto& r : received)
            n += r.first == message;
        return n;
    }
    std::vector<std::pair<UINT, WPARAM>> received;
};

inline uint64_t g_nextWrite = 0;

// Loads a small instrument into the property directory (fresh values).
inline void loadInstrument(const std::string& text) {
    ionwright::InstrumentDefinition def;
    std::string error;
    ASSERT_TRUE(ionwright::parseInstrumentDefinition(text, def, error)) << error;
    ASSERT_TRUE(ionwright::PropertyDirectory::instance().load(def, error, true)) << error;
    g_nextWrite = ionwright::PropertyDirectory::instance().writeCount();
}

inline void publish(const char* symbol, double value) {
    auto& dir = ionwright::PropertyDirectory::instance();
    ASSERT_TRUE(dir.publish(dir.find(symbol), value)) << symbol;
}

// The writes the instrument received since the last call.
inline std::vector<ionwright::WriteRecord> takeWrites() {
    uint64_t lost = 0;
    return ionwright::PropertyDirectory::instance().takeWrites(g_nextWrite, lost);
}
