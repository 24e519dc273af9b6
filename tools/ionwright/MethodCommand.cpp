// ionwright method show|new|check|set: look at, create, check and edit acquisition methods.
#include "Command.h"

#include <ionwright/extensions/AutotuneExtension.h>
#include <ionwright/extensions/ParameterList.h>
#include <ionwright/extensions/RioOptimiseExtension.h>
#include <ionwright/extensions/TimedEventsExtension.h>
#include <ionwright/method/BasicAcquisitionExperiment.h>
#include <ionwright/outside/ResourceModule.h>
#include <ionwright/platform/Paths.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace ionwright::cli {
namespace {

// Besides the printed captions, set builds section names from these strings by putting the
// function number directly after label(23004). They are compared with headings taken from the
// method file, so the text has to match those headings exactly.
std::string label(UINT id) {
    return loadStringResource(id);
}

// Reads a method; an extension whose data does not import ends the read with its message.
bool readMethod(CBasicAcquisitionExperiment& experiment, const std::string& path,
                std::string& error) {
    // Only a return of 1 counts as read. When Read returns anything else without throwing, error
    // stays empty, and the callers use that to decide whether there is a detail to add to their
    // message.
    CString file(path);
    try {
        return experiment.Read(file) == 1;
    } catch (const std::exception& e) {
        error = e.what();
    }
    return false;
}

// The whole text has to be a number: "12x" leaves end at the x and is refused. value may be
// overwritten even when the result is false.
bool parseNumber(const std::string& text, double& value) {
    if (text.empty())
        return false;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // make a good number fail.
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // strtod also accepts "inf" and "nan", which isfinite turns away; "1e999" is caught by errno.
    return errno == 0 && end && *end == '\0' && std::isfinite(value);
}

bool parseCount(const std::string& text, unsigned long& value) {
    // strtoul takes a minus sign and returns the negated value as a huge unsigned number, so a
    // text starting with one is refused before the call.
    if (text.empty() || text[0] == '-')
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

// The entries of a method file as "heading: name", by the parameter file's rule that a line
// without a comma is a heading. False when the file cannot be read.
bool entriesOf(const std::string& path, std::set<std::string>& entries) {
    std::ifstream in(mapPath(path), std::ios::binary);
    if (!in)
        return false;
    std::string line, heading;
    bool first = true;
    while (std::getline(in, line)) {
        // The library reads past a UTF-8 byte-order mark; so must this list.
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        first = false;
        // getline removes only the line feed. A carriage return left on a heading would become
        // part of every entry name under it, and files with different line endings would not
        // compare equal.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        // Under the heading "FUNCTION 1", the line "Start Mass,50.0" becomes "FUNCTION 1: Start
        // Mass". The value is left out, so comparing two lists finds missing names but not changed
        // values, and a name repeated in one section counts once.
        size_t comma = line.find(',');
        if (comma == std::string::npos)
            heading = line;
        else
            entries.insert((heading.empty() ? "" : heading + ": ") + line.substr(0, comma));
    }
    // The loop ends both at the end of the file and on a read error; only bad() tells a partial
    // list from a full one.
    return !in.bad();
}

// Writes the method to a scratch file and lists the entries of the file at path that the
// written method no longer holds: settings this library does not know are dropped by a write.
// renamed maps the section of a function in the file to its section after a move.
bool entriesLostByWriting(CAcquisitionExperiment& experiment, const std::string& path,
                          const std::map<std::string, std::string>& renamed,
                          std::vector<std::string>& lost, std::string& error) {
    std::set<std::string> read, after;
    if (!entriesOf(path, read)) {
        error = path + ": cannot be read";
        return false;
    }
    // Each entry where the written method should hold it, and as the file names it.
    std::map<std::string, std::string> before;
    // With "FUNCTION 2" renamed to "FUNCTION 3", the entry "FUNCTION 2: Start Mass" is stored
    // under the key "FUNCTION 3: Start Mass" and keeps its old name as the value.
    for (const std::string& entry : read) {
        size_t colon = entry.find(": ");
        // An entry without ": " stood above the first heading, belongs to no section and is
        // expected under its own name. Each entry is looked up once by its old section, so
        // functions that trade places do not get renamed twice.
        auto to = colon == std::string::npos ? renamed.end() : renamed.find(entry.substr(0, colon));
        before[to == renamed.end() ? entry : to->second + entry.substr(colon)] = entry;
    }
    std::error_code ec;
    // mkdtemp replaces the X characters in place, which is why the pattern is a writable string;
    // afterwards it holds the real folder name. If no temporary directory is found, ec is set and
    // mkdtemp is not called.
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "ionwright-set-XXXXXX");
    if (ec || !mkdtemp(pattern.data())) {
        error = "no scratch folder for checking the method";
        return false;
    }
    CString scratch(pattern + "/method.exp");
    experiment.EnableIOWarnings(0);
    // The scratch file is listed only if Save returned 1, and either step failing leaves written
    // false.
    bool written = experiment.Save(scratch) == 1 && entriesOf(scratch.str(), after);
    experiment.EnableIOWarnings(1);
    // The folder is removed before the result is tested, so the failure return below does not
    // leave it behind. Passing ec keeps a failed removal from throwing.
    std::filesystem::remove_all(pattern, ec);
    if (!written) {
        error = "the method could not be written";
        return false;
    }
    // Entries that only the written method has are ignored. A missing one is reported by the name
    // it has in the user's file, not by its name after the move.
    for (const auto& [expected, entry] : before)
        if (!after.count(expected))
            lost.push_back(entry);
    return true;
}

// An empty result means that the function has no extension, and show then leaves out the third
// column.
std::string extensionOf(CAcquisitionFunction& f) {
    CountedPointer<CFunctionExtension> ext = f.GetFunctionExtension();
    return ext ? ext->GetTypeID() : std::string();
}

int show(const Parsed& p) {
    const Args& args = p.args;
    CBasicAcquisitionExperiment experiment;
    std::string error;
    if (!readMethod(experiment, args[0], error))
        return fail(args[0] + ": not a readable method" + (error.empty() ? "" : ": " + error));

    auto line = [](const std::string& name, const std::string& value) {
        std::cout << name << ": " << value << "\n";
    };
    // %g keeps six significant digits, so 1234567 is shown as 1.23457e+06; this output is for
    // reading, not for copying exact values back.
    auto number = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", v);
        return std::string(text);
    };
    std::cout << label(22010) << "\n";
    line(label(22011), experiment.GetExperimentName().str());
    line(label(22013), experiment.GetDate().str());
    line(label(22015), experiment.GetVersion().str());
    line(label(22016), number(experiment.GetRunTime()));
    // Analog channels count from 1, and the number is joined directly to the caption. Channels
    // that are not enabled are left out, as are the second file and the negative calibration below
    // when their flags are off.
    for (int c = 1; c <= CAcquisitionExperiment::kAnalogChannels; ++c)
        if (experiment.GetAnalogChannelEnabled(c))
            line(label(22023) + std::to_string(c), experiment.GetAnalogChannelDescription(c).str());
    if (experiment.GetSecondFileFlag())
        line(label(22024), experiment.GetSecondFile().str());
    if (experiment.GetNegCalibrationEnabled())
        line(label(22111), experiment.GetNegCalibrationFilename().str());
    line(label(27043), std::to_string(experiment.GetDivertValveControl()));
    line(label(22115), number(experiment.GetReferenceRepeatFrequency()));
    line(label(22116), number(experiment.GetReferenceConeVoltage()));
    line(label(22119), number(experiment.GetReferenceScanTime()));
    line(label(24155), std::to_string(experiment.GetPositivePolarity()));
    line(label(24154), std::to_string(experiment.GetWMode()));
    line(label(24156), std::to_string(experiment.GetDREMode()));
    CountedPointer<CExperimentExtension> ext = experiment.GetExperimentExtension();
    if (ext)
        line("ExperimentExtension", ext->GetTypeID());
    line(label(22021), std::to_string(experiment.GetFunctionCount()));
    // Functions also count from 1, and the number printed here is the one that set takes as
    // FUNCTION.
    for (int n = 1; n <= experiment.GetFunctionCount(); ++n) {
        CAcquisitionFunction* f = experiment.GetFunction(unsigned(n));
        std::cout << n << "\t" << f->Describe().str();
        std::string type = extensionOf(*f);
        if (!type.empty())
            std::cout << "\t" << type;
        std::cout << "\n";
    }
    return 0;
}

