#pragma once
// The resource module: the library's string resources by numeric identifier.
// The set is compiled in from resources/strings.tsv; a file named by IONWRIGHT_STRINGS, in the
// same "id<TAB>text" format, overrides single texts (localisation).
#include <ionwright/platform/Resources.h>

#include <string>

namespace ionwright {

// The text of a string resource, or null when the set has no such identifier.
const char* findStringResource(UINT id);
// The text, or an empty text when absent.
std::string loadStringResource(UINT id);
// Starts the module (reads the override file); called at load and safe to call again.
void startResourceModule();
// Reads the built-in set and the override file again, so a changed IONWRIGHT_STRINGS takes
// effect. Texts returned by findStringResource before the call are no longer valid after it.
void reloadStringResources();
// Parses "id<TAB>text" lines; "\t", "\n", "\r" and "\\" in a text are escapes, "#" starts a comment line.
bool parseStringTable(const std::string& text, void (*add)(void* ctx, UINT id, std::string text), void* ctx);

} // namespace ionwright
