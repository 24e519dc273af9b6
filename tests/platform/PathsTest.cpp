/*
 * Checks how Windows style paths become real ones, how folders are made, and that a list index
 * outside its range yields null. The path tests build a scratch tree and compare results with it.
 */
#include "common/Scratch.h"

#include <ionwright/ionwright.h>

#include <gtest/gtest.h>

#include <filesystem>

TEST(Paths, DriveLettersMapAndCaseIsFound) {
    iwtest::Scratch scratch;
    const auto& root = scratch.dir();
    scratch.write("Orbanta/Config/Config.dat", "x");
    iwtest::ScopedEnv env;
    env.set("IONWRIGHT_DRIVE_C", root);
    EXPECT_EQ(ionwright::mapPath("c:\\orbanta\\config\\config.dat"),
              (root / "Orbanta" / "Config" / "Config.dat").string());
    // A missing part keeps the case it is written in.
    EXPECT_EQ(ionwright::mapPath("C:/ORBANTA/New/File.txt"),
              (root / "Orbanta" / "New" / "File.txt").string());
    // With no variable set, a drive falls back to a folder in the home directory, named with the
    // lower case letter.
    env.unset("IONWRIGHT_DRIVE_C");
    EXPECT_EQ(ionwright::driveDir('d'), ionwright::homeDir() + "/drive_d");
}

TEST(Paths, MakeDirsRefusesAFileInTheWay) {
    iwtest::Scratch scratch;
    const std::filesystem::path root = scratch.path("mk"); // not made yet
    EXPECT_TRUE(ionwright::makeDirs((root / "a" / "b").string()));
    EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "b"));
    // Making folders that already exist counts as success, so callers need not check first.
    EXPECT_TRUE(ionwright::makeDirs((root / "a" / "b").string()));
    iwtest::writeFile(root / "file", "x");
    // A plain file is refused both as the last part and as a parent.
    EXPECT_FALSE(ionwright::makeDirs((root / "file").string()));
    EXPECT_FALSE(ionwright::makeDirs((root / "file" / "sub").string()));
}

TEST(Collections, FindIndexOutOfRange) {
    CStringList l;
    l.AddTail("a");
    l.AddTail("b");
    // A two-item list accepts 0 and 1, so -1 and 2 are the nearest misses on either side.
    EXPECT_EQ(l.FindIndex(-1), nullptr);
    EXPECT_EQ(l.FindIndex(2), nullptr);
    ASSERT_NE(l.FindIndex(1), nullptr);
    EXPECT_EQ(l.GetAt(l.FindIndex(1)), "b");
}
