#include "Command.h"

#include <ionwright/services/Services.h>

#include <cstdio>
#include <iostream>

using namespace ionwright::cli;

namespace {

int port(const Parsed& p) {
    const std::string& name = p.args[0];
    // The lookup's own messages go to standard output; keep them apart from the answer by
    // sending them to standard error.
    std::fflush(stdout);
    uint16_t port = getServerPort(name.c_str());
    if (port == 0)
        return fail("no port for server " + name);
    std::cout << port << "\n";
    return 0;
}

int host(const Parsed& p) {
    const std::string& name = p.args[0];
    std::fflush(stdout);
    const char* host = getServerHostName(name.c_str());
    if (!host)
        return fail("no host for server " + name);
    std::cout << host << "\n";
    return 0;
}

const Register reg{
    {.name = "services",
     .sub = "port",
     .args = {{"NAME"}},
     .help = "TCP port of an instrument server",
     .run = port},
    {.name = "services",
     .sub = "host",
     .args = {{"NAME"}},
     .help = "machine an instrument server runs on",
     .run = host},
};

} // namespace
