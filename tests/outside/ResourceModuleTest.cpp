/*
 * Checks the string table that supplies file keys, headings, enumeration names, labels and
 * formats. The id groups at the top record how each text is used, and the tests derive their rules
 * from that use: keys must be distinct and free of their delimiter, and formats must take the
 * arguments their callers pass. The fixture starts each of its tests from the built-in texts by
 * clearing IONWRIGHT_STRINGS and reloading. A change to that variable is followed by
 * reloadStringResources() before the texts are looked at. The last two tests cover the table
 * parser and the resource context guard without the fixture.
 */
#include "common/Scratch.h"

#include <ionwright/outside/ResourceModule.h>
#include <ionwright/platform/CString.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ionwright::loadStringResource;

// A missing id becomes a marker holding its number. This avoids building a string from a null
// pointer and keeps two missing ids from looking like a repeated text.
std::string text(UINT id) {
    const char* s = ionwright::findStringResource(id);
    return s ? std::string(s) : std::string("<missing ") + std::to_string(id) + ">";
}

// The printf conversions of a format, in order: "s", "d", ".*f" is written "*f" (the star takes
// an argument of its own). A conversion the parser cannot follow shows as "?".
std::string conversions(const std::string& f) {
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%')
            continue;
        // Steps past the percent sign; a format that ends there has no conversion to read.
        if (++i >= f.size())
            return out + "?";
        // "%%" prints a percent sign and takes no argument, so it adds nothing to the result.
        if (f[i] == '%')
            continue;
        while (i < f.size() && std::string("-+ #0").find(f[i]) != std::string::npos)
            ++i;
        // Reads a width or a precision. Digits are dropped since they need no argument, but a star
        // is recorded because it consumes one.
        auto number = [&] {
            if (i < f.size() && f[i] == '*') {
                out += '*';
                ++i;
            }
            while (i < f.size() && f[i] >= '0' && f[i] <= '9')
                ++i;
        };
        number();
        if (i < f.size() && f[i] == '.') {
            ++i;
            number();
        }
        // Length modifiers are kept, because they change the type of argument expected: "%5.2lf"
        // gives "lf", not "f".
        while (i < f.size() && std::string("hlLqjzt").find(f[i]) != std::string::npos)
            out += f[i++];
        if (i >= f.size() || std::string("diouxXeEfFgGaAcspn").find(f[i]) == std::string::npos)
            return out + "?";
        out += f[i];
    }
    return out;
}

// Where each text is used, as the library's callers use it.
const std::map<int, UINT> kFunctionTypes = {
    {1, 22041},  {2, 22040},  {3, 22080},  {4, 22081},  {5, 22082},  {6, 22083},  {7, 22084},
    {8, 22085},  {9, 22086},  {10, 22087}, {11, 22088}, {12, 22089}, {13, 22090}, {14, 22091},
    {15, 22092}, {16, 22093}, {17, 22094}, {18, 22096}, {19, 22095}, {20, 22097}, {21, 22098},
    {22, 22099}, {23, 22100}, {24, 22101}, {25, 22102}, {26, 22103}, {27, 22104}, {28, 22105},
    {29, 22106}, {30, 22107}, {31, 22108}, {32, 27016}, {33, 27017}, {34, 22027}, {35, 22109},
    {36, 22110}, {38, 22114}, {40, 22117}, {41, 22121}, {42, 27045}, {43, 22118}, {44, 22403},
    {45, 22414}, {46, 22405}, {47, 22410}, {48, 22413}, {49, 50726}, {50, 22127}, {51, 22404},
    {52, 50727}, {53, 50728}, {54, 50734}, {55, 22129}, {56, 22130}, {57, 22131}, {58, 22132},
    {59, 22133}, {60, 22134}, {61, 22135}, {62, 22136}, {63, 22137}, {64, 50739}, {65, 57713},
    {66, 57714}, {67, 57716}};
// Kept out of kFunctionTypes, since this text must not match the name of any real type.
constexpr UINT kTypeNotSet = 22042;
const std::vector<UINT> kIonModes = {23021, 23022, 23023, 23024, 23025, 23026,
                                     23033, 23137, 23035, 23036, 23038, 23040};
