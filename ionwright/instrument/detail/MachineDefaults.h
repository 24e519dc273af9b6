#pragma once
// The shipped defaults of the machine application-data settings: values an installation has not
// set in its own key (such as the passwords a new configuration starts with). They come from a
// data file the installation ships, never from the library's code.
#include <ionwright/platform/CString.h>

#include <string>

namespace ionwright {

// The file: $IONWRIGHT_MACHINE_DEFAULTS when set; else machine-defaults.reg in the data folder
// of the installation the library was loaded from (<prefix>/share/ionwright); else, for a
// library run from its build tree, resources/machine-defaults.reg of its sources. Empty when
// there is none.
std::string machineDefaultsFile();

// The default of one setting: the string value of that name under
// HKEY_LOCAL_MACHINE\Software\Dravix\Machine Defaults in the store (where an installation may
// have imported the file), else in the file. False, and `value` empty, when neither has it.
bool machineDefault(const char* name, CString& value);

} // namespace ionwright
