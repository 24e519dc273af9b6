/*
 * Resolves server names to ports and host names from machine settings, and checks that the status
 * exports write the right shared items. Servers on the target have fixed ports from 4100 up, while
 * those on the host are counted from SERVICES_BASE; a server's own _PORT setting overrides either.
 * Each test works on the sandbox registry and writes the settings it needs before the lookup. The
 * status tests add shared memory, which they remove before the registry fixture is torn down.
 */
#include "../common/RegistrySandbox.h"

#include <ionwright/definitions/ApplicationData.h>
#include <ionwright/outside/shm/StatusShare.h>
#include <ionwright/services/Services.h>
#include <ionwright/services/StatusShareExports.h>

#include <cstring>
#include <unistd.h>

namespace {

class ServicesTest : public iwtest::RegistrySandbox {
protected:
    static std::string machine(const char* name) {
        char buffer[256];
        readMachineSetting(name, buffer);
        return buffer;
    }
    // The zeroed buffer and the length one short of its size keep the name terminated even if
    // gethostname has to cut it.
    static std::string localHost() {
        char name[256] = {};
        gethostname(name, sizeof name - 1);
        return name;
    }
};

// Follows each message on a line of its own. The number the tests append, such as 562, is part of
// the expected output and has to match it exactly.
const std::string kPosition = " - File: InstrumentControl\\externalsources\\services, line: ";

} // namespace

TEST_F(ServicesTest, PortsOfEveryServer) {
    struct Case {
        const char* name;
        uint16_t port;
    } cases[] = {
        {"ACQM_T", 4100},    {"INST_MON", 4101},  {"INST_CTL", 4102},     {"PRCMGR_T", 4103},
        {"INST_ACQ", 4104},  {"RIO", 4105},       {"RIO_VAC_CTLR", 4106}, {"RMM", 4107},
        {"PRM_MGR_T", 4108}, {"ACQM_H", 1243},    {"SYSC_H", 1244},       {"PRCMGR_H", 1245},
        {"SYSC_OA", 1246},   {"ORBEL2_UI", 1247}, {"ACQ_STUB", 1248},     {"PRM_MGR_H", 1249},
    };
    // The host ports are offsets from the default base of 1234: ACQM_H is 1234 + 9 = 1243 and
    // PRM_MGR_H is 1234 + 15 = 1249.
    for (const auto& c : cases)
        EXPECT_EQ(getServerPort(c.name), c.port) << c.name;
    EXPECT_EQ(machine("SERVICES_BASE"), "1234"); // created on first use
}

TEST_F(ServicesTest, HostsOfTargetAndHostServers) {
    ASSERT_EQ(writeMachineSetting("TARGET_NAME_1", "tofbox"), 0);
    // The same kind of server resolves by where it runs: the _T name gives the configured target,
    // the _H name this machine.
    EXPECT_STREQ(getServerHostName("PRM_MGR_T"), "tofbox");
    EXPECT_EQ(getServerHostName("PRM_MGR_H"), localHost());
    // VAC_CTLR has a machine but no port.
    testing::internal::CaptureStdout();
    EXPECT_EQ(getServerPort("VAC_CTLR"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Could not find port number (Server Name = VAC_CTLR )\n" + kPosition + "562\n");
    EXPECT_STREQ(getServerHostName("VAC_CTLR"), "tofbox");
}

TEST_F(ServicesTest, ServicesBaseMovesHostPorts) {
    // ACQM_H is the base plus 9. Leading blanks are skipped and reading stops at the first
    // non-digit, so " 1500x" gives 1500 + 9 = 1509. Text without a number, or a value above 65535,
    // falls back to 1234 and so to 1243. The largest base that still works is 65526, as 65526 + 9
    // = 65535.
    struct Case {
        const char* base;
        uint16_t acqmH;
        const char* stored;
    } cases[] = {
        {"2000", 2009, "2000"},
        {"abc", 1243, "abc"}, // not a number: the default, and the setting is kept
        {" 1500x", 1509, " 1500x"},
        {"99999", 1243, "99999"}, // outside 16 bits
        {"65536", 1243, "65536"},
        {"40000", 40009, "40000"}, // an unsigned 16-bit base, as peers read it
        {"32768", 32777, "32768"},
        {"65526", 65535, "65526"},
    };
    for (const auto& c : cases) {
        writeMachineSetting("SERVICES_BASE", c.base);
        EXPECT_EQ(getServerPort("ACQM_H"), c.acqmH) << c.base;
        // Target ports do not depend on the base.
        EXPECT_EQ(getServerPort("ACQM_T"), 4100) << c.base;
        EXPECT_EQ(machine("SERVICES_BASE"), c.stored);
    }
    // A base that puts the port at 0 or beyond the TCP range gives no port.
    for (const char* base : {"-9", "-100", "65527"}) {
        // These bases are used as they stand, not replaced by the default: -9 + 9 = 0, -100 + 9 =
        // -91 and 65527 + 9 = 65536, none of them a usable port.
        writeMachineSetting("SERVICES_BASE", base);
        testing::internal::CaptureStdout();
        EXPECT_EQ(getServerPort("ACQM_H"), 0) << base;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("Could not find port number"),
                  std::string::npos);
    }
    writeMachineSetting("SERVICES_BASE", "40000");
    // As a signed 16-bit number this base would come out as -25536.
    EXPECT_EQ(getServicesBasePort(), 40000);
}

TEST_F(ServicesTest, PortSettingMovesOneServer) {
    // Unlike the base, a port setting has to be a number as a whole: "4000x" is refused, not read
    // as 4000. Anything outside 1 to 65535 also leaves the server at its usual 4108.
    struct Case {
        const char* value;
        uint16_t port;
    } cases[] = {
        {"40123", 40123}, {"1", 1},     {"65535", 65535}, {"0", 4108},
        {"65536", 4108},  {"-5", 4108}, {"abc", 4108},    {"4000x", 4108},
    };
    for (const auto& c : cases) {
        writeMachineSetting("PRM_MGR_T_PORT", c.value);
        EXPECT_EQ(getServerPort("PRM_MGR_T"), c.port) << c.value;
        EXPECT_EQ(getServerPort("PRM_MGR_H"), 1249) << "only the named server moves";
    }
    writeMachineSetting("ACQM_H_PORT", "5000");
    // The server's own setting wins over the port counted from the base.
    EXPECT_EQ(getServerPort("ACQM_H"), 5000);
    // A server without a port keeps having none.
    writeMachineSetting("VAC_CTLR_PORT", "5000");
    // Captured only to keep the expected message out of the test's output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(getServerPort("VAC_CTLR"), 0);
    testing::internal::GetCapturedStdout();
}

TEST_F(ServicesTest, UnknownServersAndMissingTargetName) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(getServerPort("NOBODY"), 0);
    EXPECT_EQ(getServerHostName("NOBODY"), nullptr);
    EXPECT_EQ(getServerPort("acqm_t"), 0); // names compare exactly
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Could not find port number (Server Name = NOBODY )\n" + kPosition + "562\n" +
                  "Unknown Server (Server Name = NOBODY )\n" + kPosition + "659\n" +
                  "Could not find port number (Server Name = acqm_t )\n" + kPosition + "562\n");

    // Called before the capture starts, so whatever it prints stays out of the comparison below.
    EXPECT_EQ(getTargetName(), nullptr);
    testing::internal::CaptureStdout();
    // One failed lookup gives two messages, the inner one about the target name first and then the
    // one about the host.
    EXPECT_EQ(getServerHostName("INST_MON"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Could not obtain target nodename\n" + kPosition + "629\n" +
                  "Could not find host name (Server Name = INST_MON )\n" + kPosition + "653\n");
    EXPECT_EQ(startWinsock(), 0);
}

