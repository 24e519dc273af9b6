// Resource scripts: the statements and the styles they imply, the preprocessor forms scripts
// use, resources passed over, refusals with file and line, and the lookup they join.
#include "common/Scratch.h"

#include <ionwright/platform/CString.h>
#include <ionwright/platform/Geometry.h>
#include <ionwright/platform/Paths.h>
#include <ionwright/platform/gdi/ImageDC.h>
#include <ionwright/platform/windows/resources/ResourceScript.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;
using ionwright::DialogItem;
using ionwright::DialogTemplate;
using ionwright::ResourceScript;

namespace {

// WS_CHILD | WS_VISIBLE, which a control statement implies unless NOT takes one of them away.
constexpr DWORD kChildVisible = 0x50000000;
constexpr DWORD kTabstop = 0x00010000, kGroup = 0x00020000, kBorder = 0x00800000;

// A failed parse is recorded but does not stop the test, and the script is returned as it stands.
// Callers therefore check sizes with ASSERT_EQ or use at() before they reach for an element.
ResourceScript parseOk(const std::string& text) {
    ResourceScript s;
    std::string error;
    EXPECT_TRUE(ionwright::parseResourceScriptText(text, "test.rc", s, &error)) << error;
    return s;
}

// The name is what the parser puts in front of its message, so expected positions begin with
// "bad.rc:" unless a caller passes another one.
std::string parseError(const std::string& text, const std::string& name = "bad.rc") {
    ResourceScript s;
    std::string error;
    EXPECT_FALSE(ionwright::parseResourceScriptText(text, name, s, &error)) << text;
    return error;
}

std::string dialogWith(const std::string& controls) {
    return "1 DIALOGEX 0, 0, 200, 100\nBEGIN\n" + controls + "\nEND\n";
}

} // namespace

