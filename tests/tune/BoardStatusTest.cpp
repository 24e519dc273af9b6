/*
 * Checks how colour text becomes a COLORREF and how board status XML turns into lamp settings. The
 * reader tests pass XML text together with two callbacks from a recording board: one maps a status
 * name to a resource id, the other stores each lamp setting the reader hands over. The tests then
 * compare the stored settings with an expected list, and the captured trace shows which lamps were
 * dropped.
 */
#include "common/TraceCapture.h"

#include <ionwright/tune/BoardStatus.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using ionwright::BitLampSetting;
using ionwright::boardStateColour;

// Text that is not one of the exact names is read as comma-separated numbers, and fewer than three
// numbers give black. Each number keeps its low 8 bits: in "256,-1,511", 256 becomes 0 while -1
// and 511 both become 255.
TEST(BoardStateColour, NamesTriplesAndFallbacks) {
    const struct {
        const char* text;
        COLORREF colour;
    } cases[] = {
        {"black", RGB(0, 0, 0)},
        {"blue", RGB(167, 189, 233)},
        {"green", RGB(100, 240, 180)},
        {"red", RGB(225, 87, 133)},
        {"yellow", RGB(255, 193, 82)},
        {"white", RGB(255, 255, 255)},
        {"xpgrey", RGB(236, 233, 216)},
        {"grey", RGB(180, 180, 180)},
        {"bright_red", RGB(255, 0, 0)},
        {"bright_green", RGB(0, 255, 0)},
        {"bright_blue", RGB(0, 0, 255)},
        {"light_blue", RGB(138, 185, 255)},
        {"dark_blue", RGB(1, 8, 220)},
        {"0,128,255", RGB(0, 128, 255)},
        {" 10, 20 ,30", RGB(10, 20, 30)},
        {"0,,255", RGB(0, 0, 255)},       // an empty number is 0
        {"256,-1,511", RGB(0, 255, 255)}, // cut to 8 bits
        {"1,2,3,4", RGB(1, 2, 3)},        // extra numbers are not read
        {"Red", RGB(0, 0, 0)},            // names are exact: read as numbers, too few
        {"GREEN", RGB(0, 0, 0)},
        {"0,128", RGB(0, 0, 0)}, // two numbers: reading fails
        {"", RGB(0, 0, 0)},
        {"99999999999999999999,7,7", RGB(BYTE(0xFFFFFFFF), 7, 7)},
        {"red ", RGB(0, 0, 0)},
    };
    // The quotes in the failure message make the empty text and the trailing space in "red "
    // visible.
    for (const auto& c : cases)
        EXPECT_EQ(boardStateColour(c.text), c.colour) << "'" << c.text << "'";
}

namespace {

struct Applied {
    UINT id;
    int bit, state;
    COLORREF colour;
    std::string tooltip;
    // Lets whole vectors of settings be compared at once, so order and count are checked along
    // with the values.
    bool operator==(const Applied&) const = default;
};

// The callbacks from targets() capture this board, so it must outlive the read that uses them.
struct Board {
    std::map<std::string, UINT> registered{{"PSU_BOARD_STATUS", 40600},
                                           {"TDC_BOARD_STATUS", 40601}};
    std::vector<Applied> applied;
    ionwright::BoardStatusTargets targets() {
        ionwright::BoardStatusTargets t;
        // An unknown name gives id 0, which the reader treats as having no register: its lamps are
        // traced instead of applied.
        t.registerFor = [this](const CString& s) {
            auto it = registered.find(s.str());
            return it == registered.end() ? 0u : it->second;
        };
        t.apply = [this](UINT id, const BitLampSetting& l) {
            applied.push_back({id, l.bit, l.state, l.colour, l.tooltip.str()});
        };
        return t;
    }
};

} // namespace

