/*
 * Runs the tool's paths command on a sandboxed registry and checks the table it prints, one name,
 * tab and value to a line. The registry values are planted before the run, because the command
 * works the paths out from them.
 */
#include "common/RegistrySandbox.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using PathsCommand = iwtest::RegistrySandbox;

TEST_F(PathsCommand, PrintsTheTableAfterStartUp) {
    iwtest::writeString(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Orbanta", "Root", "e:\\root");
    iwtest::writeString(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Tuner\\V3", "MS_PARA", "d:\\inst");
    // This value names the subkey to use: V3 leads to MS_PARA there, d:\inst, and so to
    // d:\inst\config.dat in the table.
    iwtest::writeString(HKEY_LOCAL_MACHINE, "Software\\Dravix\\Tuner", "LAST_VERSION_INSTALLED",
                        "V3");
    auto r = iwtest::runTool({"paths", "--product", "Tuner"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int count = 0;
    bool sawConfig = false, sawProject = false;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_NE(line.find('\t'), std::string::npos) << line;
        sawConfig |= line == "m_strDefaultConfigFilepath\td:\\inst\\config.dat";
        sawProject |= line == "m_strProjectPath\te:\\root\\default.pro";
    }
    // The count is exact, so a path added to or dropped from the table has to be matched here.
    EXPECT_EQ(count, 48);
    EXPECT_TRUE(sawConfig) << r.out;
    EXPECT_TRUE(sawProject) << r.out;

    // Without a known version the location's messages go to standard error, not the table.
    r = iwtest::runTool({"paths", "--product", "Other"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("initialiseRegistry"), std::string::npos);
    EXPECT_NE(r.err.find("initialiseRegistry:Version unspecified"), std::string::npos);
}

} // namespace
