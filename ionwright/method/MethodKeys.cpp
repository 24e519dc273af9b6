/*
 * Tracks, per thread, which parameter file and path an experiment is currently saving, so that its
 * functions can add lines to the open file, and provides small key and mass output helpers.
 */
#include <ionwright/method/detail/MethodKeys.h>

#include <ionwright/outside/ResourceModule.h>
#include <ionwright/paramfile/ParameterFile.h>
#include <ionwright/platform/NumberFormat.h>

#include <cmath>

namespace ionwright::method_keys {

namespace {
// One save at a time per thread: a parameter file is used by one thread at a time.
thread_local CParameterFile* collectingFile = nullptr;
thread_local CString collectingPath;
} // namespace

CString keyText(UINT id) {
    ResourceContextGuard guard;
    return CString(loadStringResource(id));
}

// Remembers the outer save, so nested saves must end in reverse order for the destructor to
// restore it.
CollectingSave::CollectingSave(CParameterFile& file, const CString& path)
    : previousFile_(collectingFile), previousPath_(collectingPath) {
    collectingFile = &file;
    collectingPath = path;
}

CollectingSave::~CollectingSave() {
    collectingFile = previousFile_;
    collectingPath = previousPath_;
}

// The file is compared by address, so another object on the same path does not count.
bool isOpenOn(CParameterFile& file, const CString& path) {
    return collectingFile == &file && collectingPath == path && file.IsOpen();
}

bool closeWriting(CParameterFile& file) {
    return bool(file.Close(true));
}

void outputMass(CParameterFile& file, UINT nameId, double mass) {
    if (std::fabs(mass - CParameterFile::m_dDoubleNotInFile) <= 1.0)
        return;
    file.OutputParameter(nameId, CString(formatGeneral(mass, 9)));
}

} // namespace ionwright::method_keys
