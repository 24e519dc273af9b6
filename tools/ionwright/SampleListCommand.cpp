// ionwright samplelist: shows the sample list interface file, or counts its samples.
#include "Command.h"

#include <ionwright/definitions/MSDefinitions.h>
#include <ionwright/instrument/SampleListInterface.h>
#include <ionwright/outside/FileStream.h>
#include <ionwright/outside/ResourceModule.h>
#include <ionwright/platform/NumberFormat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace ionwright::cli {
namespace {

// The guard lives until the return, so the string is loaded while the guard's resource context is
// in force.
std::string resourceName(UINT id) {
    ResourceContextGuard guard;
    return loadStringResource(id);
}

// Pads the name to 24 columns so that the values line up; a longer name is printed whole and
// pushes its value to the right.
void line(const std::string& name, const CString& value) {
    std::printf("%-24s %s\n", name.c_str(), value.GetString());
}

// Takes the fields as they stand and tests none of them, so show can also use it for a list that
// was read only in part.
void print(const CSampleListInterface& s) {
    std::printf("%s\n", s.GetSampleListFilename().GetString());
    line(resourceName(27003), s.m_strMethodFile);
    line(resourceName(27004), CString(std::to_string(s.m_nSampleNumber)));
    line(resourceName(27005), s.m_strText27005);
    line(resourceName(27006), s.m_strText27006);
    line(resourceName(27007), s.m_strText27007);
    line(resourceName(27008), s.m_strText27008);
    line(resourceName(27009), s.m_strText27009);
    line(resourceName(27010), s.m_strText27010);
    line(resourceName(27012), s.m_strUserName);
    line(resourceName(27013), s.m_strText27013);
    line(resourceName(27014), s.m_strBottle);
    line(resourceName(27015), s.m_strText27015);
    line(CSampleListInterface::SampleNumberTextEntryName().str(), s.m_strSampleNumberText);
    line(resourceName(27018), s.m_strText27018);
    line(resourceName(27038), s.m_strText27038);
    line(resourceName(27050), s.m_strHPLCFilename);
    line("Inlet File", s.m_strInletFile);
    line("Inlet Prerun", s.m_strInletPrerun);
    line("Inlet Postrun", s.m_strInletPostrun);
    line("Inlet Switch", s.m_strInletSwitch);
    line("FractionFile", s.m_strFractionFile);
    line("Reinjections", s.m_strReinjections);
    line("Spares", CString(std::to_string(s.m_saSpares.GetSize())));
    // Labels count from 1 while the array counts from 0: element 0 prints as Spare1. The masses
    // below follow the same rule.
    for (int i = 0; i < s.m_saSpares.GetSize(); ++i)
        line("Spare" + std::to_string(i + 1), s.m_saSpares[i]);
    for (int i = 0; i < s.GetNumMasses(); ++i)
        line("Mass" + std::to_string(i + 1), CString(formatGeneral(s.GetMassEntry(i), 10)));
}

// The list --file names, else the installation's; nullptr when it cannot be opened.
std::unique_ptr<CSampleListInterface> open(const Parsed& p) {
    CMSDefinitions::SetMSDefinitions();
    auto list = p.has("--file") ? std::make_unique<CSampleListInterface>(p.value("--file"))
                                : std::make_unique<CSampleListInterface>();
    FileInfo info;
    // A missing file and a directory are both refused here. The message is already out when
    // nullptr is returned, so callers just return 1.
    if (!fileInfo(list->GetSampleListFilename().str(), info) || !info.regular) {
        fail("cannot open " + list->GetSampleListFilename().str());
        return nullptr;
    }
    return list;
}

// Prints the bare number and nothing else, which lets a script use the output directly.
int count(const Parsed& p) {
    auto list = open(p);
    if (!list)
        return 1;
    std::printf("%d\n", list->NumOfSamples());
    return 0;
}

int show(const Parsed& p) {
    const Args& args = p.args;
    auto list = open(p);
    if (!list)
        return 1;
    int ok;
    if (args.empty()) {
        ok = list->Read();
    } else {
        char* end = nullptr;
        long n = std::strtol(args[0].c_str(), &end, 10);
        // An empty text needs its own test because strtol then leaves end on the terminator, as
        // after a good number. "12x" stops at x and is refused. An overflowing number comes back
        // as LONG_MAX or LONG_MIN and fails the range test, so errno is not needed, and the range
        // also makes the cast to int lossless.
        if (args[0].empty() || *end || n < 1 || n > 1000000)
            return fail("samplelist show: sample number expected, not " + args[0], 2);
        ok = list->Read(int(n));
    }
    // Printed before ok is tested, so a failed read still shows the fields that were filled; the
    // error then follows.
    print(*list);
    if (!ok)
        return fail("the sample list " + list->GetSampleListFilename().str() +
                    " could not be read in full");
    return 0;
}

Option fileOption() {
    return {"--file", "FILE", "this sample list file instead of the installation's"};
}

const Register reg{
    {.name = "samplelist",
     .sub = "show",
     .args = {{"N", Arity::Optional}},
     .options = {fileOption()},
     .help = "the sample list (sample N of several)",
     .run = show},
    {.name = "samplelist",
     .sub = "count",
     .options = {fileOption()},
     .help = "the number of samples in the list",
     .run = count},
};

} // namespace

} // namespace ionwright::cli
