#include <ionwright/platform/Trace.h>

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ionwright::detail {
std::atomic<int> traceFastZones[kTraceFastZones];
} // namespace ionwright::detail

namespace {
struct TraceState {
    std::mutex mutex;
    int global = 0;
    std::map<int, int> zones; // the zones that are not fast
    std::function<void(const std::string&)> sink;
    std::shared_ptr<spdlog::logger> logger;

    TraceState() {
        for (auto& z : ionwright::detail::traceFastZones)
            z.store(1, std::memory_order_relaxed);
        if (const char* v = std::getenv("IONWRIGHT_TRACE_LEVEL"))
            global = std::atoi(v);
        if (const char* z = std::getenv("IONWRIGHT_TRACE_ZONES")) {
            std::string s(z);
            size_t i = 0;
            while (i < s.size()) {
                size_t e = s.find(',', i);
                if (e == std::string::npos)
                    e = s.size();
                std::string item = s.substr(i, e - i);
                size_t eq = item.find('=');
                if (eq != std::string::npos)
                    setZone(std::atoi(item.substr(0, eq).c_str()),
                            std::atoi(item.substr(eq + 1).c_str()));
                i = e + 1;
            }
        }
        logger = std::make_shared<spdlog::logger>(
            "ionwright", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        logger->set_pattern("[%H:%M:%S.%e] %v");
        logger->set_level(spdlog::level::trace);
    }
    // Callers hold the mutex (or construct).
    void setZone(int zone, int level) {
        if (zone >= 0 && zone < ionwright::kTraceFastZones)
            ionwright::detail::traceFastZones[zone].store(std::min(level, INT_MAX - 1) + 1,
                                                          std::memory_order_relaxed);
        else
            zones[zone] = level;
    }
    void write(const std::string& line) {
        std::function<void(const std::string&)> s;
        {
            std::lock_guard lock(mutex);
            s = sink;
        }
        if (s)
            s(line);
        else
            logger->info("{}", line);
    }
};
TraceState& state() {
    static TraceState s;
    return s;
}
} // namespace

int GetGlobalTraceLogLevel() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.global;
}

int GetZoneTraceLogLevel(int zone) {
    auto& s = state();
    if (zone >= 0 && zone < ionwright::kTraceFastZones)
        return ionwright::detail::traceFastZones[zone].load(std::memory_order_relaxed) - 1;
    std::lock_guard lock(s.mutex);
    auto it = s.zones.find(zone);
    return it == s.zones.end() ? 0 : it->second;
}

void TraceLine(const char* format, ...) {
    va_list args, copy;
    va_start(args, format);
    va_copy(copy, args);
    int n = format ? std::vsnprintf(nullptr, 0, format, copy) : 0;
    va_end(copy);
    std::string line;
    if (n > 0) {
        std::vector<char> buf(size_t(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        line.assign(buf.data(), size_t(n));
    }
    va_end(args);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    state().write(line);
}

namespace ionwright {
void setGlobalTraceLevel(int level) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.global = level;
}
void setZoneTraceLevel(int zone, int level) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.setZone(zone, level);
}
void setTraceSink(std::function<void(const std::string&)> sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}
void OutputDebugString(const char* text) {
    std::string line(text ? text : "");
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    state().write(line);
}
} // namespace ionwright
