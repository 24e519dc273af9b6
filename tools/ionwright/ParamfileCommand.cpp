// ionwright paramfile: look into parameter files, and write one with every kind of entry.
#include "Command.h"

#include <ionwright/outside/FileStream.h>
#include <ionwright/paramfile/ParameterFile.h>

#include <cstdio>
#include <iostream>

namespace {
using namespace ionwright::cli;

// Kept apart from status 1, which get uses to say that an entry is absent.
constexpr int kUsage = 2;

bool takeDelimiter(const Parsed& p, char& delimiter) {
    if (!p.has("--delim"))
        return true;
    const std::string d = p.value("--delim");
    if (d.size() != 1)
        return false;
    delimiter = d[0];
    return true;
}

// Every entry in file order: the heading above it, its name and its value.
int dump(const Parsed& p) {
    const Args& args = p.args;
    char delimiter = ',';
    if (!takeDelimiter(p, delimiter))
        return fail("--delim takes one character", kUsage);
    fstreamS in(args[0].c_str(), fstreamS::in);
    if (!in.is_open())
        return fail("cannot open " + args[0], kUsage);
    std::string line, heading, out;
    while (in.getline(line)) {
        if (line.empty())
            continue;
        const size_t d = line.find(delimiter);
        if (d == std::string::npos) {
            heading = line;
            continue;
        }
        out.append(heading).append(1, '\t').append(line, 0, d).append(1, '\t').append(line, d + 1);
        out += '\n';
        if (out.size() > (1u << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (in.bad())
        return fail("cannot read " + args[0]);
    return 0;
}

int get(const Parsed& p) {
    const Args& args = p.args;
    const std::string section = p.value("--section"), end = p.value("--end");
    const bool cache = p.has("--cache");
    char delimiter = ',';
    if (!takeDelimiter(p, delimiter))
        return fail("--delim takes one character", kUsage);
    CParameterFile file(cache);
    file.SetDelimCharacter(delimiter);
    CString path(args[0].c_str());
    // Read-only: looking a value up must not need write access to the file.
    if (!file.Open(path, fstreamS::in, fstreamS::nocreate))
        return kUsage; // the file layer said why
    const CString name(args[1].c_str());
    // The last entry error tells an absent entry apart in either mode.
    file.SetLastEntryError(name + "\x01");
    CString value;
    file.FindAndReadEntry(name, value, section.c_str(), end.c_str());
    if (file.GetLastEntryError() == name)
        return 1;
    std::cout << value.str() << "\n";
    return 0;
}

// Writes a small method-like file through every output form of the library.
int demo(const Parsed& p) {
    const Args& args = p.args;
    CParameterFile file;
    CString path(args[0].c_str());
    if (!file.New(path))
        return 1;
    CUIntArray channels;
    for (UINT c : {1u, 2u, 4u})
        channels.Add(c);
    CStringArray labels;
    for (const char* l : {"Pressure", "Temperature"})
        labels.Add(l);

    file.OutputHeading(22010u);                                    // heading from a resource
    file.OutputParameter(22011u, CString("Demonstration method")); // resource name, text
    file.OutputParameter(22015u, 3u);                              // resource name, unsigned
    file.OutputParameter(22016u, 12.5);                            // resource name, general
    file.OutputParameter("Created By", CString("ionwright demo"));
    file.OutputParameter("Inlet Number", 2u);
    file.OutputParameter("Temperature Offset", -3);
    file.OutputParameter("Cone Voltage", 35.0);     // text name: four decimals
    file.OutputParameter("Mass Window", 0.02, 1e6); // two numbers
    file.OutputParameter("Lock Mass", 556.2771, 0.5, 1);
    file.OutputParameter("Detector", CString("Photomultiplier"), 1); // value and flag word
    file.OutputParameter("Gain", 2.5, 0);
    file.OutputParameterArray("Analog Channels", channels);
    file.OutputParameterArray("Analog Labels", labels);
    // Absent values are never written.
    file.OutputParameter("Not Written", CParameterFile::m_dDoubleNotInFile);
    file.OutputParameter("Not Written Either", CParameterFile::m_strStringNotInFile);
    file.OutputLine(1);
    file.OutputHeading("FUNCTION 1");
    file.OutputParameter("Type", CString("MS"));
    file.OutputParameter("Start Mass", 50.0);
    file.OutputParameter("End Mass", 1500.0);
    file.OutputParameter("Scan Time", 1.0);
    file.OutputHeading("FUNCTION 2");
    file.OutputParameter("Type", CString("MSMS"));
    file.OutputParameter("Start Mass", 100.0);
    if (!file.Close(true))
        return fail("cannot write " + args[0]);
    return 0;
}

Option delimOption() {
    return {"--delim", "C", "the character between name and value (default ,)"};
}

const Register reg{
    {.name = "paramfile",
     .sub = "dump",
     .args = {{"FILE"}},
     .options = {delimOption()},
     .help = "every entry: section TAB name TAB value, in file order",
     .run = dump},
    {.name = "paramfile",
     .sub = "get",
     .args = {{"FILE"}, {"NAME"}},
     .options = {{"--section", "S", "look from heading S on"},
                 {"--end", "E", "stop at heading E"},
                 {"--cache", "", "read the whole file once (cache mode) instead of scanning"},
                 delimOption()},
     .help = "one value; exit status 1 when absent",
     .run = get},
    {.name = "paramfile",
     .sub = "demo",
     .args = {{"FILE"}},
     .help = "write a file with every kind of entry",
     .run = demo},
};
} // namespace
