/*
 * Turns an experiment extension into one line of text and back, leaving the fields to DoExport and
 * DoImport of the derived type. Create gets a new object from GenerateExtension and imports into
 * it.
 */
#include <ionwright/extensions/ExperimentExtension.h>

#include <stdexcept>

std::string CExperimentExtension::Export() const {
    try {
        CCommaString out;
        DoExport(out);
        return out.Exported();
    } catch (...) {
        // The catch takes whatever was thrown, and its own message is replaced by this one.
        throw std::runtime_error("Failed to export data for Experiment extension type " +
                                 GetTypeID());
    }
}

void CExperimentExtension::Import(const std::string& data) {
    try {
        CCommaString in(data);
        DoImport(in);
    } catch (...) {
        throw std::runtime_error("Failed to import data for Experiment extension type " +
                                 GetTypeID());
    }
}

CountedPointer<CExperimentExtension> CExperimentExtensionFactory::Create(const std::string& typeId,
                                                                         const std::string& data) {
    CountedPointer<CExperimentExtension> extension = GenerateExtension(typeId);
    if (extension)
        extension->Import(data);
    return extension;
}
