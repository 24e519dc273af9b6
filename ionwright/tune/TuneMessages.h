#pragma once
// Window messages the tune window's classes send to the windows that opened them, and the
// change notification of the control set that the pages and dialogs route.
#include <ionwright/platform/Win32Types.h>

// Posted to the tuning set-up dialog's notify window: start tuning with its fields.
constexpr UINT WM_TUNING_START = 0x432;
// Posted by the acquisition start dialog: start the acquisition / the dialog was closed.
constexpr UINT WM_TUNE_ACQUIRE_START = 0x434;
constexpr UINT WM_TUNE_ACQUIRE_CLOSE = 0x435;
// Posted by the calibration dialog to its message window when its files were accepted.
constexpr UINT WM_CAL_DIALOG_OK = 0x44A;
// Posted by the MCP conditioning dialog to its parent at every voltage step.
constexpr UINT WM_MCP_CONDITIONING_STEP = 0x4C9;
// Sent to a tune view: (control id, pointer to two doubles minimum and maximum).
constexpr UINT WM_SET_SLIDER_LIMITS = 0x5C5;
// Sent by the smoothing dialog to the user-interface thread, with the smoothing width.
constexpr UINT WM_SMOOTH_PEAK_WIDTH = 1018;
