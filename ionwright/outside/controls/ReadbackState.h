#pragma once
// How a control shows an instrument readback beside (or instead of) its own value.
enum ReadbackState : int {
    READBACK_STATE_NONE = 0,    // a setting control being set up, or one without a readback
    READBACK_STATE_SHOWN = 1,   // a setting control that also shows its readback
    READBACK_STATE_DISPLAY = 3, // a display-only readback box
};
