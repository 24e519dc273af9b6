#pragma once
// Server lookup: the TCP port and the machine of each named server of the instrument control
// system. Target servers listen on 4100 plus their offset on the instrument's computer (the
// "TARGET_NAME_1" setting); host servers on the "SERVICES_BASE" setting plus their offset on
// this computer. A "<server name>_PORT" setting moves a server with a port elsewhere (a
// stand-in server, a second installation on one machine). Failures write a message and its
// source position to standard output.
#include <cstdint>

extern "C" {
// The server's port, or 0 when the name has none.
uint16_t getServerPort(const char* serverName);
// The machine the server runs on, or null. The text lives in a process-wide buffer that the
// next lookup of the same kind overwrites.
char* getServerHostName(const char* serverName);
// The "SERVICES_BASE" setting (machine copy); 1234 when it does not read as a number, and
// written as "1234" when it is absent.
uint16_t getServicesBasePort();
// The "TARGET_NAME_1" setting (machine copy), or null when it is empty.
char* getTargetName();
// Starts the socket library; sockets need no start on this platform, so it always succeeds.
int startWinsock();
}
