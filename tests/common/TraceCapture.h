/*
 * Collects trace lines through a sink that points at this object, taking the sink out before the
 * members go and then putting the earlier level back.
 */
#pragma once
// Captures the trace lines written while it lives, at a chosen global trace level.
#include <ionwright/outside/Trace.h>

#include <mutex>
#include <string>
#include <vector>

class TraceCapture {
public:
    explicit TraceCapture(int level = 2) : level_(GetGlobalTraceLogLevel()) {
        ionwright::setGlobalTraceLevel(level);
        ionwright::setTraceSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~TraceCapture() {
        ionwright::setTraceSink({});
        ionwright::setGlobalTraceLevel(level_);
    }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // Searches the copy lines() returns; taking mutex_ here as well would deadlock, as it is not
    // recursive.
    bool contains(const std::string& text) const {
        for (const std::string& l : lines())
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    int level_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};