// The share goes first and the registry sandbox last, so the next test again starts from a status
// of 0.
class StatusExportsTest : public ServicesTest {
protected:
    void TearDown() override {
        ionwright::removeStatusShare();
        ServicesTest::TearDown();
    }
};

TEST_F(StatusExportsTest, StatusSetsItsItemAndTheScanRecord) {
    EXPECT_EQ(TofOBShareGetStatus(), 0);
    ASSERT_EQ(TofOBShareSetStatusString("before"), 1);
    OBScanInfo info{};
    // A marker: setting the status must change one field of the stored record and leave this one
    // alone.
    info.nScan = 17;
    ASSERT_EQ(OBStatusSetScanInfo(&info), 1);
    // The status goes to two places, item 28 and the scan record's byStatus; the null text leaves
    // item 27 as it was.
    TofOBShareSetStatus(5, nullptr);
    int item = 0;
    EXPECT_EQ(ionwright::statusGetInt(28, item), 1);
    EXPECT_EQ(item, 5);
    ASSERT_EQ(OBStatusGetScanInfo(&info), 1);
    EXPECT_EQ(info.byStatus, 5);
    EXPECT_EQ(info.nScan, 17); // the rest of the record is kept
    char text[260];
    OBStatusGetString(27, text, sizeof text);
    EXPECT_STREQ(text, "before"); // no text given: item 27 untouched
    EXPECT_EQ(TofOBShareGetStatus(), 5);

    // 0x1FF is 511, too large for byStatus, which keeps 0xFF, that is 255.
    TofOBShareSetStatus(0x1FF, "Acquiring");
    OBStatusGetScanInfo(&info);
    EXPECT_EQ(info.byStatus, 0xFF); // the low byte
    OBStatusGetString(27, text, sizeof text);
    EXPECT_STREQ(text, "Acquiring");
}

TEST_F(StatusExportsTest, ExportsWriteTheirItems) {
    EXPECT_NE(TofOBShareSetScan(321), 0);
    EXPECT_NE(TofOBShareSetOperate(), 0);
    EXPECT_NE(TofOBShareSetTime(12.5f), 0);
    int v = 0;
    float f = 0;
    ionwright::statusGetInt(30, v);
    EXPECT_EQ(v, 321);
    ionwright::statusGetInt(21, v);
    EXPECT_EQ(v, 1);
    // Operate and standby share item 21, so this replaces the 1 read above with 2.
    EXPECT_NE(TofOBShareSetStandby(), 0);
    ionwright::statusGetInt(21, v);
    EXPECT_EQ(v, 2);
    ionwright::statusGetFloat(1, f);
    // 12.5 has an exact float form, so comparing for equality is sound.
    EXPECT_EQ(f, 12.5f);
    ASSERT_EQ(OBStatusSetString(57, "Sample 12"), 1);
    char buffer[260];
    // Reads item 57, the one set just before through the general call.
    EXPECT_EQ(TofOBStatusGetString(buffer), 1);
    EXPECT_STREQ(buffer, "Sample 12");
}
