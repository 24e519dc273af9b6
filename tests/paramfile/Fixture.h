/*
 * Builds a directory path under homeDir() from the running test's suite and name, then empties it
 * in SetUp, so one test's files never meet another's. The helpers turn bare names into paths in
 * it, or into exact bytes.
 */
#pragma once
// A folder of its own for each test, and small files written into it.
#include <ionwright/ionwright.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class ParamFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(ionwright::homeDir()) / "paramfile" /
               (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    CString path(const std::string& name) const { return CString((dir_ / name).string()); }
    CString write(const std::string& name, const std::string& text) const {
        // Binary mode stores "\r\n" unchanged, and the temporary stream closes before the path is
        // returned.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return path(name);
    }
    static std::string read(const CString& p) {
        std::ifstream in(p.GetString(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::filesystem::path dir_;
};