TEST(ResourceScript, EachControlStatementHasItsClassAndDefaultStyle) {
    // The statements share the position 1, 2, which the loop checks for all of them. The low bits
    // of the expected style tell the kinds apart, for example 0x3 for an automatic check box and
    // 0x9 for an automatic radio button.
    const struct {
        const char* line;
        const char* className;
        const char* text;
        int id;
        DWORD style;
    } cases[] = {
        {"LTEXT \"Left\", 10, 1, 2, 30, 8", "STATIC", "Left", 10, kChildVisible | kGroup | 0x0},
        {"RTEXT \"Right\", 11, 1, 2, 30, 8", "STATIC", "Right", 11, kChildVisible | kGroup | 0x2},
        {"CTEXT \"Mid\", 12, 1, 2, 30, 8", "STATIC", "Mid", 12, kChildVisible | kGroup | 0x1},
        {"EDITTEXT 13, 1, 2, 30, 12", "EDIT", "", 13, kChildVisible | kBorder | kTabstop},
        {"PUSHBUTTON \"Go\", 14, 1, 2, 50, 14", "BUTTON", "Go", 14, kChildVisible | kTabstop | 0x0},
        {"DEFPUSHBUTTON \"OK\", IDOK, 1, 2, 50, 14", "BUTTON", "OK", 1,
         kChildVisible | kTabstop | 0x1},
        {"PUSHBOX \"Box\", 15, 1, 2, 50, 14", "BUTTON", "Box", 15, kChildVisible | kTabstop | 0xA},
        {"CHECKBOX \"C\", 16, 1, 2, 50, 10", "BUTTON", "C", 16, kChildVisible | kTabstop | 0x2},
        {"AUTOCHECKBOX \"A\", 17, 1, 2, 50, 10", "BUTTON", "A", 17, kChildVisible | kTabstop | 0x3},
        {"STATE3 \"3\", 18, 1, 2, 50, 10", "BUTTON", "3", 18, kChildVisible | kTabstop | 0x5},
        {"AUTO3STATE \"a3\", 19, 1, 2, 50, 10", "BUTTON", "a3", 19, kChildVisible | kTabstop | 0x6},
        {"RADIOBUTTON \"R\", 20, 1, 2, 50, 10", "BUTTON", "R", 20, kChildVisible | kTabstop | 0x4},
        {"AUTORADIOBUTTON \"AR\", 21, 1, 2, 50, 10", "BUTTON", "AR", 21,
         kChildVisible | kTabstop | 0x9},
        {"GROUPBOX \"G\", IDC_STATIC, 1, 2, 50, 40", "BUTTON", "G", -1, kChildVisible | 0x7},
        {"COMBOBOX 22, 1, 2, 50, 60", "COMBOBOX", "", 22, kChildVisible | kTabstop | 0x1},
        {"LISTBOX 23, 1, 2, 50, 60", "LISTBOX", "", 23, kChildVisible | kBorder | 0x1},
        {"SCROLLBAR 24, 1, 2, 50, 10", "SCROLLBAR", "", 24, kChildVisible | 0x0},
        // Given styles add to the defaults; NOT takes bits away.
        {"LTEXT \"x\", 25, 1, 2, 3, 4, SS_NOPREFIX", "STATIC", "x", 25,
         kChildVisible | kGroup | 0x80},
        {"LTEXT \"x\", 26, 1, 2, 3, 4, NOT WS_GROUP", "STATIC", "x", 26, kChildVisible},
        {"EDITTEXT 27, 1, 2, 3, 4, ES_MULTILINE | NOT WS_BORDER | ES_READONLY", "EDIT", "", 27,
         kChildVisible | kTabstop | 0x4 | 0x800},
        {"PUSHBUTTON \"p\", 28, 1, 2, 3, 4, NOT WS_VISIBLE | WS_DISABLED", "BUTTON", "p", 28,
         0x40000000 | 0x08000000 | kTabstop},
        // CONTROL: the class as written (the predefined ones in capitals), WS_CHILD|WS_VISIBLE.
        {"CONTROL \"Chk\", 29, \"Button\", BS_AUTOCHECKBOX | WS_TABSTOP, 1, 2, 3, 4", "BUTTON",
         "Chk", 29, kChildVisible | kTabstop | 0x3},
        {"CONTROL \"\", 30, \"msctls_progress32\", WS_BORDER, 1, 2, 3, 4", "msctls_progress32", "",
         30, kChildVisible | kBorder},
        {"CONTROL \"s\", 31, STATIC, SS_ETCHEDHORZ, 1, 2, 3, 4", "STATIC", "s", 31,
         kChildVisible | 0x10},
        {"CONTROL \"\", 32, \"IonwrightSlider\", 0, 1, 2, 3, 4", "IonwrightSlider", "", 32,
         kChildVisible},
    };
    for (const auto& c : cases) {
        // One dialog per statement, so a failure cannot spill over into the next case.
        const ResourceScript s = parseOk(dialogWith(c.line));
        ASSERT_EQ(s.dialogs.size(), 1u) << c.line;
        ASSERT_EQ(s.dialogs[0].items.size(), 1u) << c.line;
        const DialogItem& i = s.dialogs[0].items[0];
        EXPECT_EQ(i.className, c.className) << c.line;
        EXPECT_EQ(i.text, c.text) << c.line;
        // IDOK and IDC_STATIC resolve to 1 and -1 although the text includes no header; the parser
        // knows these names by itself.
        EXPECT_EQ(i.id, c.id) << c.line;
        // For the edit with id 27 the default border goes away, while ES_MULTILINE (0x4) and
        // ES_READONLY (0x800) join the tab stop: 0x50000000 | 0x10000 | 0x804 = 0x50010804.
        EXPECT_EQ(i.style, c.style) << std::hex << c.line << " got " << i.style;
        EXPECT_EQ(i.exStyle, 0u) << c.line;
        EXPECT_EQ(i.x, 1) << c.line;
        EXPECT_EQ(i.y, 2) << c.line;
    }
}

TEST(ResourceScript, ExtendedStylesHelpIdsAndIgnoredIcons) {
    // The second ICON leaves out its size, which is allowed. In the other two statements the
    // extended style follows the size or the style, and a help id may come last.
    const ResourceScript s = parseOk(dialogWith(
        "ICON 128, IDC_STATIC, 11, 17, 20, 20\n"
        "ICON \"appicon\", IDC_STATIC, 11, 17\n"
        "CONTROL \"\", 7, \"IonwrightSlider\", WS_TABSTOP, 10, 20, 30, 40, WS_EX_STATICEDGE, 99\n"
        "EDITTEXT 8, 1, 2, 3 + 4, 2 * 6, ES_AUTOHSCROLL, WS_EX_CLIENTEDGE | WS_EX_RIGHT"));
    const auto& items = s.dialogs.at(0).items;
    ASSERT_EQ(items.size(), 2u); // icons are not shown
    EXPECT_EQ(items[0].exStyle, 0x20000u);
    EXPECT_EQ(items[0].helpId, 99u);
    // CRect serves here to compare four numbers at once; the last two are a width and a height,
    // not edges.
    EXPECT_EQ(CRect(items[0].x, items[0].y, items[0].cx, items[0].cy), CRect(10, 20, 30, 40));
    // WS_EX_CLIENTEDGE (0x200) and WS_EX_RIGHT (0x1000) together.
    EXPECT_EQ(items[1].exStyle, 0x1200u);
    // Sizes may be expressions: 3 + 4 gives 7 and 2 * 6 gives 12.
    EXPECT_EQ(items[1].cx, 7);
    EXPECT_EQ(items[1].cy, 12);
}

