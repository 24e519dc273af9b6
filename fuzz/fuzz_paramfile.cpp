// A parameter file of fuzzed bytes, opened in cache or scan mode and read through every read
// form, with names, headings and end markers taken from the file's own lines.
#include "FuzzSupport.h"

#include <ionwright/paramfile/ParameterFile.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    iwfuzz::setUp();
    return 0;
}

namespace {

// The argument types choose the overload, so this order goes through the required, optional and
// array forms one by one. The variables are shared, so a later call starts with what an earlier
// one left in them. Results are ignored, since a missing entry is as good an outcome as a found
// one.
void readEverything(CParameterFile& file, const CString& name, const char* section,
                    const char* end) {
    CString text;
    unsigned int u = 0;
    int i = 0;
    long l = 0;
    float f = 0;
    double d = 0, d2 = 0;
    int flag = 0;
    CUIntArray uints;
    CStringArray strings;
    file.FindAndReadEntry(name, text, section, end);
    file.FindAndReadEntry(name, u, section, end);
    file.FindAndReadEntry(name, i, section, end);
    file.FindAndReadEntry(name, l, section, end);
    file.FindAndReadEntry(name, f, section, end);
    file.FindAndReadEntry(name, d, section, end);
    file.FindAndReadOptionalEntry(name, text, section, end);
    file.FindAndReadOptionalEntry(name, u, section, end);
    file.FindAndReadOptionalEntry(name, i, section, end);
    file.FindAndReadOptionalEntry(name, d, section, end);
    file.FindAndReadOptionalEntry(name, d, d2, section, end);
    file.FindAndReadOptionalEntry(name, d, d2, flag, section, end);
    file.FindAndReadOptionalEntry(name, text, flag, section, end);
    file.FindAndReadOptionalEntry(name, d, flag, section, end);
    file.FindAndReadArray(name, uints, section, end);
    file.FindAndReadArray(name, strings, section, end);
    file.FindAndReadOptionalArray(name, uints, section, end);
}

// The same idea for the overloads that take a numeric id instead of a name, here without the
// arrays and the forms with a flag.
void readById(CParameterFile& file, UINT id, const char* section, const char* end) {
    CString text;
    unsigned int u = 0;
    int i = 0;
    long l = 0;
    float f = 0;
    double d = 0, d2 = 0;
    file.FindAndReadEntry(id, text, section, end);
    file.FindAndReadEntry(id, u, section, end);
    file.FindAndReadEntry(id, i, section, end);
    file.FindAndReadEntry(id, l, section, end);
    file.FindAndReadEntry(id, f, section, end);
    file.FindAndReadEntry(id, d, section, end);
    file.FindAndReadOptionalEntry(id, text, section, end);
    file.FindAndReadOptionalEntry(id, u, section, end);
    file.FindAndReadOptionalEntry(id, i, section, end);
    file.FindAndReadOptionalEntry(id, d, section, end);
    file.FindAndReadOptionalEntry(id, d, d2, section, end);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    iwfuzz::Picker pick(data, size);
    // Bit 0 chooses cache mode and bit 1 the delimiter: 0 means scan mode with a comma, 3 means
    // cache mode with an equals sign. The other bits have no effect.
    const uint8_t mode = pick.byte();
    const bool cacheMode = mode & 1;
    const char delimiter = (mode & 2) ? '=' : ',';
    const std::string_view bytes = pick.rest();

    static const std::string path = iwfuzz::scratchPath("fuzz.par");
    iwfuzz::writeFile(path, bytes);

    // Names, headings and end markers from the first lines of the file.
    std::vector<std::string> names{"a", ""}, sections{""}, ends{""};
    // Looks at no more than six lines, which also bounds the nested loops below: three names, two
    // headings and one end marker give 5 x 3 x 2 = 30 calls of readEverything at most.
    size_t at = 0;
    for (int n = 0; n < 6 && at < bytes.size(); ++n) {
        size_t nl = bytes.find('\n', at);
        // A last line without a newline runs to the end of the bytes, and the next statement then
        // moves at there, which ends the loop.
        std::string line(bytes.substr(at, nl == std::string_view::npos ? nl : nl - at));
        at = nl == std::string_view::npos ? bytes.size() : nl + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line with the delimiter gives the text before it as a name. Other lines fill the two
        // free heading places first, then the one for an end marker, and are ignored after that.
        // With a comma, the lines "x,1" and "[s]" give the name x and the heading [s].
        size_t delim = line.find(delimiter);
        if (delim != std::string::npos)
            names.push_back(line.substr(0, delim));
        else if (sections.size() < 3)
            sections.push_back(line);
        else if (ends.size() < 2)
            ends.push_back(line);
    }

    CParameterFile file(cacheMode);
    file.setMessageBoxesEnabled(0);
    // This must be the delimiter that split the lines above, or the names taken from them would
    // not be the ones the file is searched for.
    file.SetDelimCharacter(delimiter);
    CString p(path.c_str());
    if (!file.Open(p))
        return 0;
    for (const auto& section : sections) {
        for (const auto& end : ends) {
            for (const auto& name : names)
                readEverything(file, CString(name.c_str()), section.c_str(), end.c_str());
            readById(file, 22010u, section.c_str(), end.c_str());
            // Comes before the lookups in the buffer, which use the same heading and end marker.
            file.ReadBufferEntries(section.c_str(), end.c_str());
            CString value;
            for (const auto& name : names)
                file.FindAndReadEntryInBuffer(CString(name.c_str()), value, section.c_str(),
                                              end.c_str());
        }
    }
    // Null pointers are a case of their own; the loops above pass empty strings but never null.
    readEverything(file, CString("a"), nullptr, nullptr);
    file.Close();
    return 0;
}
