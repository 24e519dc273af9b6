// ionwright probe-server and ionwright probe watch, run as the built tool.
#include "common/EventTestSupport.h"
#include "common/RegistrySandbox.h"

#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/outside/events/EventService.h>
#include <ionwright/outside/events/ProbeRampServer.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class ProbeCliTest : public iwtest::RegistrySandbox {
protected:
    void SetUp() override {
        RegistrySandbox::SetUp();
        testing::internal::CaptureStdout();
        initialiseRegistry("Maldi-TOF");
        testing::internal::GetCapturedStdout();
    }
    static std::string machine(const char* name) {
        char buffer[256];
        readMachineSetting(name, buffer);
        return buffer;
    }
};

// The tool started in the background, its output going to a file.
struct Background {
    explicit Background(const std::vector<std::string>& words) {
        out = std::filesystem::temp_directory_path() /
              ("iw-probe-" + std::to_string(::getpid()) + ".out");
        const char* cli = std::getenv("IONWRIGHT_CLI");
        fflush(nullptr);
        pid = ::fork();
        if (pid == 0) {
            int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            std::vector<char*> argv{const_cast<char*>(cli)};
            for (const auto& w : words)
                argv.push_back(const_cast<char*>(w.c_str()));
            argv.push_back(nullptr);
            ::execv(cli, argv.data());
            ::_exit(127);
        }
    }
    int wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string output() const {
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    ~Background() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            wait();
        }
        std::filesystem::remove(out);
    }
    pid_t pid = -1;
    std::filesystem::path out;
};

} // namespace

TEST_F(ProbeCliTest, ServerRegistersItselfServesAndPutsTheSettingsBack) {
    ASSERT_EQ(writeMachineSetting("TARGET_NAME_1", "tofbox"), 0);
    Background server({"probe-server", "--port", "0", "--period", "20", "--seconds", "30"});
    ASSERT_TRUE(iwtest::waitUntil([] { return !machine("PRM_MGR_T_PORT").empty(); }));
    EXPECT_EQ(machine("TARGET_NAME_1"), "127.0.0.1");
    const int port = std::atoi(machine("PRM_MGR_T_PORT").c_str());
    ASSERT_GT(port, 0);

    // A client of our own registers and gets statuses of 40 bytes.
    void* ctx = clientConnectToEvntCntxt(uint16_t(port), "127.0.0.1", nullptr, nullptr);
    ASSERT_NE(ctx, nullptr);
    static ionwright::ProbeRampStatus got{};
    static int size = -1;
    eventClientHandleReply(
        ctx, ionwright::kProbeStatusReply,
        [](void* c, void* data, void*) {
            size = ionwright::clientReplySize(c);
            std::memcpy(&got, data, sizeof got);
        },
        nullptr);
    ASSERT_EQ(_EventSendRequestToContext_(ctx, ionwright::kProbeRegisterRequest,
                                          ionwright::kProbeRegisterEvent, nullptr, 0),
              1);
    ASSERT_EQ(clientWaitForReplyFromEvntCntxt(ctx), 1);
    ASSERT_EQ(clientWaitForReplyFromEvntCntxt(ctx), 1);
    EXPECT_EQ(size, 40);
    EXPECT_GE(got.nSequence, 1);
    EXPECT_EQ(got.nFlags & ionwright::kProbeInserted, ionwright::kProbeInserted);
    clientDisconnectFromEvntCntxt(ctx);

    ::kill(server.pid, SIGTERM);
    EXPECT_EQ(server.wait(), 0) << server.output();
    const std::string out = server.output();
    EXPECT_NE(out.find("registered as PRM_MGR_T"), std::string::npos) << out;
    EXPECT_NE(out.find("1 registrations"), std::string::npos) << out;
    EXPECT_EQ(machine("TARGET_NAME_1"), "tofbox");
    EXPECT_EQ(machine("PRM_MGR_T_PORT"), "");
}

TEST_F(ProbeCliTest, WatchPrintsStatusesAsTheyLand) {
    ionwright::ProbeRampServer server;
    ionwright::ProbeRampServer::Options o;
    o.period = std::chrono::milliseconds(20);
    ASSERT_TRUE(server.start(o));
    ASSERT_EQ(writeMachineSetting("TARGET_NAME_1", "127.0.0.1"), 0);
    ASSERT_EQ(writeMachineSetting("PRM_MGR_T_PORT", std::to_string(server.port()).c_str()), 0);
    auto r = iwtest::runTool({"probe", "watch", "--seconds", "0.5"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("following PRM_MGR_T"), std::string::npos) << r.out;
    size_t lines = 0;
    for (size_t at = r.out.find("status "); at != std::string::npos;
         at = r.out.find("status ", at + 1))
        ++lines;
    EXPECT_GE(lines, 3u) << r.out;
    EXPECT_NE(r.out.find("idle"), std::string::npos) << r.out;
    EXPECT_EQ(server.registrations(), 1u);
    EXPECT_TRUE(iwtest::waitUntil([&] { return server.server().clientCount() == 0; }));
}

TEST_F(ProbeCliTest, WatchWithoutAServerFails) {
    unsigned short closedPort = 0;
    {
        iwtest::RawPeerServer gone;
        closedPort = gone.port();
    }
    ASSERT_EQ(writeMachineSetting("TARGET_NAME_1", "127.0.0.1"), 0);
    ASSERT_EQ(writeMachineSetting("PRM_MGR_T_PORT", std::to_string(closedPort).c_str()), 0);
    auto r = iwtest::runTool({"probe", "watch", "--seconds", "0.2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Could not connect to probe ramp server"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("not following"), std::string::npos) << r.err;
    auto bad = iwtest::runTool({"probe", "watch", "--seconds", "soon"});
    EXPECT_EQ(bad.status, 2);
    auto badPort = iwtest::runTool({"probe-server", "--port", "70000"});
    EXPECT_EQ(badPort.status, 2);
}
