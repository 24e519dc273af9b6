#pragma once
// Resource lookup of the framework layer. CString::LoadString and template ids ask the sources
// registered here, so the platform needs no knowledge of who supplies the texts (the library's
// resource module, a host's resource scripts).
#include <ionwright/platform/Win32Types.h>

namespace ionwright {

// A source of string resources: the text for an id, or null when it has none. A returned
// pointer stays valid until the source changes its texts.
using StringResourceSource = const char* (*)(UINT id);

// Adds a source; sources are asked in the order they were added. Adding one twice adds it once.
void addStringResourceSource(StringResourceSource source);
void removeStringResourceSource(StringResourceSource source);
// The text of a string resource from the first source that has it, or null.
const char* lookupStringResource(UINT id);

// Makes the library's resource context current for its lifetime, as the framework's module
// state guard does; nested guards restore the previous context.
class ResourceContextGuard {
public:
    ResourceContextGuard();
    ~ResourceContextGuard();
    ResourceContextGuard(const ResourceContextGuard&) = delete;
    ResourceContextGuard& operator=(const ResourceContextGuard&) = delete;
    static bool libraryContextCurrent();

private:
    bool previous_;
};

} // namespace ionwright
