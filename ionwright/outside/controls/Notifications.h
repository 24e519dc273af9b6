#pragma once
// What the control set tells its parent.
#include <ionwright/platform/Win32Types.h>

// WM_COMMAND notification code of a value the user changed (sliders and edit boxes).
constexpr UINT SLN_VALUECHANGED = 12345;
