#pragma once
// Board-status files: which colour and tooltip each bit state of a bit-register display gets.
//
//   <BoardStatuses>
//     <BitRegister status="PSU_BOARD_STATUS">
//       <BitLamp bit="0" state="1" colour="green" tooltip="+5 V present"/>
//     </BitRegister>
//   </BoardStatuses>
//
// A BitRegister element selects the display registered for its status symbol; the BitLamp
// elements after it colour that display's bits. Elements are found anywhere in the document.
#include <ionwright/platform/CString.h>
#include <ionwright/platform/Win32Types.h>

#include <functional>

namespace ionwright {

// The colour of a colour name (exact case), else of a "red,green,blue" triple cut to 8 bits
// each; black when neither can be read.
COLORREF boardStateColour(const CString& text);

// The colour a BitLamp without a colour gets.
constexpr COLORREF kDefaultBitLampColour = RGB(162, 162, 162);

struct BitLampSetting {
    int bit = -1;
    int state = -1;
    COLORREF colour = kDefaultBitLampColour;
    CString tooltip;
};

struct BoardStatusTargets {
    // The control id registered for a status symbol, 0 when none is.
    std::function<UINT(const CString& statusSymbol)> registerFor;
    // Applies one lamp to the bit-register control with that id.
    std::function<void(UINT controlId, const BitLampSetting& lamp)> apply;
};

// Reads a board-status file into the targets; false (and traced) when the file cannot be read.
bool readBoardStatuses(const CString& fileName, const BoardStatusTargets& targets);
// The same on text in memory (`sourceName` stands for the file in traces).
bool readBoardStatusText(const std::string& text, const CString& sourceName,
                         const BoardStatusTargets& targets);

} // namespace ionwright
