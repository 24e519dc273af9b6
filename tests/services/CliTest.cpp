// The command-line tool, run as separate processes as a user would.
#include "common/Scratch.h"
#include "common/ToolRunner.h"

#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>
#include <ionwright/outside/shm/StatusShare.h>
#include <ionwright/outside/shm/detail/SharedMemory.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using iwtest::runTool;
using iwtest::ToolResult;

// Shared memory outlives the processes that made it. Removing both shares after each test keeps
// one test's items from reaching the next, such as the dump test, which first expects that no scan
// is available.
class CliTest : public ::testing::Test {
protected:
    void TearDown() override {
        ionwright::removeStatusShare();
        ionwright::removeAcquisitionShare();
    }
};

} // namespace

TEST_F(CliTest, StatusItemSetByOneProcessIsReadByAnother) {
    // An empty get string marks a command that must be refused with status 2, so nothing is read
    // back for it. In the other cases the value is read by a second process, and the expected text
    // ends with the tool's line break.
    struct Case {
        std::vector<std::string> set; // the item is the third word
        const char* get;
    } cases[] = {
        {{"status", "set", "83", "/data/lists"}, "/data/lists\n"},
        {{"status", "set", "28", "5"}, "5\n"},
        {{"status", "set", "1", "2.5"}, "2.5\n"},
        {{"status", "set", "1", "2.5", "--int"}, ""}, // not an integer
        {{"status", "set", "30", "7", "--string"}, "7\n"},
    };
    for (const auto& c : cases) {
        ToolResult set = runTool(c.set);
        if (*c.get == 0) {
            EXPECT_EQ(set.status, 2) << c.set[2];
            continue;
        }
        EXPECT_EQ(set.status, 0) << c.set[2] << ": " << set.err;
        ToolResult get = runTool({"status", "get", c.set[2]});
        EXPECT_EQ(get.status, 0) << get.err;
        EXPECT_EQ(get.out, c.get) << c.set[2];
        EXPECT_EQ(get.err, "") << c.set[2];
    }
    // This process reads the kind from the share that the tool's process wrote. The --string
    // option made the item text, although 7 would also read as a number.
    EXPECT_EQ(ionwright::statusItemKind(30), ionwright::StatusKind::Text);
    // Item 200 is a valid number with nothing stored, which is status 1. Item 256 and the word x
    // are not items at all, which is status 2.
    ToolResult unset = runTool({"status", "get", "200"});
    EXPECT_EQ(unset.status, 1);
    EXPECT_NE(unset.err.find("not set"), std::string::npos);
    EXPECT_EQ(runTool({"status", "get", "256"}).status, 2);
    EXPECT_EQ(runTool({"status", "get", "x"}).status, 2);
}