TEST(ResourceScript, DialogStatementsAndTheirDefaults) {
    const ResourceScript s = parseOk(R"(
#define IDD_NAMED 300
IDD_NAMED DIALOGEX 10, 20, 200, 100, 77
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
EXSTYLE WS_EX_TOOLWINDOW
CAPTION "Named ""quoted"""
FONT 9, "Tahoma", 700, 1, 0
MENU IDR_MENU
CLASS "MyDialogClass"
BEGIN
END
301 DIALOG 0, 0, 50, 40
BEGIN
END
302 DIALOG 0, 0, 50, 40
CAPTION "Plain"
BEGIN
END
"STRINGNAMED" DIALOG 0, 0, 10, 10
FONT 8, "MS Sans Serif"
BEGIN
END
UNDEFINEDNAME DIALOGEX 0, 0, 10, 10
STYLE WS_CHILD | NOT WS_VISIBLE
BEGIN
END
)");
    ASSERT_EQ(s.dialogs.size(), 5u);
    const DialogTemplate& d = s.dialogs[0];
    // The symbol is resolved to its number, while the name keeps the spelling of the script, so
    // the dialog can be found by both.
    EXPECT_EQ(d.id, 300u);
    EXPECT_EQ(d.name, "IDD_NAMED");
    EXPECT_TRUE(d.extended);
    EXPECT_EQ(CRect(d.x, d.y, d.cx, d.cy), CRect(10, 20, 200, 100));
    EXPECT_EQ(d.helpId, 77u);
    // The STYLE line adds up to 0x80C80080: WS_POPUP 0x80000000, WS_CAPTION 0xC00000, WS_SYSMENU
    // 0x80000 and DS_MODALFRAME 0x80.
    EXPECT_EQ(d.style, 0x80C80080u | 0x40u); // DS_SETFONT from FONT
    EXPECT_EQ(d.exStyle, 0x80u);
    // Two quotes in a row inside a string stand for one.
    EXPECT_EQ(d.caption, "Named \"quoted\"");
    EXPECT_EQ(d.fontFace, "Tahoma");
    EXPECT_EQ(d.pointSize, 9);
    // The numbers after the face are weight, italic flag and character set.
    EXPECT_EQ(d.fontWeight, 700);
    EXPECT_TRUE(d.fontItalic);
    EXPECT_EQ(d.menu, "IDR_MENU");
    EXPECT_EQ(d.windowClass, "MyDialogClass");
    EXPECT_EQ(d.sourceLine, 3);
    // Without STYLE: a bordered pop-up with a system menu; CAPTION adds the caption.
    EXPECT_EQ(s.dialogs[1].style, 0x80880000u);
    EXPECT_FALSE(s.dialogs[1].extended);
    // WS_CAPTION contains the border bit 0x800000 already, so the sum comes to 0x80C80000.
    EXPECT_EQ(s.dialogs[2].style, 0x80880000u | 0x00C00000u);
    // A quoted name has no number; the id stays 0 and the dialog can be found by name alone.
    EXPECT_EQ(s.dialogs[3].id, 0u);
    EXPECT_EQ(s.dialogs[3].name, "STRINGNAMED");
    EXPECT_EQ(s.dialogs[3].style & 0x40u, 0x40u);
    EXPECT_EQ(s.dialogs[4].name, "UNDEFINEDNAME");
    // A STYLE line replaces the pop-up defaults instead of adding to them, and NOT WS_VISIBLE
    // finds nothing to take away. There is no FONT, so DS_SETFONT is not set either.
    EXPECT_EQ(s.dialogs[4].style, 0x40000000u);
}

