#pragma once
// The changes a .reg text describes, in order, without applying them: for a reader that picks
// single values out of a file (the machine defaults) instead of importing it.
#include <ionwright/platform/registry/RegFile.h>
#include <ionwright/platform/registry/detail/RegistryStore.h>

#include <string>
#include <vector>

namespace ionwright {

bool readRegText(const std::string& bytes, std::vector<detail::RegChange>& changes,
                 RegFileError& error);

} // namespace ionwright
