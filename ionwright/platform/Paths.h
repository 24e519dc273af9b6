#pragma once
// The one mapping from the library's Windows-style paths to this machine's files.
#include <string>

namespace ionwright {

// $IONWRIGHT_HOME, default ~/.local/share/ionwright.
std::string homeDir();
// The folder that drive letter X: maps to: $IONWRIGHT_DRIVE_X, default $IONWRIGHT_HOME/drive_x.
std::string driveDir(char letter);
// Maps "c:\orbanta\config.dat" to a POSIX path: both slashes separate, the drive maps to its
// folder, and a component missing in its exact case is found case-insensitively.
// Absolute POSIX paths pass through with only the case lookup applied to them.
std::string mapPath(const std::string& path);
// Creates every missing folder on the way to `dir` (a mapped path).
bool makeDirs(const std::string& dir);

} // namespace ionwright
