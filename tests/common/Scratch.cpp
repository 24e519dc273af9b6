/*
 * Gives tests folders, small files and environment changes that are undone afterwards. A Scratch
 * takes a folder name built from the running test and its label, and holds that name in a
 * process-wide set until it is destroyed. The shared scratch() goes through a gtest listener,
 * which drops its folder when the test or suite ends. ScopedEnv remembers each variable's first
 * value and puts it back.
 */
#include "common/Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace iwtest {
namespace {

// Folders of the Scratch objects alive now: two in one test get names of their own.
std::set<std::string>& live() {
    // Built during the first Scratch constructor, so it outlives even a Scratch with static
    // lifetime, whose destructor still uses it.
    static std::set<std::string> folders;
    return folders;
}

// The running test, or the suite being set up, or nothing.
std::string runningTest() {
    const auto* unit = ::testing::UnitTest::GetInstance();
    std::string name = "process";
    if (const auto* info = unit->current_test_info())
        name = std::string(info->test_suite_name()) + "." + info->name();
    else if (const auto* suite = unit->current_test_suite())
        name = suite->name();
    // A slash would split the name into nested folders: "Inst/Suite.Case/0" becomes
    // "Inst_Suite.Case_0".
    std::replace(name.begin(), name.end(), '/', '_'); // parameterised tests
    return name;
}

fs::path scratchRoot() {
    const char* home = std::getenv("IONWRIGHT_HOME");
    return (home && *home ? fs::path(home) : fs::temp_directory_path()) / "scratch";
}

fs::path freshFolder(const std::string& label) {
    std::string name = runningTest() + (label.empty() ? "" : "." + label);
    fs::path dir = scratchRoot() / name;
    // While "Suite.Case.sandbox" is alive, the next one with that label gets
    // "Suite.Case.sandbox.2", then ".3".
    for (int n = 2; live().count(dir.string()); ++n)
        dir = scratchRoot() / (name + "." + std::to_string(n));
    live().insert(dir.string());
    std::error_code ec;
    // A folder kept by an earlier failure may still be here. Errors go into ec and are dropped, so
    // the path is returned even if nothing was made.
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return dir;
}

// Ends the test's own scratch folder with the test, and the one a suite made while it was set
// up with the suite.
class TestScratch : public ::testing::EmptyTestEventListener {
public:
    static TestScratch& instance() {
        static TestScratch* listener = [] {
            auto* l = new TestScratch;
            ::testing::UnitTest::GetInstance()->listeners().Append(l); // gtest owns it
            return l;
        }();
        return *listener;
    }
    Scratch& get() {
        // No test is current during suite set-up, so the folder made then goes in suite_ and
        // survives the OnTestEnd of each test.
        auto& slot = ::testing::UnitTest::GetInstance()->current_test_info() ? test_ : suite_;
        if (!slot)
            slot = std::make_unique<Scratch>();
        return *slot;
    }
    void OnTestEnd(const ::testing::TestInfo&) override { test_.reset(); }
    void OnTestSuiteEnd(const ::testing::TestSuite&) override { suite_.reset(); }

private:
    std::unique_ptr<Scratch> test_, suite_;
};

} // namespace

Scratch::Scratch() : dir_(freshFolder({})) {}

Scratch::Scratch(const std::string& label) : dir_(freshFolder(label)) {}

Scratch::~Scratch() {
    // The name is freed even if the folder is kept, so a later Scratch of the same name empties
    // it.
    live().erase(dir_.string());
    if (::testing::Test::HasFailure())
        return;
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::string Scratch::write(const std::string& name, const std::string& bytes) const {
    const std::string p = path(name);
    writeFile(p, bytes);
    return p;
}

std::vector<std::string> Scratch::names() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir_, ec))
        out.push_back(entry.path().filename().string());
    // Directory iteration has no set order.
    std::sort(out.begin(), out.end());
    return out;
}

Scratch& scratch() {
    return TestScratch::instance().get();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool writeFile(const std::string& path, const std::string& bytes) {
    const fs::path p(path);
    std::error_code ec;
    if (p.has_parent_path())
        fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing first brings out write errors that buffering would hide; a failed open also gives
    // false here.
    return bool(out.flush());
}

ScopedEnv::~ScopedEnv() {
    restore();
}

void ScopedEnv::restore() {
    for (const auto& [name, value] : saved_)
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    // Leaves nothing for the destructor to restore again, and lets a later set() record a fresh
    // value.
    saved_.clear();
}

void ScopedEnv::save(const std::string& name) {
    // The first value wins: after "x" is set to "1" and then "2", restore() brings back "x".
    if (saved_.count(name))
        return;
    const char* old = std::getenv(name.c_str());
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
}

void ScopedEnv::set(const std::string& name, const std::string& value) {
    save(name);
    ::setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnv::unset(const std::string& name) {
    save(name);
    ::unsetenv(name.c_str());
}

} // namespace iwtest