TEST(BoardStatusReader, AppliesLampsToTheSelectedRegister) {
    TraceCapture trace;
    Board board;
    // The current register follows document order, not nesting. An unknown or missing status
    // clears it, so the lamps in those two registers are dropped, while the register inside Group
    // still holds for the lamp after the group closes.
    const std::string text = R"(<?xml version="1.0"?>
<BoardStatuses>
  <BitLamp bit="9" state="1" colour="red" tooltip="before any register"/>
  <BitRegister status="PSU_BOARD_STATUS">
    <BitLamp bit="0" state="1" colour="green" tooltip="+5 V"/>
    <BitLamp bit="1" state="0" tooltip="defaults"/>
    <BitLamp/>
  </BitRegister>
  <BitRegister status="UNKNOWN_STATUS">
    <BitLamp bit="2" state="1" colour="red" tooltip="unregistered"/>
  </BitRegister>
  <BitRegister>
    <BitLamp bit="3" state="1" colour="blue" tooltip="still unregistered"/>
  </BitRegister>
  <Group><BitRegister status="TDC_BOARD_STATUS"/></Group>
  <BitLamp bit="4" state="1" colour="0,128,255" tooltip="nested register stays current"/>
</BoardStatuses>)";
    ASSERT_TRUE(ionwright::readBoardStatusText(text, "board.xml", board.targets()));
    // The third entry comes from the bare BitLamp: missing bit and state become -1, the colour
    // falls back to grey 162 and the tooltip is empty.
    const std::vector<Applied> expected{
        {40600, 0, 1, RGB(100, 240, 180), "+5 V"},
        {40600, 1, 0, RGB(162, 162, 162), "defaults"},
        {40600, -1, -1, RGB(162, 162, 162), ""},
        {40601, 4, 1, RGB(0, 128, 255), "nested register stays current"},
    };
    EXPECT_EQ(board.applied, expected);
    EXPECT_TRUE(trace.contains("No resource id for bit with tooltip before any register"));
    EXPECT_TRUE(trace.contains("No resource id for bit with tooltip unregistered"));
    EXPECT_TRUE(trace.contains("No resource id for bit with tooltip still unregistered"));
}

// Numbers are read as far as they go: "1e9" stops at the e and gives 1, " 5x" gives 5 and "abc"
// gives 0. 2147483648 wraps to the lowest 32-bit value, and the long tooltip arrives uncut.
TEST(BoardStatusReader, HostileValuesReachTheTargetAsPlainNumbers) {
    Board board;
    const std::string text = "<b><BitRegister status=\"PSU_BOARD_STATUS\"/>"
                             "<BitLamp bit=\"2147483648\" state=\"-7\" colour=\"1,2\"/>"
                             "<BitLamp bit=\"abc\" state=\"1e9\" colour=\"&#255;&#254;\"/>"
                             "<BitLamp bit=\" 5x\" state=\"99999999999\" tooltip=\"" +
                             std::string(100000, 'T') + "\"/></b>";
    ASSERT_TRUE(ionwright::readBoardStatusText(text, "hostile.xml", board.targets()));
    ASSERT_EQ(board.applied.size(), 3u);
    EXPECT_EQ(board.applied[0].bit, int32_t(0x80000000u));
    EXPECT_EQ(board.applied[0].state, -7);
    EXPECT_EQ(board.applied[0].colour, RGB(0, 0, 0));
    EXPECT_EQ(board.applied[1].bit, 0);
    EXPECT_EQ(board.applied[1].state, 1);
    EXPECT_EQ(board.applied[2].bit, 5);
    EXPECT_EQ(board.applied[2].tooltip.size(), 100000u);
}

// The lamp stands before the point where the text breaks off, yet it is not applied: a document
// that fails to load must leave the board untouched. A path that cannot be opened also returns
// false.
TEST(BoardStatusReader, BrokenFileAppliesNothing) {
    TraceCapture trace;
    Board board;
    EXPECT_FALSE(ionwright::readBoardStatusText(
        "<b><BitRegister status=\"PSU_BOARD_STATUS\"><BitLamp bit=\"0\"/>", "cut.xml",
        board.targets()));
    EXPECT_TRUE(board.applied.empty());
    EXPECT_TRUE(trace.contains("Failed to load xml file cut.xml"));
    EXPECT_FALSE(ionwright::readBoardStatuses("/no/such/board.xml", board.targets()));
    EXPECT_TRUE(board.applied.empty());
}
