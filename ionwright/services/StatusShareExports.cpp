/*
 * Turns host calls into writes and reads of numbered items in the status share, and also keeps the
 * last status in this process so that it can be returned without reading the share.
 */
#include <ionwright/outside/shm/StatusShare.h>
#include <ionwright/services/StatusShareExports.h>

#include <atomic>

namespace {
std::atomic<int> g_lastStatus{0};
} // namespace

extern "C" int TofOBShareSetScan(int scan) {
    return OBStatusSetInt(30, scan);
}
extern "C" int TofOBShareSetOperate() {
    return OBStatusSetInt(21, 1);
}
extern "C" int TofOBShareSetStandby() {
    return OBStatusSetInt(21, 2);
}
extern "C" int TofOBShareSetTime(float time) {
    return OBStatusSetFloat(1, time);
}
extern "C" int TofOBShareSetStatusString(const char* text) {
    return OBStatusSetString(27, text);
}
extern "C" int TofOBShareGetStatus() {
    return g_lastStatus.load();
}
extern "C" int TofOBStatusGetString(char* buffer) {
    return OBStatusGetString(57, buffer, 260);
}

extern "C" void TofOBShareSetStatus(int status, const char* text) {
    for (int attempt = 0; attempt <= 10 && OBStatusSetInt(28, status) == 0; ++attempt) {
    }
    g_lastStatus.store(status);
    // The record is read before it is written back so that its other fields keep their values.
    // Status 300 puts 300 - 256 = 44 in the byte.
    OBScanInfo info{};
    OBStatusGetScanInfo(&info);
    info.byStatus = uint8_t(status & 0xFF);
    OBStatusSetScanInfo(&info);
    if (text)
        TofOBShareSetStatusString(text);
}
