#pragma once
// Dialog templates and string tables from a host's resource scripts (.rc with its resource.h),
// read the way the resource compiler reads them: the C preprocessor's #define, #include and
// #if, DIALOG and DIALOGEX with their control statements and the styles each statement implies,
// STRINGTABLE; other resources are passed over. A script joins the resource lookup whole or not
// at all: a malformed one is refused with file, line and reason.
#include <ionwright/platform/Win32Types.h>

#include <map>
#include <string>
#include <vector>

namespace ionwright {

struct DialogItem {
    std::string className; // "BUTTON", "EDIT", "STATIC", "COMBOBOX", "SCROLLBAR", "LISTBOX" or
                           // the class name the script gives (a registered custom class)
    std::string text;
    int id = 0;
    DWORD style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    DWORD helpId = 0;
};

struct DialogTemplate {
    UINT id = 0;      // 0 for a template known by name only
    std::string name; // the symbol or name the script gives it, if any
    std::string caption;
    DWORD style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::string fontFace;             // empty: the system font
    int pointSize = 0;
    std::vector<DialogItem> items;

    bool extended = false; // DIALOGEX
    int fontWeight = 0;
    bool fontItalic = false;
    int fontCharset = 0;
    std::string menu;        // MENU statement, as written
    std::string windowClass; // CLASS statement
    DWORD helpId = 0;
    std::string sourceFile;
    int sourceLine = 0;
};

// What one script (with its includes) holds.
struct ResourceScript {
    std::string path;
    std::vector<DialogTemplate> dialogs;
    std::map<UINT, std::string> strings;
    // Every #define whose value is a number, by name (the symbols of resource.h and the like).
    std::map<std::string, long> symbols;
};

// Reads a script without making it part of the lookup; false and "file:line: reason" in error.
bool parseResourceScript(const std::string& path, ResourceScript& script, std::string* error);
// The same on text in memory; name stands for the file in messages and is the base of
// relative #include paths.
bool parseResourceScriptText(const std::string& text, const std::string& name,
                             ResourceScript& script, std::string* error);

// Reads a script and adds its templates and strings to the lookup (templates of scripts loaded
// earlier win over later ones with the same id). Loading a path again replaces what it gave.
// On failure nothing of the script is used and error holds "file:line: reason".
bool loadResourceScript(const std::string& path, std::string* error = nullptr);
// The scripts named by IONWRIGHT_RESOURCE_SCRIPTS (colon-separated) are loaded on the first
// lookup; refusals go to standard error and are kept here.
std::vector<std::string> resourceScriptErrors();
// Takes every loaded script out of the lookup (templates handed out stay valid).
void unloadResourceScripts();

// Templates stay valid for the life of the process.
const DialogTemplate* findDialogTemplate(UINT id);
// By name ("IDD_ABOUT" as defined or as written in the script, "#100", or a number in text).
const DialogTemplate* findDialogTemplate(const std::string& name);
// The value of a numeric #define of the loaded scripts.
bool findResourceSymbol(const std::string& name, long* value);

// Dialog base units of a template font at 96 pixels per inch: the average width of "A".."Z"
// and "a".."z" and the font's height, as the dialog manager computes them. An empty face or a
// size of 0 gives the system font's units.
SIZE dialogBaseUnits(const std::string& face, int pointSize);
// Dialog units to pixels for a template's font: x * baseX / 4, y * baseY / 8, each edge apart.
void dialogUnitsToPixels(const DialogTemplate& dialogTemplate, RECT& rect);

} // namespace ionwright
