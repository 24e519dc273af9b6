#include <ionwright/method/detail/MethodKeys.h>

#include <ionwright/outside/ResourceModule.h>
#include <ionwright/paramfile/ParameterFile.h>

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

CollectingSave::CollectingSave(CParameterFile& file, const CString& path)
    : previousFile_(collectingFile), previousPath_(collectingPath) {
    collectingFile = &file;
    collectingPath = path;
}

CollectingSave::~CollectingSave() {
    collectingFile = previousFile_;
    collectingPath = previousPath_;
}

bool isOpenOn(CParameterFile& file, const CString& path) {
    return collectingFile == &file && collectingPath == path && file.IsOpen();
}

bool closeWriting(CParameterFile& file) {
    return bool(file.Close(true));
}

} // namespace ionwright::method_keys
