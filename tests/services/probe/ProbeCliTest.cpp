// ionwright probe-server and ionwright probe watch, run as the built tool.
#include "common/EventTestSupport.h"
#include "common/RegistrySandbox.h"
#include "common/ToolRunner.h"

#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/outside/events/EventService.h>
#include <ionwright/outside/events/ProbeRampServer.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

// The tool runs as a separate process but works with the same sandbox settings as the test, so
// each side can see what the other writes.
class ProbeCliTest : public iwtest::RegistrySandbox {
protected:
    void SetUp() override {
        // The sandbox has to be in place before initialiseRegistry, so that its writes land there.
        // The capture around that call only hides its output.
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

} // namespace

TEST_F(ProbeCliTest, ServerRegistersItselfServesAndPutsTheSettingsBack) {
    // A marker value, which the server replaces while it runs and has to put back when it ends.
    ASSERT_EQ(writeMachineSetting("TARGET_NAME_1", "tofbox"), 0);
    iwtest::Process server;
    // Port 0 lets the system pick a free port; the real number is then read from PRM_MGR_T_PORT.
    // The 30 seconds only bound a run that is not stopped.
    ASSERT_TRUE(
        server.startTool({"probe-server", "--port", "0", "--period", "20", "--seconds", "30"}));
    ASSERT_TRUE(iwtest::waitUntil([] { return !machine("PRM_MGR_T_PORT").empty(); }));
    EXPECT_EQ(machine("TARGET_NAME_1"), "127.0.0.1");
    const int port = std::atoi(machine("PRM_MGR_T_PORT").c_str());
    ASSERT_GT(port, 0);

    // A client of our own registers and gets statuses of 40 bytes.
    void* ctx = clientConnectToEvntCntxt(uint16_t(port), "127.0.0.1", nullptr, nullptr);
    ASSERT_NE(ctx, nullptr);
    // Static because the reply handler is a lambda without captures, which can reach no ordinary
    // locals of the test.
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
    // The handler runs during these waits, so the checks below see the last status it copied.
    ASSERT_EQ(clientWaitForReplyFromEvntCntxt(ctx), 1);
    ASSERT_EQ(clientWaitForReplyFromEvntCntxt(ctx), 1);
    EXPECT_EQ(size, 40);
    EXPECT_GE(got.nSequence, 1);
    EXPECT_EQ(got.nFlags & ionwright::kProbeInserted, ionwright::kProbeInserted);
    clientDisconnectFromEvntCntxt(ctx);

    // Stops the server well before its 30 seconds are up; it still has to end with status 0 and
    // restore the settings.
    server.signal(SIGTERM);
    int status = -1;
    EXPECT_TRUE(server.wait(30000, status));
    const std::string out = server.out() + server.err();
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("registered as PRM_MGR_T"), std::string::npos) << out;
    EXPECT_NE(out.find("1 registrations"), std::string::npos) << out;
    EXPECT_EQ(machine("TARGET_NAME_1"), "tofbox");
    // The port had no value before the server started, so restoring it means that it reads as
    // empty again.
    EXPECT_EQ(machine("PRM_MGR_T_PORT"), "");
}

TEST_F(ProbeCliTest, WatchPrintsStatusesAsTheyLand) {
    // The roles are swapped here: the server runs inside the test and the tool is the client, so
    // the test itself writes the settings that lead to it.
    ionwright::ProbeRampServer server;
    ionwright::ProbeRampServer::Options o;
    o.period = std::chrono::milliseconds(20);
    ASSERT_TRUE(server.start(o));
    ASSERT_EQ(writeMachineSetting("TARGET_NAME_1", "127.0.0.1"), 0);
    ASSERT_EQ(writeMachineSetting("PRM_MGR_T_PORT", std::to_string(server.port()).c_str()), 0);
    auto r = iwtest::runTool({"probe", "watch", "--seconds", "0.5"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("following PRM_MGR_T"), std::string::npos) << r.out;
    // Counts each place where the word occurs. Half a second at 20 ms leaves room for about 25
    // statuses; asking for 3 allows for a slow start.
    size_t lines = 0;
    for (size_t at = r.out.find("status "); at != std::string::npos;
         at = r.out.find("status ", at + 1))
        ++lines;
    EXPECT_GE(lines, 3u) << r.out;
    EXPECT_NE(r.out.find("idle"), std::string::npos) << r.out;
    EXPECT_EQ(server.registrations(), 1u);
    // The server may notice the closed connection only after the tool has ended, so the count is
    // polled.
    EXPECT_TRUE(iwtest::waitUntil([&] { return server.server().clientCount() == 0; }));
}

TEST_F(ProbeCliTest, WatchWithoutAServerFails) {
    // The peer takes a port and gives it up at the end of the block, which leaves a number where
    // nothing should be listening.
    unsigned short closedPort = 0;
    {
        iwtest::RawPeerServer gone;
        closedPort = gone.port();
    }
    ASSERT_EQ(writeMachineSetting("TARGET_NAME_1", "127.0.0.1"), 0);
    ASSERT_EQ(writeMachineSetting("PRM_MGR_T_PORT", std::to_string(closedPort).c_str()), 0);
    auto r = iwtest::runTool({"probe", "watch", "--seconds", "0.2"});
    // A server that cannot be reached is status 1; an argument that cannot be used, such as "soon"
    // or a port above 65535, is status 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Could not connect to probe ramp server"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("not following"), std::string::npos) << r.err;
    auto bad = iwtest::runTool({"probe", "watch", "--seconds", "soon"});
    EXPECT_EQ(bad.status, 2);
    auto badPort = iwtest::runTool({"probe-server", "--port", "70000"});
    EXPECT_EQ(badPort.status, 2);
}
