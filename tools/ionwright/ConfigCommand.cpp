// ionwright config: shows or rewrites the instrument configuration file.
#include "Command.h"

#include <ionwright/definitions/MSDefinitions.h>
#include <ionwright/instrument/InstConfigFile.h>
#include <ionwright/outside/ResourceModule.h>
#include <ionwright/platform/NumberFormat.h>
#include <ionwright/platform/Paths.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <sys/stat.h>
#include <vector>

namespace ionwright::cli {
namespace {

// Opens the members the tool shows; the passwords stay behind their accessors.
class ShownConfig : public CInstConfigFile {
public:
    // One line of output: the string resource that names the entry, and a function that makes the
    // value's text when called.
    struct Field {
        UINT id;
        std::function<std::string()> value;
    };

    // The value functions hold references to this object's members, so the list must not outlive
    // the configuration it came from. The order here is the order printed.
    std::vector<Field> fields() {
        // v is itself a reference, so the returned lambda stays bound to the member after the
        // helper has ended. Taking v by value would leave it pointing at a dead parameter.
        auto u = [](UINT& v) { return [&v] { return std::to_string(v); }; };
        auto i = [](int& v) { return [&v] { return std::to_string(v); }; };
        auto d = [](double& v) { return [&v] { return formatGeneral(v); }; };
        auto t = [](CString& v) { return [&v] { return v.str(); }; };
        // A fixed text that reads no member, so neither the length of a password nor whether one
        // is set can be told from it.
        auto secret = [] { return std::string("********"); };
        return {
            {24002, t(m_strGeneralTextA)},
            {24030, i(m_nIntE)},
            {24031, i(m_nIntF)},
            {24039, i(m_nIntG)},
            {24040, i(m_nIntH)},
            {24041, d(m_dDoubleC)},
            {24042, d(m_dDoubleD)},
            {24043, d(m_dDoubleE)},
            {24045, i(m_nIntI)},
            {24046, d(m_dDoubleF)},
            {24047, d(m_dDoubleG)},
            {24032, d(m_dDoubleB)},
            {24005, u(m_nUnsignedA)},
            {24006, u(m_nUnsignedB)},
            {24007, u(m_nUnsignedC)},
            {24008, u(m_nUnsignedD)},
            {24009, u(m_nUnsignedE)},
            {24010, t(m_strNameC)},
            {24011, t(m_strNameD)},
            {24018, i(m_nIntC)},
            {24012, d(m_dDoubleA)},
            {24019, i(m_nIntA)},
            {24021, i(m_nIntB)},
            {24013, u(m_nUnsignedH)},
            {24014, u(m_nUnsignedI)},
            {24015, u(m_nUnsignedJ)},
            {24016, u(m_nUnsignedK)},
            {24017, u(m_nUnsignedL)},
            {24204, u(m_nUnsignedF)},
            {24205, i(m_nIntD)},
            {24206, u(m_nUnsignedG)},
            {24033, t(m_strInstrumentNameIdentifier)},
            {24044, t(m_strGeneralTextB)},
            {50733, secret},
            {50741, secret},
        };
    }

