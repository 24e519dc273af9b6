#pragma once
// Lamp colour bands: a lamp readback lights the state of the first band holding the value.
#include <ionwright/platform/Collections.h>
#include <ionwright/platform/Win32Types.h>

struct CLampState {
    double m_dLower = 0.0;
    double m_dUpper = 0.0;
    COLORREF m_Colour = 0;
};

struct CLampStateControl {
    COLORREF m_State0Colour = RGB(255, 0, 0);
    COLORREF m_ErrorColour = RGB(255, 0, 0);
    CArray<CLampState, const CLampState&> m_States;
};