TEST(ResourceScript, PreprocessorFormsOfScripts) {
    iwtest::Scratch scratch;
    const fs::path dir = scratch.dir();
    // Besides line ends of two characters, the header has a macro built on another macro, one with
    // a parameter, one that is a string, and a C declaration that the parser has to step over.
    iwtest::writeFile(dir / "resource.h",
                      "// ids\r\n#define IDD_MAIN 200\r\n#define IDC_BASE 1000\r\n"
                      "#define IDC_FIRST (IDC_BASE + 1)\r\n#define IDC_SECOND IDC_FIRST+1\r\n"
                      "#define CAPTION_TEXT \"From the header\"\r\n"
                      "#define MAKE_ID(n) (IDC_BASE + (n) * 10)\r\n"
                      "typedef struct { int x; } NotForTheResourceCompiler;\r\n");
    fs::create_directories(dir / "sub");
    iwtest::writeFile(dir / "sub" / "more.h", "#define IDC_MORE 1500\n");
    // Names as a Windows editor writes them: another case, backslashes.
    iwtest::writeFile(dir / "main.rc", R"(#include "Resource.h"
#include "Sub\MORE.h"
#include <windows.h>
#include "afxres.h"
/* a comment
   over lines */ #define FROM_COMMENT_LINE 1
#if defined(IDD_MAIN) && IDD_MAIN > 100
#define BIG 1
#elif 1
#define BIG 0
#else
#error not here
#endif
#ifdef APSTUDIO_INVOKED
this is not a resource statement at all {{{
#endif
#ifndef BIG
#error BIG was not defined
#endif
#if BIG
#define WIDTH 220
#else
#define WIDTH 10
#endif
#undef BIG
#ifdef BIG
#error undef failed
#endif
IDD_MAIN DIALOGEX 0, 0, WIDTH, \
    100
CAPTION CAPTION_TEXT // trailing comment
BEGIN
    LTEXT "a", IDC_FIRST, 1, 2, 3, 4
    LTEXT "b", IDC_SECOND, 1, 2, 3, 4
    LTEXT "c", MAKE_ID(3), 1, 2, 3, 4
    LTEXT "d", IDC_MORE, 1, 2, 3, 4
    LTEXT "e", IDC_STATIC, 1, 2, 3, 4
END
)");
    // No windows.h or afxres.h exists in the scratch directory, yet the parse has to succeed. The
    // #error lines sit on branches that must not be taken, so a condition judged wrongly makes the
    // parse fail with their text.
    ResourceScript s;
    std::string error;
    ASSERT_TRUE(ionwright::parseResourceScript((dir / "main.rc").string(), s, &error)) << error;
    ASSERT_EQ(s.dialogs.size(), 1u);
    const DialogTemplate& d = s.dialogs[0];
    EXPECT_EQ(d.id, 200u);
    EXPECT_EQ(d.name, "IDD_MAIN");
    // BIG was still 1 when WIDTH was chosen; the later #undef does not change that.
    EXPECT_EQ(d.cx, 220);
    // The backslash at the end of the line joins the height to the statement.
    EXPECT_EQ(d.cy, 100);
    EXPECT_EQ(d.caption, "From the header");
    ASSERT_EQ(d.items.size(), 5u);
    EXPECT_EQ(d.items[0].id, 1001);
    // IDC_SECOND is written without parentheses: (1000 + 1) + 1 gives 1002.
    EXPECT_EQ(d.items[1].id, 1002);
    // MAKE_ID(3) becomes 1000 + 3 * 10.
    EXPECT_EQ(d.items[2].id, 1030);
    EXPECT_EQ(d.items[3].id, 1500);
    EXPECT_EQ(d.items[4].id, -1);
    // The table holds the computed value, not the text of the definition.
    EXPECT_EQ(s.symbols.at("IDC_SECOND"), 1002);
    EXPECT_EQ(s.symbols.at("IDC_MORE"), 1500);
    // A string and a macro with parameters have no single integer value, so neither becomes a
    // symbol.
    EXPECT_EQ(s.symbols.count("CAPTION_TEXT"), 0u);
    EXPECT_EQ(s.symbols.count("MAKE_ID"), 0u);
}

TEST(ResourceScript, StringTablesAndTheirEscapes) {
    const ResourceScript s = parseOk(R"(
#define IDS_A 100
STRINGTABLE DISCARDABLE
BEGIN
    IDS_A       "Quote ""here"""
    101,        "Tab\there\nnew line"
    102         "Octal \101 and hex \x42"
    103         "Joined " "together"
    104         L"Wide"
    105         "Back\\slash"
END
STRINGTABLE
LANGUAGE 9, 1
{
    106 "Braces"
    100 "A later copy"
}
)");
    // The whole map is compared, so an extra entry fails as well. Octal 101 is 65, the letter A,
    // and hex 42 is B. The comma after an id is optional, neighbouring strings are joined, and for
    // id 100 the first text stays although a later table repeats it.
    const std::map<UINT, std::string> expected = {{100, "Quote \"here\""},
                                                  {101, "Tab\there\nnew line"},
                                                  {102, "Octal A and hex B"},
                                                  {103, "Joined together"},
                                                  {104, "Wide"},
                                                  {105, "Back\\slash"},
                                                  {106, "Braces"}};
    EXPECT_EQ(s.strings, expected);
}

TEST(ResourceScript, OtherResourcesArePassedOver) {
    // Skipping a resource means matching nested BEGIN and END pairs: the inner END of the menu's
    // POPUP must not be taken for the end of the menu. The dialog on the last line shows that the
    // parser came out at the right place.
    const ResourceScript s = parseOk(R"(
LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US
#pragma code_page(1252)
IDR_MAINFRAME ICON "res\\app.ico"
IDB_LOGO BITMAP MOVEABLE PURE "res\logo.bmp"
IDR_MANIFEST 24 "app.manifest"
IDR_DATA RCDATA BEGIN 1, 2, "three" END
IDR_CUSTOM MYTYPE "custom.bin"
IDR_MAINFRAME MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "E&xit", 100
    END
END
IDR_MAINFRAME ACCELERATORS BEGIN "O", 1, VIRTKEY, CONTROL END
1 VERSIONINFO
 FILEVERSION 1,0,0,1
 FILEFLAGSMASK 0x3fL
BEGIN
    BLOCK "StringFileInfo" BEGIN VALUE "FileVersion", "1.0" END
END
1 TEXTINCLUDE BEGIN "resource.h\0" END
GUIDELINES DESIGNINFO BEGIN 1, DIALOG BEGIN LEFTMARGIN, 7 END END
IDR_TOOLBAR TOOLBAR 16, 15 BEGIN BUTTON 1 SEPARATOR END
7 DIALOG 0, 0, 10, 10 BEGIN PUSHBUTTON "After", 1, 0, 0, 5, 5 END
)");
    // The DESIGNINFO block also contains the word DIALOG, which must not count as a second dialog.
    ASSERT_EQ(s.dialogs.size(), 1u);
    EXPECT_EQ(s.dialogs[0].id, 7u);
    EXPECT_EQ(s.dialogs[0].items.at(0).text, "After");
}

TEST(ResourceScript, MalformedScriptsAreRefusedWithTheirLine) {
    const struct {
        const char* text;
        const char* where; // file:line
        const char* reason;
    } cases[] = {
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n LTEXT \"a\", 1, 0, 0, 5, 5\n",
         "bad.rc:2:", "END expected"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n LTEXT \"a\", IDC_NOPE, 0, 0, 5, 5\nEND\n",
         "bad.rc:3:", "undefined symbol 'IDC_NOPE'"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n BUTTONX \"a\", 1, 0, 0, 5, 5\nEND\n",
         "bad.rc:3:", "unknown control statement"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n LTEXT \"a, 1, 0, 0, 5, 5\nEND\n",
         "bad.rc:3:", "unterminated string"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n LTEXT \"a\" 1, 0, 0, 5, 5\nEND\n", "bad.rc:3:", "','"},
        {"1 DIALOG 0, 0, 10\nBEGIN\nEND\n", "bad.rc:2:", "','"},
        {"1 DIALOG 0, 0, 12ab, 10\nBEGIN\nEND\n", "bad.rc:1:", "bad number"},
        {"1 DIALOG 0, 0, 10, 10\nWOBBLE 3\nBEGIN\nEND\n", "bad.rc:2:", "unexpected 'WOBBLE'"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n LTEXT \"a\", 1, 0, 0, 5, 5 / 0\nEND\n",
         "bad.rc:3:", "division by zero"},
        {"1 DIALOG 0,0,1,1\nBEGIN\nEND\n1 DIALOGEX 0,0,1,1\nBEGIN\nEND\n",
         "bad.rc:4:", "defined twice"},
        {"#if 1\n1 DIALOG 0,0,1,1\nBEGIN\nEND\n", "bad.rc:1:", "#if without #endif"},
        {"#else\n", "bad.rc:1:", "#else without #if"},
        {"\n#endif\n", "bad.rc:2:", "#endif without #if"},
        {"#include \"missing_header.h\"\n", "bad.rc:1:", "cannot open include file"},
        {"\n\n#error stop here\n", "bad.rc:3:", "#error"},
        {"/* never closed\n\n", "bad.rc:1:", "unterminated comment"},
        {"STRINGTABLE\nBEGIN\n 1 \"a\"\n", "bad.rc:2:", "END expected"},
        {"STRINGTABLE\nBEGIN\n 70000 \"a\"\nEND\n", "bad.rc:3:", "out of range"},
        {"IDR_X MENU\n", "bad.rc:1:", "BEGIN expected"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n CONTROL \"a\", 1, NOSUCHCLASS, 0, 0, 0, 5, 5\nEND\n",
         "bad.rc:3:", "unknown control class"},
        {"1 DIALOG 0,0,1,1\n", "bad.rc:1:", "BEGIN expected"},
        {"#define LOOP LOOP + 1\n1 DIALOG 0,0,LOOP,1\nBEGIN\nEND\n",
         "bad.rc:2:", "undefined symbol 'LOOP'"},
    };
    for (const auto& c : cases) {
        const std::string error = parseError(c.text);
        // A result of 0 means the message starts with the position; searching backwards from index
        // 0 can match nowhere else.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << "\n -> " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << "\n -> " << error;
    }
    // A fault in an included header is reported in the header.
    iwtest::Scratch scratch;
    const fs::path dir = scratch.dir();
    iwtest::writeFile(dir / "ids.h", "#define A 1\n#if\n");
    iwtest::writeFile(dir / "main.rc", "#include \"ids.h\"\n");
    ResourceScript s;
    std::string error;
    EXPECT_FALSE(ionwright::parseResourceScript((dir / "main.rc").string(), s, &error));
    EXPECT_EQ(error.rfind((dir / "ids.h").string() + ":2:", 0), 0u) << error;
    // A script that cannot be opened is a failure with a message too, not an empty result.
    EXPECT_FALSE(ionwright::parseResourceScript((dir / "none.rc").string(), s, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(ResourceScript, FilesInUtf16AndCrLfReadAsText) {
    // The literal is split before the "e" because that letter is a hex digit: written in one
    // piece, it would be read as part of the escape \x9f.
    const std::string text = "STRINGTABLE\r\nBEGIN\r\n  1 \"Gr\xc3\xbc\xc3\x9f"
                             "e\"\r\nEND\r\n";
    // As an editor saves it: UTF-16 little-endian with a byte-order mark.
    std::string utf16 = "\xff\xfe";
    // For plain ASCII the UTF-16 unit is the character followed by a zero byte.
    for (unsigned char c : std::string("STRINGTABLE\r\nBEGIN\r\n  1 \"Gr")) {
        utf16 += char(c);
        utf16 += '\0';
    }
    // The two letters are U+00FC and U+00DF, low byte first. The length is given because the
    // literal contains zero bytes, which would otherwise end it after the first byte.
    utf16 += std::string("\xfc\0\xdf\0", 4);
    for (unsigned char c : std::string("e\"\r\nEND\r\n")) {
        utf16 += char(c);
        utf16 += '\0';
    }
    // The text comes out as UTF-8 whichever way the file was stored; the second check reads the
    // same script from UTF-8 without a mark.
    EXPECT_EQ(parseOk(utf16).strings.at(1), "Gr\xc3\xbc\xc3\x9f"
                                            "e");
    EXPECT_EQ(parseOk(text).strings.at(1), "Gr\xc3\xbc\xc3\x9f"
                                           "e");
}

TEST(ResourceScript, LoadedScriptsJoinTheLookup) {
    // The lookup is shared by the whole process, so scripts loaded by other tests are cleared
    // before this one counts on what it finds.
    ionwright::unloadResourceScripts();
    iwtest::Scratch scratch;
    const fs::path dir = scratch.dir();
    iwtest::writeFile(dir / "ids.h", "#define IDD_FIRST 900\n#define IDS_HELLO 61900\n");
    iwtest::writeFile(
        dir / "first.rc",
        "#include \"ids.h\"\nIDD_FIRST DIALOG 0,0,10,10\nCAPTION \"First\"\n"
        "BEGIN\nEND\nSTRINGTABLE\nBEGIN\n IDS_HELLO \"Hello from the script\"\nEND\n");
    // Id 900 is in both scripts and 901 in this one alone, which shows the order of precedence and
    // that the second script is used at all.
    iwtest::writeFile(dir / "second.rc", "900 DIALOG 0,0,10,10\nCAPTION \"Second\"\nBEGIN\nEND\n"
                                         "901 DIALOG 0,0,10,10\nBEGIN\nEND\n");
    // Broken after a good dialog and a string: none of it is used.
    iwtest::writeFile(dir / "broken.rc",
                      "950 DIALOG 0,0,10,10\nBEGIN\nEND\nSTRINGTABLE\nBEGIN\n 61950 \"x\"\nEND\n"
                      "951 DIALOG 0,0,10,10\nBEGIN\n LTEXT \"a\", NOPE, 0,0,1,1\nEND\n");
    std::string error;
    EXPECT_FALSE(ionwright::loadResourceScript((dir / "broken.rc").string(), &error));
    // The LTEXT is the tenth line: seven lines for the good dialog and the string table, then
    // DIALOG, BEGIN and the statement itself.
    EXPECT_EQ(error, (dir / "broken.rc").string() + ":10: undefined symbol 'NOPE'");
    EXPECT_EQ(ionwright::findDialogTemplate(950u), nullptr);
    CString text;
    EXPECT_FALSE(text.LoadString(61950));

    ASSERT_TRUE(ionwright::loadResourceScript((dir / "first.rc").string(), &error)) << error;
    ASSERT_TRUE(ionwright::loadResourceScript((dir / "second.rc").string(), &error)) << error;
    // This pointer is kept through the reload below, to show that the template behind it stays as
    // it was.
    const DialogTemplate* first = ionwright::findDialogTemplate(900u);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->caption, "First"); // the earlier script wins
    EXPECT_NE(ionwright::findDialogTemplate(901u), nullptr);
    // A symbol name, the number after "#" and the bare number lead to the same object, not to
    // copies.
    EXPECT_EQ(ionwright::findDialogTemplate("IDD_FIRST"), first);
    EXPECT_EQ(ionwright::findDialogTemplate("#900"), first);
    EXPECT_EQ(ionwright::findDialogTemplate("900"), first);
    EXPECT_EQ(ionwright::findDialogTemplate("IDD_NONE"), nullptr);
    long value = 0;
    // Symbols from an included header are found as well, not just those defined in the script
    // itself.
    EXPECT_TRUE(ionwright::findResourceSymbol("IDS_HELLO", &value));
    EXPECT_EQ(value, 61900);
    ASSERT_TRUE(text.LoadString(61900));
    EXPECT_STREQ(text, "Hello from the script");

    // Loading a script again replaces what it gave; what was handed out stays readable.
    iwtest::writeFile(dir / "first.rc",
                      "900 DIALOG 0,0,10,10\nCAPTION \"First again\"\nBEGIN\nEND\n");
    ASSERT_TRUE(ionwright::loadResourceScript((dir / "first.rc").string(), &error)) << error;
    // A new lookup gives the new template, while the pointer taken earlier still reads the old
    // caption.
    EXPECT_EQ(ionwright::findDialogTemplate(900u)->caption, "First again");
    EXPECT_EQ(first->caption, "First");
    // The new version of the file has no string table, so its former string is gone as well.
    EXPECT_FALSE(text.LoadString(61900));
    // Leaves the shared lookup empty for later tests. The pointer in first is not read after this.
    ionwright::unloadResourceScripts();
    EXPECT_EQ(ionwright::findDialogTemplate(900u), nullptr);
}

TEST(ResourceScript, ScriptsNamedInTheEnvironmentLoadOnTheFirstLookup) {
    iwtest::Scratch scratch;
    const fs::path dir = scratch.dir();
    iwtest::writeFile(dir / "a.rc", "STRINGTABLE BEGIN 61800 \"From the environment\" END\n");
    iwtest::writeFile(dir / "b.rc", "800 DIALOG 0,0,10,10 BEGIN END\n");
    iwtest::writeFile(dir / "bad.rc", "801 DIALOG 0,0,10,10 BEGIN\n");
    // Entries are separated by colons. The refused script stands in the middle and an empty entry
    // follows it, so b.rc loads only if neither of them stops the list.
    const std::string list =
        (dir / "a.rc").string() + ":" + (dir / "bad.rc").string() + "::" + (dir / "b.rc").string();
    // In this style the child process starts the test program afresh, so no earlier lookup has
    // already read the environment variable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process, which keeps the variable and the loaded scripts out of
    // the other tests. It exits with 0 only if the string and the dialog are found, 801 is not,
    // and exactly one error is kept. The pattern is matched against what the child wrote to
    // standard error.
    EXPECT_EXIT(
        {
            setenv("IONWRIGHT_RESOURCE_SCRIPTS", list.c_str(), 1);
            CString s;
            const bool loaded = s.LoadString(61800) && s == "From the environment";
            const bool dialog = ionwright::findDialogTemplate(800u) != nullptr;
            const bool refused = ionwright::findDialogTemplate(801u) == nullptr &&
                                 ionwright::resourceScriptErrors().size() == 1;
            std::_Exit(loaded && dialog && refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "resource script refused: .*bad.rc:1: END expected");
}

TEST(DialogUnits, BaseUnitsComeFromTheTemplateFont) {
    // The dialog manager's measure: the font at 96 dpi, the average of the 52 letters.
    ionwright::ImageDC dc(10, 10, 96);
    CFont font;
    // The size is in tenths of a point, so 80 is the 8 points asked of dialogBaseUnits below.
    font.CreatePointFont(80, "MS Shell Dlg", &dc);
    dc.SelectObject(&font);
    const int letters =
        dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52).cx;
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    const SIZE base = ionwright::dialogBaseUnits("MS Shell Dlg", 8);
    // This is the width of the 52 letters divided by 52 and rounded, done in integers. A width of
    // 312 gives 12 and then 13 / 2 = 6; a width of 338 gives 13 and then 14 / 2 = 7.
    EXPECT_EQ(base.cx, (letters / 26 + 1) / 2);
    EXPECT_EQ(base.cy, tm.tmHeight);
    EXPECT_GE(base.cx, 5);
    EXPECT_LE(base.cx, 7);
    // Bigger type, bigger units; a monospaced face's unit is half its character width.
    const SIZE big = ionwright::dialogBaseUnits("MS Shell Dlg", 12);
    EXPECT_GT(big.cx, base.cx);
    EXPECT_GT(big.cy, base.cy);
    CFont mono;
    mono.CreatePointFont(100, "Courier New", &dc);
    // The metrics below describe the font selected at that moment, so this has to come before
    // GetTextMetrics.
    dc.SelectObject(&mono);
    dc.GetTextMetrics(&tm);
    // With letters of equal width w, 52w / 26 is 2w and (2w + 1) / 2 gives back w: for w = 8 that
    // is 17 / 2 = 8.
    EXPECT_EQ(ionwright::dialogBaseUnits("Courier New", 10).cx, (2 * tm.tmAveCharWidth + 1) / 2);
    // Without a font: the system font's 16-pixel cell.
    EXPECT_EQ(ionwright::dialogBaseUnits("", 0).cy, 16);
}

TEST(DialogUnits, PixelsAreMulDivOfEachEdge) {
    DialogTemplate t;
    t.fontFace = "MS Sans Serif";
    t.pointSize = 8;
    const SIZE b = ionwright::dialogBaseUnits(t.fontFace, t.pointSize);
    // The second rectangle has edges that do not divide evenly, and the third has negative ones,
    // where the direction of rounding matters.
    const struct {
        RECT dlu;
    } cases[] = {{{0, 0, 4, 8}}, {{7, 9, 57, 23}}, {{-3, -5, 1, 1}}, {{100, 200, 333, 407}}};
    for (const auto& c : cases) {
        RECT r = c.dlu;
        ionwright::dialogUnitsToPixels(t, r);
        // The edges are converted one by one, so a width may differ from the converted width. With
        // a base unit of 6, the edges -3 and 1 become -5 and 2, which is 7 pixels, although 4
        // units alone make 6.
        EXPECT_EQ(r.left, MulDiv(c.dlu.left, b.cx, 4));
        EXPECT_EQ(r.right, MulDiv(c.dlu.right, b.cx, 4));
        EXPECT_EQ(r.top, MulDiv(c.dlu.top, b.cy, 8));
        EXPECT_EQ(r.bottom, MulDiv(c.dlu.bottom, b.cy, 8));
    }
    // Four units across and eight down are one base unit by definition, so no rounding is
    // involved.
    RECT unit{0, 0, 4, 8};
    ionwright::dialogUnitsToPixels(t, unit);
    EXPECT_EQ(CRect(unit), CRect(0, 0, b.cx, b.cy));
}

TEST(ResourceScript, TheShippedExampleUsesEveryStatement) {
    const std::string path = std::string(IW_TEST_SOURCE_DIR) + "/examples/resources/example.rc";
    ResourceScript s;
    std::string error;
    ASSERT_TRUE(ionwright::parseResourceScript(path, s, &error)) << error;
    // The file is read a second time as plain text, because statements that are passed over, such
    // as MENU or VERSIONINFO, leave no dialog or string in the parsed result to check.
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The blanks around DIALOG keep DIALOGEX from satisfying that entry.
    for (const char* statement :
         {"DIALOGEX",        " DIALOG ",    "CAPTION",      "STYLE",
          "EXSTYLE",         "FONT",        "CONTROL",      "LTEXT",
          "RTEXT",           "CTEXT",       "EDITTEXT",     "PUSHBUTTON",
          "DEFPUSHBUTTON",   "CHECKBOX",    "AUTOCHECKBOX", "RADIOBUTTON",
          "AUTORADIOBUTTON", "GROUPBOX",    "COMBOBOX",     "LISTBOX",
          "SCROLLBAR",       "ICON",        "STRINGTABLE",  "MENU",
          "ACCELERATORS",    "VERSIONINFO", "TEXTINCLUDE",  "DESIGNINFO",
          "BITMAP",          "LANGUAGE",    "NOT WS_",      "#include \"resource.h\""})
        EXPECT_NE(text.find(statement), std::string::npos) << statement;
    ASSERT_EQ(s.dialogs.size(), 3u);
    // Gathers the class names over all three dialogs, so it does not matter which of them shows a
    // control.
    std::set<std::string> classes;
    for (const auto& d : s.dialogs)
        for (const auto& i : d.items)
            classes.insert(i.className);
    for (const char* c : {"BUTTON", "EDIT", "STATIC", "COMBOBOX", "LISTBOX", "SCROLLBAR",
                          "msctls_progress32", "CSliderCtl"})
        EXPECT_TRUE(classes.count(c)) << c;
    // The doubled quotes of the script arrive as single ones.
    EXPECT_EQ(s.strings.at(61002), "Press \"Start\" to begin");
    EXPECT_EQ(s.symbols.at("IDC_NAME"), 1001);
}