    // k is not checked here; the caller keeps it from 0 to kPeakDisplayBlocks - 1. The blocks
    // share the same six ids, so only the heading printed by show tells them apart.
    std::vector<Field> peakFields(int k) {
        PeakDisplay& p = m_PeakDisplay[k];
        return {
            {26501, [&p] { return std::to_string(p.nValue3); }},
            {26502, [&p] { return std::to_string(p.nValue4); }},
            {26503, [&p] { return formatGeneral(p.dValue1); }},
            {26504, [&p] { return formatGeneral(p.dValue2); }},
            {26505, [&p] { return formatGeneral(p.dValue5); }},
            {26506, [&p] { return formatGeneral(p.dValue6); }},
        };
    }
};

// The guard is a named local so that it lasts until the string has been loaded.
std::string entryName(UINT id) {
    ResourceContextGuard guard;
    return loadStringResource(id);
}

// Names are padded to 32 characters, never cut: a longer one pushes its value to the right.
void printField(const ShownConfig::Field& f, const char* indent) {
    std::string name = entryName(f.id);
    std::printf("%s%-32s %s\n", indent, name.c_str(), f.value().c_str());
}

// Any failure of stat counts as absent, and a folder of that name counts as present.
bool fileExists(const CString& path) {
    struct stat st;
    return ::stat(mapPath(path.str()).c_str(), &st) == 0;
}

// --dir DIR points the configuration and its backup at another folder.
void applyDir(const Parsed& p) {
    if (!p.has("--dir"))
        return;
    std::string dir = p.value("--dir");
    // "conf" becomes "conf/", while "conf/" and "conf\" stay as they are. The empty test comes
    // first because back() on an empty string is undefined.
    if (dir.empty() || (dir.back() != '/' && dir.back() != '\\'))
        dir += '/';
    CMSDefinitions::SetDefaultConfigFilepath(CString(dir));
    CMSDefinitions::SetDefaultConfigBackupFilepath(CString(dir));
}

// applyDir runs after SetMSDefinitions, so --dir has the last word on the paths, and the path is
// fetched only after both. Read takes no path; the one fetched here serves the heading and the
// messages.
int show(const Parsed& p) {
    CMSDefinitions::SetMSDefinitions();
    applyDir(p);
    ShownConfig config;
    CString path = CMSDefinitions::GetDefaultConfigFilepath();
    if (!config.Read())
        return fail("cannot read the configuration file " + path.str());
    // Defaults shown for a file that is no configuration would pass for its content.
    if (config.entriesRead() == 0)
        return fail(path.str() + ": not a configuration: it holds none of its entries");
    std::printf("%s\n", path.GetString());
    for (const auto& f : config.fields())
        printField(f, "");
    for (int k = 0; k < CInstConfigFile::kPeakDisplayBlocks; ++k) {
        std::printf("PeakDisplay%d\n", k);
        for (const auto& f : config.peakFields(k))
            printField(f, "  ");
    }
    return 0;
}

// An existing configuration is read first, so its values are carried into the rewritten file. The
// order of calls that sets the paths is the same as in show.
int write(const Parsed& p) {
    const bool backup = p.has("--backup");
    const bool force = p.has("--force");
    CMSDefinitions::SetMSDefinitions();
    applyDir(p);
    CInstConfigFile config;
    CString path = CMSDefinitions::GetDefaultConfigFilepath();
    // Without a configuration yet, the defaults are written. A file that is there but could not
    // be read is not replaced by defaults unless asked: its passwords would be lost with it.
    if (fileExists(path)) {
        // Both tests are needed: Read can succeed on a file that holds none of the entries.
        bool read = config.Read() && config.entriesRead() > 0;
        // Such a read changed no field: --force writes the defaults.
        if (!read && !force)
            return fail("cannot read the configuration file " + path.str() +
                        "; nothing was written (--force writes the defaults over it)");
    }
    // --backup changes only where the result goes; the values still come from the configuration
    // itself.
    CString target = backup ? CMSDefinitions::GetDefaultConfigBackupFilepath() : path;
    // The folder is the mapped path up to its last slash, "/a/b" for "/a/b/c", and has to be there
    // before the file can be written.
    makeDirs(mapPath(target.str()).substr(0, mapPath(target.str()).find_last_of('/')));
    int ok = backup ? config.WriteBackupFile() : config.Write();
    if (!ok)
        return fail("cannot write " + target.str());
    std::printf("wrote %s\n", target.GetString());
    return 0;
}

// Must stay above reg: objects in one source file are initialized from top to bottom, and reg
// copies this option while it is being built. As both sub-commands use the same text, the help for
// "config" lists it once.
const Option kDir{"--dir", "DIR", "the configuration and its backup in folder DIR"};

// Both forms carry the name "config" and are told apart by sub, so each of them needs one.
const Register reg{
    {.name = "config",
     .sub = "show",
     .options = {kDir},
     .help = "every configuration entry and value",
     .run = show},
    {.name = "config",
     .sub = "write",
     .options = {{"--backup", "", "write the backup file instead of the configuration"},
                 kDir,
                 {"--force", "", "write the defaults over a file that cannot be read"}},
     .help = "rewrite the configuration (or its backup); a file it cannot read is kept unless "
             "--force",
     .run = write},
};

} // namespace
} // namespace ionwright::cli