const std::vector<UINT> kPolarities = {23019, 23020};
const std::vector<UINT> kSirModes = {23031, 23032};
const std::vector<UINT> kDataFormats = {23027, 23028, 23029};

// Complete keys of the general section. The prefixes below become keys once a number is added: 1
// to 8 for 22023, 1 to 4 for the other three.
const std::vector<UINT> kGeneralKeys = {22011, 22013, 22015, 22016, 22021, 22022, 22024,
                                        22026, 22038, 22111, 22115, 22116, 22119, 22124,
                                        22125, 22126, 24154, 24155, 24156, 27043};
const std::vector<UINT> kGeneralPrefixes = {22023, 22032, 22033, 22034};
const std::vector<UINT> kFunctionKeys = {
    23008, 23009, 23010, 23011, 23012, 23013, 23014, 23015, 23016, 23017, 23018, 23030, 23037,
    23119, 23121, 23122, 23123, 23124, 23132, 23144, 23134, 23117, 23129, 23118, 23142};
// Each of these is followed by a channel number; the test builds them for channels 1 to 32.
const std::vector<UINT> kChannelPrefixes = {23125, 23136, 23126, 23127, 23128, 23135};
// The function heading is followed by the function number, while the other two stand as they are.
constexpr UINT kGeneralHeading = 22010, kOptionalHeading = 22025, kFunctionHeading = 23004;
constexpr UINT kSetWord = 24202, kClearWord = 24203;

// These share one file with the peak display keys and the heading below, so all three are checked
// for repeats together.
const std::vector<UINT> kConfigKeys = {
    24002, 24044, 24005, 24006, 24007, 24008, 24009, 24010, 24011, 24019, 24021, 24018,
    24012, 24205, 24204, 24206, 24013, 24014, 24015, 24016, 24017, 24030, 24031, 24032,
    24033, 50733, 50741, 24039, 24040, 24041, 24042, 24043, 24045, 24046, 24047};
const std::vector<UINT> kPeakDisplayKeys = {26501, 26502, 26503, 26504, 26505, 26506};
constexpr UINT kConfigHeading = 24001;

const std::vector<UINT> kSampleListKeys = {27003, 27004, 27005, 27006, 27007, 27008, 27009, 27010,
                                           27012, 27013, 27014, 27015, 27018, 27038, 27050};

// Labels need to differ within one report page only; the same text may appear on both pages.
const std::vector<UINT> kExperimentLabels = {22053, 22054, 22055, 22056, 22062, 22063, 22112,
                                             22066, 22067, 22068, 50737, 50738, 27044, 22061};
const std::vector<UINT> kFunctionLabels = {23103, 23104, 23105, 23106, 23108, 23109,
                                           23110, 23111, 23112, 23113, 23114};
// These belong to no group with rules of its own: they must exist and hold no conversion.
const std::vector<UINT> kOtherTexts = {23001, 20002, 20003, 20004, 20005, 20006};

// Formats and the arguments their callers pass; every other text is shown or stored as it is
// and must hold no conversion at all.
const std::map<UINT, std::string> kFormats = {{24200, "s"}, {24201, "s"}, {22001, "s"},
                                              {22003, "s"}, {23003, "s"}, {27001, "s"}};

// A new group must be added here as well, or its ids are not checked for presence or for stray
// conversions. An id may occur twice in the result, which does no harm to either caller.
std::vector<UINT> allUsedIds() {
    std::vector<UINT> ids;
    for (auto& [v, id] : kFunctionTypes)
        ids.push_back(id);
    for (const auto* g :
         {&kIonModes, &kPolarities, &kSirModes, &kDataFormats, &kGeneralKeys, &kGeneralPrefixes,
          &kFunctionKeys, &kChannelPrefixes, &kConfigKeys, &kPeakDisplayKeys, &kSampleListKeys,
          &kExperimentLabels, &kFunctionLabels, &kOtherTexts})
        ids.insert(ids.end(), g->begin(), g->end());
    for (UINT id : {kTypeNotSet, kGeneralHeading, kOptionalHeading, kFunctionHeading, kSetWord,
                    kClearWord, kConfigHeading})
        ids.push_back(id);
    for (auto& [id, f] : kFormats)
        ids.push_back(id);
    return ids;
}

