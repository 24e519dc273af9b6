/*
 * Checks how Windows paths are mapped to host paths, how folders are made, and how a string list
 * answers an index outside it. The path tests first empty their own folder under homeDir(), so
 * leftovers of an earlier run cannot change the result. One of them steers the mapping through an
 * environment variable and removes it again before it ends.
 */
#include <ionwright/ionwright.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(Paths, DriveLettersMapAndCaseIsFound) {
    const auto root = std::filesystem::path(ionwright::homeDir()) / "paths";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Orbanta" / "Config");
    std::ofstream(root / "Orbanta" / "Config" / "Config.dat") << "x";
    ::setenv("IONWRIGHT_DRIVE_C", root.c_str(), 1);
    EXPECT_EQ(ionwright::mapPath("c:\\orbanta\\config\\config.dat"),
              (root / "Orbanta" / "Config" / "Config.dat").string());
    // A missing part keeps the case it is written in.
    EXPECT_EQ(ionwright::mapPath("C:/ORBANTA/New/File.txt"),
              (root / "Orbanta" / "New" / "File.txt").string());
    ::unsetenv("IONWRIGHT_DRIVE_C");
    EXPECT_EQ(ionwright::driveDir('d'), ionwright::homeDir() + "/drive_d");
}

TEST(Paths, MakeDirsRefusesAFileInTheWay) {
    const auto root = std::filesystem::path(ionwright::homeDir()) / "mk";
    std::filesystem::remove_all(root);
    EXPECT_TRUE(ionwright::makeDirs((root / "a" / "b").string()));
    EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "b"));
    // Making a folder that already exists counts as success.
    EXPECT_TRUE(ionwright::makeDirs((root / "a" / "b").string()));
    std::ofstream(root / "file") << "x";
    EXPECT_FALSE(ionwright::makeDirs((root / "file").string()));
    EXPECT_FALSE(ionwright::makeDirs((root / "file" / "sub").string()));
}

TEST(Collections, FindIndexOutOfRange) {
    CStringList l;
    l.AddTail("a");
    l.AddTail("b");
    // Two entries give the indices 0 and 1, so both neighbours of that range must yield null.
    EXPECT_EQ(l.FindIndex(-1), nullptr);
    EXPECT_EQ(l.FindIndex(2), nullptr);
    ASSERT_NE(l.FindIndex(1), nullptr);
    EXPECT_EQ(l.GetAt(l.FindIndex(1)), "b");
}