// Realistic example functions: a full scan, a selected-ion function and a daughter-ion function.
CAcquisitionFunction* exampleFunction(CAcquisitionExperiment& experiment, unsigned int i) {
    // i counts from 0, so 0, 1 and 2 give function types 1, 2 and 3, and 3 starts the cycle again.
    // The function is not yet part of the experiment when it is returned; the caller has to insert
    // or delete it.
    const unsigned int kind = i % 3;
    CAcquisitionFunction* f = experiment.CreateFunction(FunctionType(kind + 1));
    // Staggered retention windows, one minute apart.
    const double start = double(i);
    // The function with i = 2 runs from 2 to 14. In a method of three the run time set by create
    // is 15, so the last window closes one minute before the run ends.
    f->SetStartTime(start);
    f->SetEndTime(start + 12.0);
    // Polarity alternates every function while the kind repeats every three, so six functions show
    // each kind in both polarities.
    f->SetPolarity(i % 2 ? POLARITY_NEGATIVE : POLARITY_POSITIVE);
    f->SetIonMode(ION_MODE_ES);
    switch (kind) {
    case 0:
        f->SetStartMass(50.0);
        f->SetEndMass(1200.0);
        f->SetScanTime(0.5);
        f->SetChannelDelay(0, 0.02);
        break;
    case 1: {
        static const double masses[] = {195.0877, 304.1543, 445.1200, 609.2807};
        f->SetScanTime(0.25);
        // The channel count is set before any channel is filled in, because the loop indexes the
        // channel array from 0 to 3. It has to agree with the length of masses.
        f->SetNumChannels(4);
        for (int c = 0; c < 4; ++c) {
            f->SetSirMass(c, masses[c]);
            f->GetSirStruct()[c].m_flDwellTime = 0.05;
            f->GetSirStruct()[c].m_flDelayTime = 0.005;
        }
        // Index 3 is the last channel, mass 609.2807.
        f->SetUseAsLockMass(3, true);
        break;
    }
    default: {
        static const double parents[] = {285.1, 311.2, 372.3};
        static const double daughters[] = {193.0, 162.1, 226.2};
        f->SetScanTime(0.3);
        // The two arrays are paired by index, so channel 0 goes from parent 285.1 to daughter
        // 193.0. Both need as many values as there are channels.
        f->SetNumChannels(3);
        for (int c = 0; c < 3; ++c) {
            f->SetSirMass(c, parents[c]);
            f->SetMRMDaughterMass(c, daughters[c]);
            f->GetSirStruct()[c].m_flDwellTime = 0.1;
            f->GetSirStruct()[c].m_flDelayTime = 0.01;
            f->GetSirStruct()[c].m_bChannelFlag = 1;
        }
        break;
    }
    }
    return f;
}

