#pragma once
// The library's one message box. A host can silence every warning of the library (an
// unattended acquisition) and choose the window that owns them.
#include <ionwright/platform/Win32Types.h>

extern "C" {
// Shows the box and returns the button pressed; 1 (OK) at once when boxes are disabled.
int DXMessageBox(const char* text, const char* caption, UINT style);
// Stores the flag unchanged; 0 disables the boxes.
void DXMessageBoxSetEnabled(int enabled);
int IsDXMessageBoxEnabled();
// Sets the window that owns the boxes; returns the one set before (null the first time).
HWND SetHWNDForMessageBox(HWND owner);
}