TEST_F(CliTest, ServerLookups) {
    ToolResult port = runTool({"services", "port", "PRM_MGR_T"});
    EXPECT_EQ(port.status, 0);
    EXPECT_EQ(port.out, "4108\n");
    EXPECT_EQ(port.err, "");
    // For a name without a port the tool fails with 1, and the library's message comes on standard
    // output, not on the error stream.
    ToolResult none = runTool({"services", "port", "VAC_CTLR"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("Could not find port number (Server Name = VAC_CTLR )"),
              std::string::npos)
        << none.out;
    ToolResult host = runTool({"services", "host", "ACQM_H"});
    EXPECT_EQ(host.status, 0);
    // The answer depends on the machine the test runs on, so it only has to be non-empty.
    EXPECT_FALSE(host.out.empty());
    EXPECT_EQ(runTool({"services", "host", "INST_MON"}).status, 1); // no target name set
    EXPECT_EQ(runTool({"services", "port"}).status, 2);
}

TEST_F(CliTest, ShareDumpShowsThePublishedScan) {
    // Having no scan to show is a normal answer, not a failure, so the status is 0.
    ToolResult empty = runTool({"share", "dump"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_NE(empty.out.find("scan available: no"), std::string::npos);
    ionwright::AcquisitionPublisher pub;
    AcqScanRecord rec{};
    rec.dTime = 12.5;
    rec.nFunction = 2;
    float pts[3] = {1, 2, 3};
    // Three floats of 4 bytes each; the count matches the 3 passed to PublishScan, which the dump
    // shows as the data points.
    ionwright::AcqArray arrays[] = {{pts, 4, 3}};
    ASSERT_EQ(pub.PublishScan(rec, 3, 50, 1500, arrays, {}), 1);
    int mode = 1;
    // The 4 is the size of the int in bytes. The dump reads area 63 back by number and prints its
    // value, 1.
    CAcquisitionInterfaceShare::SetDataArea(63, &mode, 4);
    ToolResult dump = runTool({"share", "dump"});
    EXPECT_EQ(dump.status, 0);
    for (const char* line : {"time: 12.500 s", "function: 2", "data points: 3",
                             "mass range: 50 to 1500", "area 63 (multiple ion mode): 1"})
        EXPECT_NE(dump.out.find(line), std::string::npos) << line << "\n" << dump.out;
}

// The simulator's property block cut to nothing while it runs: the simulator replaces it and
// says so, and ends when it is told to, not by a bus error.
TEST_F(CliTest, SimulateSurvivesItsBlockBeingCut) {
    // The prefix is refreshed before objectName builds the block's name, because that name has to
    // match the one the simulator's process uses.
    ionwright::shm::refreshPrefix();
    const std::string example = std::string(std::getenv("IONWRIGHT_SOURCE_DIR")) +
                                "/examples/simulated-instrument/instrument.ini";
    const std::string block = ionwright::shm::objectName("rio", "Ionwright Demo");
    // Runs until it is told to stop; the limit only bounds a test that fails.
    iwtest::Process sim;
    ASSERT_TRUE(sim.startTool({"simulate", "--instrument", example, "--seconds", "60"}));
    // The block is whole and in use once the simulator says it runs; a loaded machine may take
    // seconds to start or schedule it.
    ASSERT_TRUE(sim.waitForOutput("simulating \"", 20000)) << sim.out() << sim.err();
    int fd = shm_open(block.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0) << block;
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    // A size above zero shows that the block was in use, so the cut that follows really takes
    // something away.
    EXPECT_GT(st.st_size, 0);
    // The simulator's mapping stays in place but has no memory behind it any more, so a plain
    // access to it would raise SIGBUS. The cut acts on the object itself, so the descriptor can be
    // closed straight away.
    EXPECT_EQ(ftruncate(fd, 0), 0);
    close(fd);
    EXPECT_TRUE(
        sim.waitFor([&] { return sim.err().find("is replaced") != std::string::npos; }, 20000))
        << sim.err();
    // Sent only after the replacement was reported, so the orderly end is checked on a simulator
    // that has already recovered.
    ASSERT_TRUE(sim.signal(SIGTERM));
    int status = -1;
    ASSERT_TRUE(sim.wait(20000, status)) << "it did not end when told to";
    // A status of 128 or more stands for death by a signal: 143 would be 143 - 128 = 15, SIGTERM
    // itself, meaning that the simulator had not handled it.
    ASSERT_LT(status, 128) << "ended by signal " << status - 128 << "\n" << sim.err();
    EXPECT_EQ(status, 0) << sim.err();
    EXPECT_NE(sim.out().find("writes recorded"), std::string::npos) << sim.out();
    // TearDown removes only the status and acquisition shares, so this block's name is removed
    // here.
    ionwright::shm::unlinkObject(block);
}

TEST_F(CliTest, SimulateRunsAndRefusesBadDefinitions) {
    std::string example = std::string(std::getenv("IONWRIGHT_SOURCE_DIR")) +
                          "/examples/simulated-instrument/instrument.ini";
    // The duration is passed as text, so that a value the tool must refuse can go through the same
    // call.
    auto simulate = [](const std::string& instrument, const char* seconds) {
        return runTool({"simulate", "--instrument", instrument, "--seconds", seconds});
    };
    ToolResult run = simulate(example, "0.3");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("simulating \"Ionwright Demo\""), std::string::npos);
    EXPECT_NE(run.out.find("readback MCP_VOLTAGE_READBACK"), std::string::npos);
    // Status 1 means that the definition cannot be used; status 2, as for the duration of -1
    // below, means that an argument is wrong.
    ToolResult missing = simulate("/nonexistent.ini", "0");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
    EXPECT_EQ(simulate(example, "-1").status, 2);
    // A folder, and a definition without one property, are no instrument to run.
    iwtest::Scratch scratch;
    ToolResult folder = simulate(scratch.dir(), "0");
    EXPECT_EQ(folder.status, 1) << folder.err;
    EXPECT_NE(folder.err.find("is a folder"), std::string::npos) << folder.err;
    // The file opens and names an instrument, so it is refused only because nothing in it is a
    // property.
    const std::string empty = scratch.write("no-properties.ini", "[instrument]\nname = Hollow\n");
    ToolResult none = simulate(empty, "0");
    EXPECT_EQ(none.status, 1) << none.err;
    EXPECT_NE(none.err.find("defines no properties"), std::string::npos) << none.err;
}
