#pragma once
// A folder of its own for each test, and small files written into it.
#include "common/Scratch.h"

#include <ionwright/ionwright.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ParamFileTest : public iwtest::ScratchTest {
protected:
    CString path(const std::string& name) const { return CString(ScratchTest::path(name)); }
    CString write(const std::string& name, const std::string& text) const {
        return CString(ScratchTest::write(name, text));
    }
    static std::string read(const CString& p) { return iwtest::readFile(p.str()); }
    const std::filesystem::path& dir_ = scratch_.dir();
};
