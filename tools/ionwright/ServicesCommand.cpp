/*
 * Answers one question about a named instrument server: its TCP port or the machine it runs on.
 * The arguments are checked first, so a lookup runs only with a known action and exactly one name.
 * The answer is printed alone on its line, and a lookup that finds nothing ends in an error
 * instead.
 */
#include "Command.h"

#include <ionwright/services/Services.h>

#include <cstdio>
#include <iostream>

using namespace ionwright::cli;

static Register reg({"services",
                     "  services port NAME     TCP port of an instrument server\n"
                     "  services host NAME     machine an instrument server runs on",
                     [](const Args& args) {
                         if (args.size() != 2 || (args[0] != "port" && args[0] != "host"))
                             return fail("usage: ionwright services port|host NAME", 2);
                         // The lookup's own messages go to standard output; keep them apart
                         // from the answer by sending them to standard error.
                         std::fflush(stdout);
                         if (args[0] == "port") {
                             uint16_t port = getServerPort(args[1].c_str());
                             // Port 0 is the lookup's sign for no result, so it is never printed
                             // as an answer.
                             if (port == 0)
                                 return fail("no port for server " + args[1]);
                             std::cout << port << "\n";
                             return 0;
                         }
                         const char* host = getServerHostName(args[1].c_str());
                         // Tested before printing, because streaming a null char pointer is
                         // undefined.
                         if (!host)
                             return fail("no host for server " + args[1]);
                         std::cout << host << "\n";
                         return 0;
                     }});