int create(const Parsed& p) {
    const Args& args = p.args;
    // The default goes through the same parsing as a given value. A count of 0 is accepted and
    // writes a method without functions.
    const std::string countText = p.value("--functions", "3");
    unsigned long count = 0;
    if (!parseCount(countText, count))
        return fail("--functions takes a count of functions, not \"" + countText + "\"", 2);
    if (count > CAcquisitionExperiment::kMaxFunctions)
        return fail("a method holds at most 1024 functions", 2);

    CBasicAcquisitionExperiment experiment;
    experiment.Init();
    experiment.SetExperimentName("Example method");
    // The last function starts at count - 1 and lasts 12, so this run time covers every window: 15
    // for the default three functions.
    experiment.SetRunTime(double(count) + 12.0);
    experiment.SetAnalogChannel(1, "UV 254 nm", 1);
    experiment.SetAnalogChannel(2, "Column pressure", 1);
    experiment.SetReferenceRepeatFrequency(10.0);
    experiment.SetReferenceSetMass(556.277);

    auto events = std::make_unique<CTimedEventsExtension>();
    events->setFlowRate(10.0);
    events->setSwState(0, "Open");
    events->getEvents().push_back({0.5, "Divert valve", "To waste"});
    events->getEvents().push_back({1.5, "Divert valve", "To source"});
    // release gives up the unique_ptr's hold as the counted pointer is built, so the extension is
    // not deleted twice.
    experiment.SetExperimentExtension(CountedPointer<CExperimentExtension>(events.release()));

    for (unsigned int i = 0; i < count; ++i) {
        CAcquisitionFunction* f = exampleFunction(experiment, i);
        // Only the first two functions get an extension, one of each kind, so the default method
        // also shows a function without one.
        if (i == 0) {
            CParameterList parameters;
            CParameterList::Parameter cone;
            cone.Name("Cone, V");
            cone.Property("CONE_VOLTAGE");
            cone.Value(30.0);
            cone.Min(5.0);
            cone.Max(80.0);
            parameters.Add(cone);
            f->SetFunctionExtension(CountedPointer<CFunctionExtension>(
                new CAutotuneExtension(3, 0.5, 1.0, 2.0, parameters)));
        } else if (i == 1) {
            f->SetFunctionExtension(CountedPointer<CFunctionExtension>(
                new CRioOptimiseExtension("CAPILLARY_VOLTAGE", 2.0, 4.0, 0.25, 2, true)));
        }
        // A function that was not accepted still belongs to this code and is deleted; an accepted
        // one is left to the experiment.
        if (!experiment.InsertFunction(f)) {
            delete f;
            return fail("could not add function " + std::to_string(i + 1));
        }
    }
    CString path(args[0]);
    // The target path is first touched here, so the failures above leave a file of that name as it
    // was.
    if (experiment.Save(path) != 1)
        return fail(args[0] + ": the method could not be written");
    std::cout << "wrote " << args[0] << " with " << experiment.GetFunctionCount() << " functions\n";
    return 0;
}

