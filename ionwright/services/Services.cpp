#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/services/Services.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

struct PortEntry {
    const char* name;
    int offset;
};
constexpr PortEntry kPorts[] = {
    {"ACQM_T", 0},    {"INST_MON", 1},   {"INST_CTL", 2},     {"PRCMGR_T", 3},
    {"INST_ACQ", 4},  {"RIO", 5},        {"RIO_VAC_CTLR", 6}, {"RMM", 7},
    {"PRM_MGR_T", 8}, {"ACQM_H", 9},     {"SYSC_H", 10},      {"PRCMGR_H", 11},
    {"SYSC_OA", 12},  {"ORBEL2_UI", 13}, {"ACQ_STUB", 14},    {"PRM_MGR_H", 15},
};

constexpr const char* kHost = "__HOST__";
constexpr const char* kTarget = "__TARGET__";

struct LocationEntry {
    const char* name;
    const char* location;
};
constexpr LocationEntry kLocations[] = {
    {"ACQM_T", kTarget},   {"INST_MON", kTarget},  {"INST_CTL", kTarget}, {"VAC_CTLR", kTarget},
    {"PRCMGR_T", kTarget}, {"INST_ACQ", kTarget},  {"RIO", kTarget},      {"RIO_VAC_CTLR", kTarget},
    {"RMM", kTarget},      {"PRM_MGR_T", kTarget}, {"ACQM_H", kHost},     {"SYSC_H", kHost},
    {"PRCMGR_H", kHost},   {"SYSC_OA", kHost},     {"ORBEL2_UI", kHost},  {"ACQ_STUB", kHost},
    {"PRM_MGR_H", kHost},
};

constexpr int kTargetBasePort = 4100;
constexpr int kInstanceNumber = 0; // host ports move by 16 per instance
constexpr uint16_t kDefaultServicesBase = 1234;

// Holds the full local host name: a name cut to fit a smaller buffer would name another host.
char g_hostName[256];
char g_targetName[256];

void sourcePosition(int line) {
    std::printf(" - File: %s, line: %d\n", "InstrumentControl\\externalsources\\services", line);
    std::fflush(stdout);
}

const PortEntry* findPort(const char* name) {
    if (!name)
        return nullptr;
    for (const auto& p : kPorts)
        if (std::strcmp(p.name, name) == 0)
            return &p;
    return nullptr;
}

const char* findLocation(const char* name) {
    if (!name)
        return nullptr;
    for (const auto& l : kLocations)
        if (std::strcmp(l.name, name) == 0)
            return l.location;
    return nullptr;
}

uint16_t noPort(const char* name) {
    std::printf("Could not find port number (Server Name = %s )\n", name ? name : "(null)");
    sourcePosition(562);
    return 0;
}

char* noHost(const char* name) {
    std::printf("Could not find host name (Server Name = %s )\n", name ? name : "(null)");
    sourcePosition(653);
    return nullptr;
}

// "%hd": leading blanks, a sign, decimal digits, anything after ignored. A number that fits
// neither a signed nor an unsigned 16-bit value does not convert; 32768-65535 keep the bits
// "%hd" stores, which other programs read back as that unsigned base.
bool parseShort(const char* text, int& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || v < -32768 || v > 65535)
        return false;
    out = int(v);
    return true;
}

// The base as written: a negative one moves ports below it rather than wrapping them.
int servicesBase() {
    char buffer[256];
    readMachineSetting("SERVICES_BASE", buffer);
    if (buffer[0] == 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(kDefaultServicesBase));
        writeMachineSetting("SERVICES_BASE", text);
        return kDefaultServicesBase;
    }
    int base = 0;
    if (!parseShort(buffer, base))
        return kDefaultServicesBase;
    return base;
}

// An installation, a test or a server standing in for one may move a server with a port to
// another port: the "<server name>_PORT" setting, a decimal from 1 to 65535. 0 when absent.
int portSetting(const char* name) {
    char buffer[256];
    std::string value = std::string(name) + "_PORT";
    readMachineSetting(value.c_str(), buffer);
    if (buffer[0] == 0)
        return 0;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(buffer, &end, 10);
    if (end == buffer || *end != 0 || errno == ERANGE || v < 1 || v > 65535)
        return 0;
    return int(v);
}

} // namespace

extern "C" uint16_t getServicesBasePort() {
    return uint16_t(servicesBase());
}

extern "C" uint16_t getServerPort(const char* serverName) {
    const PortEntry* entry = findPort(serverName);
    if (!entry)
        return noPort(serverName);
    const char* location = findLocation(serverName);
    int port = 0;
    if (location && (port = portSetting(serverName)) != 0) {
        return uint16_t(port);
    } else if (location == kHost) {
        port = entry->offset + 16 * kInstanceNumber + servicesBase();
    } else if (location == kTarget) {
        port = entry->offset + kTargetBasePort;
    } else {
        return noPort(serverName);
    }
    // A base that moves a port outside the TCP range names no port at all.
    if (port <= 0 || port > 65535)
        return noPort(serverName);
    return uint16_t(port);
}

extern "C" char* getTargetName() {
    char buffer[256];
    readMachineSetting("TARGET_NAME_1", buffer);
    buffer[sizeof buffer - 1] = 0;
    std::memcpy(g_targetName, buffer, sizeof g_targetName);
    return g_targetName[0] ? g_targetName : nullptr;
}

extern "C" int startWinsock() {
    return 0;
}

extern "C" char* getServerHostName(const char* serverName) {
    const char* location = findLocation(serverName);
    if (!location) {
        std::printf("Unknown Server (Server Name = %s )\n", serverName ? serverName : "(null)");
        sourcePosition(659);
        return nullptr;
    }
    if (location == kHost) {
        if (startWinsock() != 0) {
            std::printf("Failed to initialise WINSOCK");
            std::fflush(stdout);
        }
        if (gethostname(g_hostName, sizeof g_hostName - 1) != 0)
            return noHost(serverName);
        g_hostName[sizeof g_hostName - 1] = 0;
        return g_hostName;
    }
    if (char* target = getTargetName())
        return target;
    std::printf("%s", "Could not obtain target nodename\n");
    sourcePosition(629);
    return noHost(serverName);
}
