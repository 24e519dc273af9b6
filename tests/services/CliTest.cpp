// The command-line tool, run as separate processes as a user would.
#include <ionwright/outside/shm/AcquisitionInterfaceShare.h>
#include <ionwright/outside/shm/StatusShare.h>
#include <ionwright/outside/shm/detail/SharedMemory.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The status is the tool's exit code, or -1 when it could not be started or did not exit normally;
// out holds standard output and standard error mixed as they came.
struct CliRun {
    int status;
    std::string out;
};

// The arguments go through the shell as one string, so a caller must quote a path that may hold
// spaces, as the folder cases at the end of the file do.
CliRun cli(const std::string& args) {
    std::string cmd = std::string(std::getenv("IONWRIGHT_CLI")) + " " + args + " 2>&1";
    CliRun r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    // The pipe is read to its end before pclose waits for the tool; otherwise a tool with more
    // output than the pipe holds could not finish writing.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int s = pclose(p);
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return r;
}

class CliTest : public ::testing::Test {
protected:
    // The shares outlive the processes that write them, so each test removes them; otherwise the
    // next test could read the items or the scan left by this one.
    void TearDown() override {
        ionwright::removeStatusShare();
        ionwright::removeAcquisitionShare();
    }
};

} // namespace

TEST_F(CliTest, StatusItemSetByOneProcessIsReadByAnother) {
    struct Case {
        const char* set;
        const char* get;
    } cases[] = {
        {"status set 83 /data/lists", "/data/lists\n"},
        {"status set 28 5", "5\n"},
        {"status set 1 2.5", "2.5\n"},
        {"status set 1 2.5 --int", ""}, // not an integer
        {"status set 30 7 --string", "7\n"},
    };
    for (const auto& c : cases) {
        CliRun set = cli(c.set);
        // An empty expected text marks a write that must be refused as a usage error, with exit
        // code 2, so there is nothing to read back.
        if (*c.get == 0) {
            EXPECT_EQ(set.status, 2) << c.set;
            continue;
        }
        EXPECT_EQ(set.status, 0) << c.set << ": " << set.out;
        // "status set " is 11 characters long, so the two characters from there are the item: "83"
        // in the first case, and "1 " for item 1, where the shell drops the trailing space.
        std::string item = std::string(c.set).substr(11, 2);
        CliRun get = cli("status get " + item);
        EXPECT_EQ(get.status, 0) << get.out;
        EXPECT_EQ(get.out, c.get) << c.set;
    }
    // Asked in the test process, because the tool's printed 7 looks the same whether the item
    // holds text or a number.
    EXPECT_EQ(ionwright::statusItemKind(30), ionwright::StatusKind::Text);
    // Exit code 1 means a well-formed request without a result, 2 a request that is refused: 200
    // is an item number with no value yet, while 256 and x are not accepted as items.
    CliRun unset = cli("status get 200");
    EXPECT_EQ(unset.status, 1);
    EXPECT_NE(unset.out.find("not set"), std::string::npos);
    EXPECT_EQ(cli("status get 256").status, 2);
    EXPECT_EQ(cli("status get x").status, 2);
}

TEST_F(CliTest, ServerLookups) {
    CliRun port = cli("services port PRM_MGR_T");
    EXPECT_EQ(port.status, 0);
    EXPECT_EQ(port.out, "4108\n");
    CliRun none = cli("services port VAC_CTLR");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("Could not find port number (Server Name = VAC_CTLR )"),
              std::string::npos);
    CliRun host = cli("services host ACQM_H");
    EXPECT_EQ(host.status, 0);
    EXPECT_FALSE(host.out.empty());
    EXPECT_EQ(cli("services host INST_MON").status, 1); // no target name set
    EXPECT_EQ(cli("services port").status, 2);
}

TEST_F(CliTest, ShareDumpShowsThePublishedScan) {
    CliRun empty = cli("share dump");
    EXPECT_EQ(empty.status, 0);
    EXPECT_NE(empty.out.find("scan available: no"), std::string::npos);
    // The publisher stays in scope to the end of the test, so it still exists while the dump runs
    // in its own process.
    ionwright::AcquisitionPublisher pub;
    AcqScanRecord rec{};
    rec.dTime = 12.5;
    rec.nFunction = 2;
    float pts[3] = {1, 2, 3};
    // The 4 and the 3 agree with pts: four bytes for a float, three floats, the same point count
    // that is passed to PublishScan.
    ionwright::AcqArray arrays[] = {{pts, 4, 3}};
    ASSERT_EQ(pub.PublishScan(rec, 3, 50, 1500, arrays, {}), 1);
    int mode = 1;
    // The length of 4 is the size of mode in bytes; the dump has to turn these raw bytes back into
    // the number 1.
    CAcquisitionInterfaceShare::SetDataArea(63, &mode, 4);
    CliRun dump = cli("share dump");
    EXPECT_EQ(dump.status, 0);
    for (const char* line : {"time: 12.500 s", "function: 2", "data points: 3",
                             "mass range: 50 to 1500", "area 63 (multiple ion mode): 1"})
        EXPECT_NE(dump.out.find(line), std::string::npos) << line << "\n" << dump.out;
}