int check(const Parsed& p) {
    const Args& args = p.args;
    CBasicAcquisitionExperiment experiment;
    std::string error;
    // The result is kept rather than acted on at once, because the issues gathered during the read
    // are worth listing even when it failed.
    bool ok = readMethod(experiment, args[0], error);
    for (const auto& issue : experiment.GetReadIssues()) {
        // An issue with neither section nor entry concerns the file as a whole, so the path takes
        // the place of the section name.
        if (issue.section.empty() && issue.entry.empty()) {
            std::cout << args[0] << ": " << issue.problem << "\n";
            continue;
        }
        // An issue that names an entry but no section is listed under the general section's
        // caption, the same one that show prints first.
        std::cout << (issue.section.empty() ? label(22010) : issue.section);
        if (!issue.entry.empty())
            std::cout << ": " << issue.entry;
        std::cout << ": " << issue.problem << "\n";
    }
    if (!error.empty())
        std::cout << "extension: " << error << "\n";
    // The exit status follows the read alone: a method that was read but has issues lists them and
    // still returns 0.
    if (!ok) {
        std::cout << args[0] << ": read failed\n";
        return 1;
    }
    std::cout << args[0] << ": " << experiment.GetFunctionCount() << " functions read";
    if (!experiment.GetReadIssues().empty())
        std::cout << ", " << experiment.GetReadIssues().size() << " entries not in the file";
    std::cout << "\n";
    return 0;
}

// This text serves both as the help notes and as the message for an unknown key, so it has to
// change together with the key tests in set.
const char* const kKeys =
    "KEY is start-mass, end-mass, start-time, end-time, scan-time or ion-mode (VALUE e.g. ES+)";