// Every text in a group differs, none is empty; returns the texts.
std::set<std::string> expectDistinct(const std::vector<UINT>& ids, const char* group) {
    std::set<std::string> seen;
    for (UINT id : ids) {
        std::string t = text(id);
        EXPECT_FALSE(t.empty()) << group << " " << id;
        // An EXPECT, so one run reports every repeat in the group and not just the first.
        EXPECT_TRUE(seen.insert(t).second) << group << ": " << id << " repeats \"" << t << "\"";
    }
    return seen;
}

// A file key: no delimiter, no blanks at its ends, so it reads back as written.
void expectKey(const std::string& key, char delimiter, const char* group) {
    EXPECT_EQ(key.find(delimiter), std::string::npos) << group << ": \"" << key << "\"";
    EXPECT_EQ(key.find_first_of("\r\n\t"), std::string::npos) << group << ": \"" << key << "\"";
    // front() and back() are undefined on an empty string, so this has to stop the function first.
    // It returns from this helper only; the calling test goes on.
    ASSERT_FALSE(key.empty()) << group;
    EXPECT_NE(key.front(), ' ') << group << ": \"" << key << "\"";
    EXPECT_NE(key.back(), ' ') << group << ": \"" << key << "\"";
}

// Reads the table from the source tree, so the loaded texts can be compared with the file itself.
// If the file cannot be opened the result is empty, which the caller asserts against.
std::string sourceTable() {
    namespace fs = std::filesystem;
    // The repository root, also when the test runs without IONWRIGHT_SOURCE_DIR.
    const char* dir = std::getenv("IONWRIGHT_SOURCE_DIR");
    // An empty variable counts as unset. The fallback climbs two levels from the folder of this
    // source file.
    fs::path root = dir && *dir ? fs::path(dir) : fs::path(__FILE__).parent_path() / ".." / "..";
    std::ifstream in(root / "resources" / "strings.tsv", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ResourceModule : public iwtest::ScratchTest {
protected:
    void SetUp() override {
        // An override file named in the caller's environment would replace texts and upset the
        // comparisons, so the variable goes before the reload that would read it.
        env_.unset("IONWRIGHT_STRINGS");
        ionwright::reloadStringResources();
    }
    void TearDown() override {
        // Restored before the reload, so that the texts loaded for later tests match the
        // environment again.
        env_.restore();
        ionwright::reloadStringResources();
    }
};

TEST_F(ResourceModule, EveryIdOfTheTableLoadsAsWritten) {
    std::string table = sourceTable();
    ASSERT_FALSE(table.empty());
    // A list and not a map, so that an id present twice in the file is still visible to the check
    // below.
    std::vector<std::pair<UINT, std::string>> rows;
    // The parser takes a plain function and a context pointer, so the lambda captures nothing and
    // reaches the rows through ctx. A true result means no line was malformed.
    EXPECT_TRUE(ionwright::parseStringTable(
        table,
        [](void* ctx, UINT id, std::string t) {
            static_cast<std::vector<std::pair<UINT, std::string>>*>(ctx)->emplace_back(id, t);
        },
        &rows));
    std::set<UINT> ids;
    for (auto& [id, t] : rows) {
        EXPECT_TRUE(ids.insert(id).second) << "id " << id << " appears twice";
        EXPECT_EQ(loadStringResource(id), t) << id;
        CString s;
        EXPECT_TRUE(s.LoadString(id)) << id;
        EXPECT_EQ(s.str(), t);
    }
    // The reverse direction: an id the library uses must have a row in the file.
    for (UINT id : allUsedIds())
        EXPECT_TRUE(ids.count(id)) << "id " << id << " is missing";
}

// The three ways to ask report absence differently: a null pointer, an empty string, and false
// from LoadString, which also clears the old contents.
TEST_F(ResourceModule, AbsentIdGivesNothing) {
    EXPECT_EQ(ionwright::findStringResource(4), nullptr);
    EXPECT_EQ(loadStringResource(4), "");
    CString s("left over");
    EXPECT_FALSE(s.LoadString(4));
    EXPECT_TRUE(s.IsEmpty());
}

TEST_F(ResourceModule, EnumerationTextsRoundTrip) {
    std::vector<UINT> types;
    for (auto& [v, id] : kFunctionTypes)
        types.push_back(id);
    // Types are read back by their text, so two types with the same name could not be told apart.
    auto typeTexts = expectDistinct(types, "function types");
    // The unset type is written but must never read back as a real type.
    EXPECT_FALSE(typeTexts.count(text(kTypeNotSet))) << text(kTypeNotSet);
    // Type names are stored as one delimited array entry.
    for (UINT id : types)
        expectKey(text(id), ',', "function types");
    expectKey(text(kTypeNotSet), ',', "function types");

    // The texts of these groups need to differ only within their own group.
    expectDistinct(kIonModes, "ion modes");
    expectDistinct(kPolarities, "polarities");
    expectDistinct(kSirModes, "SIR modes");
    expectDistinct(kDataFormats, "data formats");
    for (const auto* g : {&kIonModes, &kPolarities, &kSirModes, &kDataFormats})
        for (UINT id : *g)
            expectKey(text(id), ',', "enumeration");
    // The set-up dialog's data format box holds 10 characters.
    for (UINT id : kDataFormats)
        EXPECT_LE(text(id).size(), 10u) << id;
}

TEST_F(ResourceModule, MethodFileKeysAreDistinctAcrossTheWholeFile) {
    // General entries are looked up without a section, so they must not meet any function
    // entry, including the per-channel keys built from a prefix and the channel number.
    std::vector<std::string> keys;
    for (UINT id : kGeneralKeys)
        keys.push_back(text(id));
    // Numbered keys are built in full, because different prefixes can still meet: "A" with 12 and
    // "A1" with 2 would both give "A12".
    for (int n = 1; n <= 8; ++n)
        keys.push_back(text(22023) + std::to_string(n));
    for (int n = 1; n <= 4; ++n)
        for (UINT id : {22032u, 22033u, 22034u})
            keys.push_back(text(id) + std::to_string(n));
    // These names and the extension keys are literals, not table texts, but they share the file
    // and so take part in the comparison.
    for (int n = 1; n <= 8; ++n)
        keys.push_back("MUXAnalogOffset" + std::to_string(n));
    keys.push_back("ExperimentExtension");
    keys.push_back("ExperimentExtensionData");
    // Runs while the list holds general keys only; the ban on the word FUNCTION is not applied to
    // the function keys added afterwards.
    for (const auto& k : keys) {
        expectKey(k, ',', "general section");
        // The function sections begin at a heading holding this word.
        EXPECT_EQ(k.find("FUNCTION"), std::string::npos) << k;
    }
    for (UINT id : kFunctionKeys)
        keys.push_back(text(id));
    for (int n = 1; n <= 32; ++n) {
        std::string c = std::to_string(n);
        for (UINT id : kChannelPrefixes)
            keys.push_back(text(id) + c);
        // Two further forms that are not built alike: with channel 3 the first ends in "_2_3", the
        // second in "_23".
        keys.push_back(text(23125) + "_2_" + c);
        keys.push_back(text(23135) + "_2" + c);
    }
    keys.push_back("FunctionExtension");
    keys.push_back("FunctionExtensionData");
    // One set for both sections, so a general key that equals a function key is caught too.
    std::set<std::string> seen;
    for (const auto& k : keys) {
        expectKey(k, ',', "method file");
        EXPECT_TRUE(seen.insert(k).second) << "method file key \"" << k << "\" repeats";
    }
}

TEST_F(ResourceModule, MethodFileHeadingsAndFlagWords) {
    EXPECT_EQ(text(kGeneralHeading), "GENERAL INFORMATION");
    // A line without a comma is a heading to the entry cache.
    EXPECT_EQ(text(kOptionalHeading).find(','), std::string::npos);
    EXPECT_NE(text(kOptionalHeading), text(kGeneralHeading));
    // The number directly follows the heading text, and neither one digit nor four may bring in a
    // comma.
    for (int n : {1, 9, 1024}) {
        std::string section = text(kFunctionHeading) + std::to_string(n);
        EXPECT_EQ(section.find(','), std::string::npos);
        EXPECT_NE(section.find("FUNCTION"), std::string::npos) << section;
    }
    expectKey(text(kSetWord), ',', "flag words");
    expectKey(text(kClearWord), ',', "flag words");
    // If the two words were equal, a cleared flag could not be told from a set one.
    EXPECT_NE(text(kSetWord), text(kClearWord));
}

TEST_F(ResourceModule, ConfigurationAndSampleListKeys) {
    std::vector<UINT> config = kConfigKeys;
    config.insert(config.end(), kPeakDisplayKeys.begin(), kPeakDisplayKeys.end());
    // The heading joins the keys, so that no key can have the same text as the heading.
    config.push_back(kConfigHeading);
    expectDistinct(config, "configuration file");
    for (UINT id : config)
        expectKey(text(id), ',', "configuration file");

    auto sample = expectDistinct(kSampleListKeys, "sample list file");
    // Names that are not in the table group but must not be matched by one of its keys, as are the
    // numbered Mass and Spare names below.
    for (const char* fixed : {"Inlet File", "Inlet Prerun", "Inlet Postrun", "Inlet Switch",
                              "FractionFile", "Spares", "Reinjections"})
        EXPECT_FALSE(sample.count(fixed)) << fixed;
    for (int n = 1; n <= 30; ++n) {
        EXPECT_FALSE(sample.count("Mass" + std::to_string(n)));
        EXPECT_FALSE(sample.count("Spare" + std::to_string(n)));
    }
    for (const auto& k : sample) {
        expectKey(k, '=', "sample list file");
        // Sample headings are searched with "]" as the delimiter.
        EXPECT_EQ(k.find(']'), std::string::npos) << k;
        // rfind from position 0 tests the start only: it returns 0 when the key begins with
        // "[Sample", which would make it look like a heading.
        EXPECT_NE(k.rfind("[Sample", 0), 0u) << k;
    }
}

TEST_F(ResourceModule, ReportLabelsAreDistinctOnEachPage) {
    expectDistinct(kExperimentLabels, "experiment page");
    expectDistinct(kFunctionLabels, "function page");
}

TEST_F(ResourceModule, FormatsTakeTheArgumentsTheirCallersPass) {
    // Tries the helper itself first. In the second format the star and f give "*f", the next
    // conversion gives "lf" and "%%" adds nothing, hence "*flf".
    EXPECT_EQ(conversions("%s%d"), "sd");
    EXPECT_EQ(conversions("%.*f and %5.2lf 100%%"), "*flf");
    EXPECT_EQ(conversions("bad %"), "?");
    for (UINT id : allUsedIds()) {
        auto it = kFormats.find(id);
        // A stray percent sign in ordinary text is caught as well: in "100 % sure" the blank is
        // read as a flag and the s as a conversion, so the result is "s" and not empty.
        EXPECT_EQ(conversions(text(id)), it == kFormats.end() ? "" : it->second)
            << id << " \"" << text(id) << "\"";
    }
}

TEST_F(ResourceModule, OverrideFileReplacesSingleTexts) {
    // Taken before the override is loaded, to have the built-in texts for comparison later.
    std::string setWord = text(kSetWord), version = text(22015);
    // Three lines are usable: 24202, 24203 and the new id 61000. The others lack a tab or have an
    // id that is empty, not all digits, signed or too large, and are skipped without stopping the
    // load. In the 24203 line the backslash and t become a tab, and the carriage return is
    // dropped.
    const std::string file = write("override.tsv", "# local texts\n"
                                                   "24202\tJA\n"
                                                   "this line has no tab\n"
                                                   "\tno id\n"
                                                   "99x\tbad id\n"
                                                   "-5\tsigned id\n"
                                                   "99999999999\ttoo large\n"
                                                   "24203\tNEIN\\tNIE\r\n"
                                                   "61000\tadded text\n");
    env_.set("IONWRIGHT_STRINGS", file);
    ionwright::reloadStringResources();
    EXPECT_EQ(text(kSetWord), "JA");
    EXPECT_EQ(text(kClearWord), "NEIN\tNIE");
    EXPECT_EQ(text(61000), "added text");
    EXPECT_EQ(text(22015), version);
    EXPECT_EQ(text(kGeneralHeading), "GENERAL INFORMATION");
    // The digits before the x must not be taken as id 99, nor may -5 become 5. With a 32-bit UINT,
    // 99999999999 would wrap to 1215752191, and that id must be absent too.
    EXPECT_EQ(ionwright::findStringResource(99), nullptr);
    EXPECT_EQ(ionwright::findStringResource(5), nullptr);
    EXPECT_EQ(ionwright::findStringResource(UINT(99999999999ull)), nullptr);

    // A file that cannot be read leaves the built-in set whole.
    env_.set("IONWRIGHT_STRINGS", path("absent.tsv"));
    ionwright::reloadStringResources();
    EXPECT_EQ(text(kSetWord), setWord);
    // The reload starts afresh, so the id added by the earlier override is gone.
    EXPECT_EQ(ionwright::findStringResource(61000), nullptr);
}

// A text whose conversions differ from the built-in one would make printf read arguments that were
// not passed. The 24200 line yields "ssn" against "s", so the built-in text stays; 24201 yields
// "s" and is taken. Id 61001 has no built-in text to match, so its %s is refused.
TEST_F(ResourceModule, OverrideMustTakeTheArgumentsOfTheBuiltInText) {
    const std::string openFailure = text(24200); // one %s: the path
    const std::string file =
        write("formats.tsv", "24200\tDatei %s %s %n\n" // more conversions than callers pass
                             "24201\tKann %s nicht anlegen (100%%)\n" // same conversions: taken
                             "61001\tnew text with %s\n");            // a new id takes no arguments
    env_.set("IONWRIGHT_STRINGS", file);
    ionwright::reloadStringResources();
    EXPECT_EQ(text(24200), openFailure);
    EXPECT_EQ(text(24201), "Kann %s nicht anlegen (100%%)");
    EXPECT_EQ(ionwright::findStringResource(61001), nullptr);
}

TEST(ResourceTable, MalformedLinesAreSkippedAndReported) {
    std::map<UINT, std::string> got;
    auto add = [](void* ctx, UINT id, std::string t) {
        (*static_cast<std::map<UINT, std::string>*>(ctx))[id] = t;
    };
    // Comments and blank lines are not errors, and neither is an empty text as for id 2. In the
    // table, two backslashes stand for one, and a backslash with n for a line break.
    EXPECT_TRUE(ionwright::parseStringTable("# c\n\n1\ta\\\\b\\nc\n2\t\n", add, &got));
    EXPECT_EQ(got, (std::map<UINT, std::string>{{1, "a\\b\nc"}, {2, ""}}));
    got.clear();
    // An id must start with a digit, so the leading blank and the plus sign are refused along with
    // the line without a tab. The result is false, yet the good lines are still delivered,
    // including the last one, which has no line end.
    EXPECT_FALSE(ionwright::parseStringTable(" 3\tx\n4\ty\n+5\tz\nno\n6\tw", add, &got));
    EXPECT_EQ(got, (std::map<UINT, std::string>{{4, "y"}, {6, "w"}}));
}

// The end of an inner guard must not end the outer one's context.
TEST(ResourceContext, GuardsNestAndRestore) {
    using ionwright::ResourceContextGuard;
    EXPECT_FALSE(ResourceContextGuard::libraryContextCurrent());
    {
        ResourceContextGuard outer;
        EXPECT_TRUE(ResourceContextGuard::libraryContextCurrent());
        {
            ResourceContextGuard inner;
            EXPECT_TRUE(ResourceContextGuard::libraryContextCurrent());
        }
        EXPECT_TRUE(ResourceContextGuard::libraryContextCurrent());
        CString s;
        // Loading a text must leave the context as it found it: still current inside a guard, and
        // still not current outside, as checked at the end.
        s.LoadString(kGeneralHeading);
        EXPECT_TRUE(ResourceContextGuard::libraryContextCurrent());
    }
    EXPECT_FALSE(ResourceContextGuard::libraryContextCurrent());
    CString s;
    s.LoadString(kGeneralHeading);
    EXPECT_FALSE(ResourceContextGuard::libraryContextCurrent());
}

} // namespace