// The simulator's property block cut to nothing while it runs: the simulator replaces it and
// says so, and ends when it is told to, not by a bus error.
TEST_F(CliTest, SimulateSurvivesItsBlockBeingCut) {
    // The prefix is refreshed before the name is built, because the test later opens the
    // simulator's block by this name and both sides must arrive at the same one.
    ionwright::shm::refreshPrefix();
    const std::string example = std::string(std::getenv("IONWRIGHT_SOURCE_DIR")) +
                                "/examples/simulated-instrument/instrument.ini";
    const std::string block = ionwright::shm::objectName("rio", "Ionwright Demo");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    // The child does nothing but redirect its output and start the tool. If execl fails, _exit
    // leaves without running the test program's exit handlers or flushing its copied buffers.
    if (child == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        const char* cli = std::getenv("IONWRIGHT_CLI");
        // Runs until it is told to stop; the limit only bounds a test that fails.
        execl(cli, cli, "simulate", "--instrument", example.c_str(), "--seconds", "60", nullptr);
        _exit(127);
    }
    // The parent must give up its copy of the write end, or read would not report the end of the
    // output after the simulator has gone and closed would stay false.
    close(out[1]);
    // A failed ASSERT returns from the test at once, so the clean-up sits in a destructor. The
    // check for pid > 0 also covers a failed fork: kill with -1 would signal every process it may
    // reach.
    struct Reap {
        pid_t pid;
        int fd;
        ~Reap() {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
            close(fd);
        }
    } reap{child, out[0]};
    std::string text;
    bool closed = false;
    // Reads what the simulator says until `seen` holds or the pipe closes; a loaded machine
    // may take seconds to start or schedule it.
    auto readUntil = [&](const std::function<bool()>& seen) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!seen() && !closed && std::chrono::steady_clock::now() < until) {
            pollfd p{out[0], POLLIN, 0};
            // The wait is cut into steps of 100 ms so that the deadline is looked at even when the
            // simulator prints nothing.
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buf[4096];
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n > 0)
                text.append(buf, size_t(n));
            else
                closed = true;
        }
        // Asked once more, because the last text read may satisfy the condition just as the pipe
        // closes or the time runs out.
        return seen();
    };
    // The block is whole and in use once the simulator says it runs.
    ASSERT_TRUE(readUntil([&] { return text.find("simulating \"") != std::string::npos; })) << text;
    int fd = shm_open(block.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0) << block;
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_GT(st.st_size, 0);
    // Touching a mapped page beyond the end of its object raises SIGBUS, so a simulator that went
    // on using the old mapping would be killed here.
    EXPECT_EQ(ftruncate(fd, 0), 0);
    close(fd);
    EXPECT_TRUE(readUntil([&] { return text.find("is replaced") != std::string::npos; })) << text;
    ASSERT_EQ(kill(child, SIGTERM), 0);
    // A condition that is never met makes this read until the pipe closes or 20 seconds pass, so
    // text holds the closing summary checked below and the simulator is not blocked on a full
    // pipe.
    readUntil([] { return false; }); // to the end of its output
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The process is already collected and its number may be given to another, so the destructor
    // must not signal it; it then just closes the pipe.
    reap.pid = 0;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("writes recorded"), std::string::npos) << text;
    ionwright::shm::unlinkObject(block);
}

TEST_F(CliTest, SimulateRunsAndRefusesBadDefinitions) {
    std::string example = std::string(std::getenv("IONWRIGHT_SOURCE_DIR")) +
                          "/examples/simulated-instrument/instrument.ini";
    CliRun run = cli("simulate --instrument " + example + " --seconds 0.3");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("simulating \"Ionwright Demo\""), std::string::npos);
    EXPECT_NE(run.out.find("readback MCP_VOLTAGE_READBACK"), std::string::npos);
    CliRun missing = cli("simulate --instrument /nonexistent.ini --seconds 0");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("cannot open"), std::string::npos);
    // A negative time is a usage error and gives 2, unlike the definitions that cannot be run,
    // which give 1.
    EXPECT_EQ(cli("simulate --instrument " + example + " --seconds -1").status, 2);
    // A folder, and a definition without one property, are no instrument to run.
    const std::string home = std::getenv("IONWRIGHT_HOME");
    std::filesystem::create_directories(home);
    CliRun folder = cli("simulate --instrument '" + home + "' --seconds 0");
    EXPECT_EQ(folder.status, 1) << folder.out;
    EXPECT_NE(folder.out.find("is a folder"), std::string::npos) << folder.out;
    const std::string empty = home + "/no-properties.ini";
    // The file opens and parses as an instrument with a name, so the run gets as far as the check
    // for properties.
    if (FILE* f = std::fopen(empty.c_str(), "w")) {
        std::fputs("[instrument]\nname = Hollow\n", f);
        std::fclose(f);
    }
    CliRun none = cli("simulate --instrument '" + empty + "' --seconds 0");
    EXPECT_EQ(none.status, 1) << none.out;
    EXPECT_NE(none.out.find("defines no properties"), std::string::npos) << none.out;
}
