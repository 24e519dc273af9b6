#pragma once
// The exported functions through which a host writes the instrument's state into the status
// share: scan number (item 30), operate and standby (item 21: 1 and 2), time (item 1), status
// code (item 28, and the first byte of the scan information record), status text (item 27).
extern "C" {
int TofOBShareSetScan(int scan);
int TofOBShareSetOperate();
int TofOBShareSetStandby();
int TofOBShareSetTime(float time);
// Sets the status code (retrying a refused write up to ten more times), remembers it, puts its
// low byte first in the scan information record, and sets the text when one is given.
void TofOBShareSetStatus(int status, const char* text);
int TofOBShareSetStatusString(const char* text);
// The last status given to TofOBShareSetStatus in this process (0 before any).
int TofOBShareGetStatus();
// Reads text item 57; the buffer must hold 260 bytes.
int TofOBStatusGetString(char* buffer);
}