// The change is made in memory, the functions are put in order, the loss check runs, and only then
// is the file saved. Every failure return before that last Save leaves the user's file unchanged.
int set(const Parsed& p) {
    const Args& args = p.args;
    const bool force = p.has("--force");
    unsigned long n = 0;
    // The number is checked before the file is read, and the upper limit keeps the later
    // conversions to unsigned and int in range.
    if (!parseCount(args[1], n) || n == 0 || n > CAcquisitionExperiment::kMaxFunctions)
        return fail("FUNCTION is a number from 1 to 1024", 2);
    const std::string& key = args[2];
    const std::string& text = args[3];

    CBasicAcquisitionExperiment experiment;
    std::string error;
    // Only a method that read completely is written back, so nothing in it is lost.
    if (!readMethod(experiment, args[0], error))
        return fail(args[0] + ": not a readable method" + (error.empty() ? "" : ": " + error));
    // A number within the limit can still exceed this method's count, such as 5 in a method of
    // three; the null pointer is how that shows.
    CAcquisitionFunction* f = experiment.GetFunction(unsigned(n));
    if (!f)
        return fail("the method has " + std::to_string(experiment.GetFunctionCount()) +
                    " functions");

    double value = 0.0;
    bool timing = false;
    if (key == "ion-mode") {
        // Both variables start from the function's present settings and are written back only
        // after the text has converted, so a bad text changes neither.
        InstrumentIonMode mode = f->GetIonMode();
        Polarity polarity = f->GetPolarity();
        if (!CAcquisitionFunction::ConvertStringToType(CString(text), mode, polarity))
            return fail("not an ion mode: " + text + " (ES+, ES-, API+, ...)", 2);
        f->SetIonMode(mode);
        f->SetPolarity(polarity);
    } else {
        // The number is parsed before the key is looked at, so an unknown key with a value that is
        // not a number gets the message about the number.
        if (!parseNumber(text, value))
            return fail("not a number: " + text, 2);
        if (key == "start-mass") {
            f->SetStartMass(value);
        } else if (key == "end-mass") {
            f->SetEndMass(value);
        } else if (key == "start-time") {
            f->SetStartTime(value);
            // Functions are ordered by time, so only the two time keys call for a new position.
            timing = true;
        } else if (key == "end-time") {
            f->SetEndTime(value);
            timing = true;
        } else if (key == "scan-time") {
            f->SetScanTime(value);
        } else {
            return fail("unknown key: " + key + "\n" + kKeys, 2);
        }
    }
    // Functions stay in time order.
    // Where each function's section was in the file.
    std::map<CAcquisitionFunction*, unsigned int> readAt;
    // Pointers identify the functions here because their numbers may change in the next step; the
    // map therefore has to be filled before CheckFunctionPosition runs.
    for (int i = 1; i <= experiment.GetFunctionCount(); ++i)
        readAt[experiment.GetFunction(unsigned(i))] = unsigned(i);
    int moved = 0;
    // A result other than 0 is taken as the function's new number and reported after the save; 0
    // means that it stayed where it was.
    if (timing)
        moved = experiment.CheckFunctionPosition(int(n));
    if (!force) {
        // If function 1 moves behind function 3, the map holds 1 to 3, 2 to 1 and 3 to 2. Without
        // it, entries of the moved sections could be reported as lost although they were only
        // renumbered.
        std::map<std::string, std::string> renamed;
        for (int i = 1; i <= experiment.GetFunctionCount(); ++i) {
            unsigned int was = readAt[experiment.GetFunction(unsigned(i))];
            if (was != unsigned(i))
                renamed[label(23004) + std::to_string(was)] = label(23004) + std::to_string(i);
        }
        std::vector<std::string> lost;
        std::string problem;
        // --force skips this whole step, including the scratch write, and not just the refusal.
        if (!entriesLostByWriting(experiment, args[0], renamed, lost, problem))
            return fail(problem);
        if (!lost.empty()) {
            for (const std::string& entry : lost)
                std::cerr << entry << "\n";
            return fail(args[0] + ": writing it back would drop the " +
                        std::to_string(lost.size()) +
                        " entries above; nothing was written (--force writes it anyway)");
        }
    }
    CString path(args[0]);
    if (experiment.Save(path) != 1)
        return fail(args[0] + ": the method could not be written");
    if (moved)
        std::cout << "function " << n << " is now function " << moved << "\n";
    return 0;
}

// The four entries share one name and are told apart by sub; the print subcommand registers itself
// under the same name from its own file. The unnamed namespace lets each command file have its own
// reg.
const Register reg{
    {.name = "method",
     .sub = "show",
     .args = {{"FILE"}},
     .help = "the general section and one line per function",
     .run = show},
    {.name = "method",
     .sub = "new",
     .args = {{"FILE"}},
     .options = {{"--functions", "N", "the number of example functions (default 3)"}},
     .help = "write an example method",
     .run = create},
    {.name = "method",
     .sub = "check",
     .args = {{"FILE"}},
     .help = "read a method and list every entry that failed",
     .run = check},
    {.name = "method",
     .sub = "set",
     .args = {{"FILE"}, {"FUNCTION"}, {"KEY"}, {"VALUE"}},
     .options = {{"--force", "",
                  "write even when entries this tool does not know would be dropped"}},
     .help = "change start-mass, end-mass, start-time, end-time, scan-time or ion-mode of one "
             "function; refuses to drop entries it does not know",
     .notes = kKeys,
     .run = set},
};

} // namespace
} // namespace ionwright::cli
