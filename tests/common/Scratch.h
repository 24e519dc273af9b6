#pragma once
// Scratch space for a test: a folder of its own under the process's home (set by
// TestEnvironment.cpp), small fixture files written into it, and environment variables changed
// for one scope.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace iwtest {

// A folder named after the running test or suite (and the label, when one is given), empty when
// made and removed when the object goes; it is kept when the test failed, to be looked at.
class Scratch {
public:
    Scratch();
    explicit Scratch(const std::string& label);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    // A path in the folder; nothing is made.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Writes the bytes as they are (folders on the way are made) and gives the file's path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // The names of what the folder holds, sorted.
    std::vector<std::string> names() const;

private:
    std::filesystem::path dir_;
};

// The running test's own scratch folder, made on first use and removed when the test ends;
// while a suite is set up (SetUpTestSuite), the suite's, removed when the suite ends.
Scratch& scratch();

// The whole file; empty when it cannot be read.
std::string readFile(const std::string& path);
// Writes the bytes as they are, making the folders on the way; false when it could not.
bool writeFile(const std::string& path, const std::string& bytes);

// Environment variables set or taken away for a scope, each put back as it was at the end.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::string& name, const std::string& value);
    void unset(const std::string& name);
    // Puts every variable back now.
    void restore();

private:
    void save(const std::string& name);
    std::map<std::string, std::optional<std::string>> saved_;
};

// A test with a scratch folder and an environment of its own, both undone when it ends.
class ScratchTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return scratch_.path(name); }
    std::string write(const std::string& name, const std::string& bytes) const {
        return scratch_.write(name, bytes);
    }
    static std::string read(const std::string& path) { return readFile(path); }

    Scratch scratch_;
    ScopedEnv env_;
};

} // namespace iwtest
