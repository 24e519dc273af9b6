/*
 * Tests the shared-memory stores by writing through one process or object and reading back through
 * another. Several tests run the writer in a child through inChild, whose result is the lambda's
 * return value, and check the result in the parent. Others map a block directly with RawBlock, or
 * shorten it with cutBlock, and then expect the public calls to return bounded data or nothing.
 * The acquisition tests publish through AcquisitionPublisher, build a CAcquisitionInterfaceShare
 * and then read its static members, so a new share object has to be built before newer scan values
 * can be expected. Block names depend on the current prefix, which a test changes by setting the
 * environment variable and then calling refreshPrefix.
 */
#include "common/StoreFixture.h"

#include <ionwright/outside/Trace.h>
#include <ionwright/outside/shm/GlobalMemory.h>
#include <ionwright/outside/shm/detail/AcqShareLayout.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <thread>
#include <vector>

using namespace ionwright;

namespace {

// Maps a store's block directly, as another (possibly hostile) process would.
struct RawBlock {
    // Opens without O_CREAT, so a missing block leaves base null and size 0 instead of making an
    // empty one. The size comes from the object itself, so the mapping covers the whole block.
    explicit RawBlock(const std::string& name) {
        int fd = shm_open(name.c_str(), O_RDWR, 0);
        if (fd < 0)
            return;
        struct stat st {};
        fstat(fd, &st);
        size = size_t(st.st_size);
        base =
            static_cast<std::byte*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        // The mapping stays valid after its descriptor is closed.
        close(fd);
    }
    ~RawBlock() {
        if (base)
            munmap(base, size);
    }
    // Scans byte by byte, since the marker may start at any offset. The bound i + n <= size keeps
    // each compare inside the mapping; with no mapping or no match the result is null.
    std::byte* find(const char* marker) const {
        size_t n = std::strlen(marker);
        for (size_t i = 0; base && i + n <= size; ++i)
            if (std::memcmp(base + i, marker, n) == 0)
                return base + i;
        return nullptr;
    }
    std::byte* base = nullptr;
    size_t size = 0;
};

} // namespace

using StatusShareTest = StoreTest;

TEST_F(StatusShareTest, ItemsWrittenByOneProcessReadInAnother) {
    // The setters' results are folded into the child's return value, so a refused write fails here
    // and is not mistaken later for a read that found nothing.
    ASSERT_EQ(inChild([] {
                  bool ok = OBStatusSetInt(28, 5) != 0 && OBStatusSetFloat(1, 2.5f) != 0 &&
                            OBStatusSetString(83, "/data/lists") != 0;
                  OBScanInfo info{};
                  info.byStatus = 7;
                  info.nScan = 42;
                  return ok && OBStatusSetScanInfo(&info) ? 0 : 1;
              }),
              0);
    int i = 0;
    float f = 0;
    EXPECT_EQ(statusGetInt(28, i), 1);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(statusGetFloat(1, f), 1);
    EXPECT_FLOAT_EQ(f, 2.5f);
    char text[260];
    EXPECT_EQ(OBStatusGetString(83, text, sizeof text), 1);
    EXPECT_STREQ(text, "/data/lists");
    EXPECT_EQ(OBStatusGetString(28, text, sizeof text), 1); // numbers read as text
    EXPECT_STREQ(text, "5");
    OBScanInfo info{};
    EXPECT_EQ(OBStatusGetScanInfo(&info), 1);
    EXPECT_EQ(info.byStatus, 7);
    EXPECT_EQ(info.nScan, 42);
}

TEST_F(StatusShareTest, TextsAreBoundedAndItemsChecked) {
    std::string longText(400, 'a');
    // The set succeeds although the text is too long: of 400 characters, 259 are kept.
    EXPECT_EQ(OBStatusSetString(57, longText.c_str()), 1);
    char text[300];
    // Filling the buffer with non-zero bytes makes a missing terminator show up, as strlen would
    // then run past 259.
    std::memset(text, 'z', sizeof text);
    EXPECT_EQ(OBStatusGetString(57, text, sizeof text), 1);
    EXPECT_EQ(std::strlen(text), 259u);
    // The caller's buffer is a second limit: 10 bytes take 9 characters and the NUL.
    char small[10];
    EXPECT_EQ(OBStatusGetString(57, small, sizeof small), 1);
    EXPECT_EQ(std::string(small), std::string(9, 'a'));

    // The pairs sit on both sides of each limit: items 0 to 255 are accepted, -1 and 256 refused.
    struct Case {
        int item;
        int expected;
    } cases[] = {{-1, 0}, {256, 0}, {0, 1}, {255, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(OBStatusSetInt(c.item, 1), c.expected) << c.item;
    EXPECT_EQ(OBStatusGetString(12, text, sizeof text), 0); // never set
    // The buffer still held the long text from above, so a read that fails must also empty it.
    EXPECT_STREQ(text, "");
    EXPECT_EQ(OBStatusGetString(12, text, 0), 0);
    EXPECT_EQ(OBStatusSetScanInfo(nullptr), 0);
}

TEST_F(StatusShareTest, DamagedTextIsCutToTheItem) {
    ASSERT_EQ(OBStatusSetString(90, "MARKER-TEXT"), 1);
    RawBlock raw(shm::objectName("status"));
    std::byte* at = raw.find("MARKER-TEXT");
    ASSERT_NE(at, nullptr);
    // Covers the item from its first character through its full size, which wipes out the
    // terminator and the unused tail.
    std::memset(at, 'x', kStatusTextSize); // no NUL anywhere in the item
    uint32_t huge = 0xFFFFFFFFu;
    // The four bytes in front of the text become the largest 32-bit value, so a reader that took a
    // length from there would get no usable limit either.
    std::memcpy(at - 4, &huge, 4);
    // The buffer is larger than the item on purpose: the cut at kStatusTextSize - 1 must then come
    // from the item's size and not from the caller's.
    char text[1000];
    EXPECT_EQ(OBStatusGetString(90, text, sizeof text), 1);
    EXPECT_EQ(std::strlen(text), size_t(kStatusTextSize - 1));
}

using AcquisitionShareTest = StoreTest;

TEST_F(AcquisitionShareTest, ScanPublishedInOneProcessIsCopiedWholeInAnother) {
    ASSERT_EQ(inChild([] {
                  AcquisitionPublisher pub;
                  if (!pub.ok())
                      return 1;
                  AcqScanRecord rec{};
                  rec.dTime = 90.0;
                  rec.nFunction = 3;
                  rec.nScanKind = 1;
                  rec.nSubKind = 4;
                  rec.byFlagBits = 0x0B;
                  rec.byMCA = 1;
                  std::vector<float> masses{100.5f, 200.25f, 300.0f};
                  std::vector<float> counts{10, 20, 30};
                  std::vector<double> extra{1.5, 2.5, 3.5};
                  // Each array is given as data pointer, element size in bytes and element count,
                  // so floats and doubles can be mixed in one scan.
                  AcqArray arrays[] = {
                      {masses.data(), 4, 3}, {counts.data(), 4, 3}, {extra.data(), 8, 3}};
                  // Four flags go with three points: the flag count is independent of the point
                  // count.
                  uint8_t flags[] = {1, 0, 1, 1};
                  return pub.PublishScan(rec, 3, 99.5, 300.5, arrays, flags) == 1 ? 0 : 1;
              }),
              0);
    // Building the object comes before the static members are checked; they are expected to
    // describe the child's scan from here on.
    CAcquisitionInterfaceShare share;
    EXPECT_TRUE(CAcquisitionInterfaceShare::IsScanAvailable());
    EXPECT_EQ(CAcquisitionInterfaceShare::m_nDataPoints, 3);
    EXPECT_DOUBLE_EQ(CAcquisitionInterfaceShare::m_fLowerMass, 99.5);
    EXPECT_DOUBLE_EQ(CAcquisitionInterfaceShare::m_fUpperMass, 300.5);
    // The record's fields at their byte offsets, reached through the entry table's offset.
    const auto& e = CAcquisitionInterfaceShare::m_aAcqInterfaceEntries[1];
    // Entry 1 is the scan record, entries 2 to 4 are the arrays in the order they were passed, and
    // entry 7 holds the flags.
    EXPECT_EQ(e.nBytes, sizeof(AcqScanRecord));
    auto* rec = static_cast<const unsigned char*>(CAcquisitionInterfaceShare::GetEntryData(1));
    ASSERT_NE(rec, nullptr);
    double t;
    uint32_t fn;
    int32_t kind, sub;
    // Fixed numbers are used here instead of the struct's members, so that moving a field in
    // AcqScanRecord fails the test even when writer and reader are both rebuilt. Copying with
    // memcpy needs no alignment of the source.
    std::memcpy(&t, rec + 0, 8);
    std::memcpy(&fn, rec + 280, 4);
    std::memcpy(&kind, rec + 296, 4);
    std::memcpy(&sub, rec + 300, 4);
    EXPECT_EQ(t, 90.0);
    EXPECT_EQ(fn, 3u);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(sub, 4);
    // Only the low four bits are compared; 0x0B sets bits 0, 1 and 3.
    EXPECT_EQ(rec[304] & 0x0F, 0x0B);
    EXPECT_EQ(rec[309], 1);
    auto* m = static_cast<const float*>(CAcquisitionInterfaceShare::GetEntryData(2));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[1], 200.25f);
    auto* x = static_cast<const double*>(CAcquisitionInterfaceShare::GetEntryData(4));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x[2], 3.5);
    EXPECT_EQ(CAcquisitionInterfaceShare::GetEntryData(5), nullptr); // not published
    unsigned int nflags = 0;
    share.GetNumFlags(nflags);
    EXPECT_EQ(nflags, 4u);
    auto* fl = static_cast<const uint8_t*>(CAcquisitionInterfaceShare::GetEntryData(7));
    ASSERT_NE(fl, nullptr);
    EXPECT_EQ(fl[2], 1);
    // An index outside the table gives null, just as an unpublished entry does.
    EXPECT_EQ(CAcquisitionInterfaceShare::GetEntryData(99), nullptr);
}

TEST_F(AcquisitionShareTest, ScansThatDoNotFitAreRefused) {
    AcquisitionPublisher pub;
    ASSERT_TRUE(pub.ok()) << pub.error();
    AcqScanRecord rec{};
    std::vector<uint8_t> flags(kAcqMaxFlags + 1);
    // The calls each break a different limit: a negative point count, one point too many, one flag
    // too many, an element size of 16 bytes, and six arrays. The last is refused even though it
    // has zero points and null data.
    EXPECT_EQ(pub.PublishScan(rec, -1, 0, 0, {}, {}), 0);
    EXPECT_EQ(pub.PublishScan(rec, int32_t(acqMaxPoints()) + 1, 0, 0, {}, {}), 0);
    EXPECT_EQ(pub.PublishScan(rec, 0, 0, 0, {}, flags), 0);
    AcqArray wide[] = {{flags.data(), 16, 1}};
    EXPECT_EQ(pub.PublishScan(rec, 1, 0, 0, wide, {}), 0);
    AcqArray six[6] = {};
    EXPECT_EQ(pub.PublishScan(rec, 0, 0, 0, six, {}), 0);
}

TEST_F(AcquisitionShareTest, DataAreasGiveWhatTheyHoldAndNoMore) {
    int mode = -1;
    // A failed read returns 0 and leaves the caller's variable alone, which is why mode starts at
    // a value that is never stored.
    EXPECT_EQ(CAcquisitionInterfaceShare::GetDataArea(63, &mode, 4), 0); // no share yet
    EXPECT_EQ(mode, -1);
    unsigned char probe[40];
    for (int i = 0; i < 40; ++i)
        probe[i] = (unsigned char)(i + 1);
    ASSERT_EQ(
        inChild([&] { return CAcquisitionInterfaceShare::SetDataArea(51, probe, 40) ? 0 : 1; }), 0);
    unsigned char buf[64];
    // The 0xEE filling shows where the copy stops: 40 bytes are returned into a 64-byte buffer,
    // and byte 40 must be untouched.
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(CAcquisitionInterfaceShare::GetDataArea(51, buf, sizeof buf), 40);
    EXPECT_EQ(std::memcmp(buf, probe, 40), 0);
    EXPECT_EQ(buf[40], 0xEE);
    // A buffer smaller than the stored data gets as much as fits, and the result is the number of
    // bytes copied, here 8.
    EXPECT_EQ(CAcquisitionInterfaceShare::GetDataArea(51, buf, 8), 8);
    // The share exists by now because area 51 was written, so this covers an unwritten area in an
    // existing share, unlike the first read above.
    EXPECT_EQ(CAcquisitionInterfaceShare::GetDataArea(63, &mode, 4), 0); // never written
    EXPECT_EQ(mode, -1);
    int two = 2;
    EXPECT_EQ(CAcquisitionInterfaceShare::SetDataArea(63, &two, 4), 1);
    EXPECT_EQ(CAcquisitionInterfaceShare::GetDataArea(63, &mode, 4), 4);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(CAcquisitionInterfaceShare::SetDataArea(63, buf, 5), 0); // larger than the area
    EXPECT_EQ(CAcquisitionInterfaceShare::SetDataArea(12, buf, 4), 0); // no such area
    EXPECT_EQ(CAcquisitionInterfaceShare::GetDataArea(12, buf, 4), 0);
}

TEST_F(AcquisitionShareTest, AnalogBlockMatchesItsHeader) {
    AcquisitionPublisher pub;
    AcqDataHeader h{};
    h.nChannels = 2;
    h.nSamples = 4;
    std::vector<float> block(12, 1.0f);
    EXPECT_EQ(pub.PublishAnalog(h, block.data(), 40), 0); // (2 + 1) x 4 x 4 is 48
    ASSERT_EQ(pub.PublishAnalog(h, block.data(), 48), 1);
    AcqDataHeader got{};
    ASSERT_EQ(CAcquisitionInterfaceShare::GetDataHeader(&got), 1);
    // These offsets pin the header's layout: the sample count at byte 260 and the channel count at
    // byte 272.
    int32_t at260, at272;
    std::memcpy(&at260, reinterpret_cast<char*>(&got) + 260, 4);
    std::memcpy(&at272, reinterpret_cast<char*>(&got) + 272, 4);
    EXPECT_EQ(at260, 4);
    EXPECT_EQ(at272, 2);
    std::vector<float> out(100);
    // Area 11 returns the analog block, and the count is the 48 bytes published, not the 400 bytes
    // of room.
    EXPECT_EQ(CAcquisitionInterfaceShare::GetDataArea(11, out.data(), 400), 48);
}

TEST_F(AcquisitionShareTest, DamagedCountsAreCutToTheBlock) {
    AcquisitionPublisher pub;
    ASSERT_TRUE(pub.ok());
    AcqDataHeader h{};
    h.nChannels = 1;
    h.nSamples = 1;
    float block[2] = {};
    // Valid analog data and a valid scan are published first, so the zeros expected below can only
    // come from the damage. The size is (1 + 1) x 1 x 4 = 8 bytes.
    ASSERT_EQ(pub.PublishAnalog(h, block, 8), 1);
    AcqScanRecord rec{};
    float pts[2] = {1, 2};
    AcqArray arrays[] = {{pts, 4, 2}};
    ASSERT_EQ(pub.PublishScan(rec, 2, 0, 0, arrays, {}), 1);

    RawBlock raw(shm::objectName("acq"));
    ASSERT_NE(raw.base, nullptr);
    // The header is laid over the shared mapping, so these assignments change the block itself and
    // not a copy.
    auto* hdr = reinterpret_cast<acqshare::ShareHeader*>(raw.base);
    hdr->dataPoints = 0x7FFFFFFF;
    hdr->numFlags = 0xFFFFFFFFu;
    hdr->arrayBytes[0] = 0xFFFFFFF0u;
    // With one channel this claims (1 + 1) x 2^30 x 4 = 2^33 bytes, which no longer fits in 32
    // bits; a size check done in 32-bit arithmetic would see 0.
    hdr->analogHeader.nSamples = 1 << 30;
    hdr->areas[0].length = 0xFFFFFFFFu;

    CAcquisitionInterfaceShare share;
    // An impossible point count is read as no points, not lowered to the maximum; the flag count
    // below behaves the same way.
    EXPECT_EQ(CAcquisitionInterfaceShare::m_nDataPoints, 0);
    unsigned int n = 1;
    share.GetNumFlags(n);
    EXPECT_EQ(n, 0u);
    EXPECT_LE(CAcquisitionInterfaceShare::GetEntrySize(2), acqMaxPoints() * kAcqMaxElementSize);
    AcqDataHeader got{};
    EXPECT_EQ(CAcquisitionInterfaceShare::GetDataHeader(&got), 0);
    EXPECT_EQ(got.nSamples, 0);
    // The extra 100 bytes let a copy beyond the area's capacity show in the returned length
    // instead of being hidden by the buffer's limit.
    std::vector<char> big(kAcqAnalogDataCapacity + 100);
    EXPECT_LE(CAcquisitionInterfaceShare::GetDataArea(11, big.data(), int(big.size())),
              int(kAcqAnalogDataCapacity));
}

TEST_F(AcquisitionShareTest, ReaderNeverSeesAHalfWrittenScan) {
    // A child publishes scans whose every value equals the scan number; each copy the parent
    // takes must hold one number throughout.
    AcquisitionPublisher pub; // made before the fork, so the reader finds the block
    ASSERT_TRUE(pub.ok());
    constexpr int points = 20000;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        AcquisitionPublisher child;
        std::vector<float> v(points);
        int failed = 0;
        // Scan numbers up to 3000 are exact in a float, so the parent can compare floats and
        // doubles with plain equality.
        for (int s = 1; s <= 3000; ++s) {
            std::fill(v.begin(), v.end(), float(s));
            AcqScanRecord rec{};
            rec.dTime = s;
            AcqArray arrays[] = {{v.data(), 4, points}, {v.data(), 4, points}};
            if (child.PublishScan(rec, points, s, s, arrays, {}) != 1)
                ++failed;
        }
        // _exit ends the child at once, without running the exit handlers and test reporting it
        // inherited from the parent.
        _exit(failed ? 1 : 0);
    }
    int status = 0;
    bool running = true;
    // Polls without blocking and stops asking once the child has been collected, since a second
    // waitpid for the same pid would fail. The exit status is kept for the checks at the end.
    auto reap = [&] {
        if (running && waitpid(pid, &status, WNOHANG) == pid)
            running = false;
    };
    // On a loaded machine the child may start late or finish before the first read: wait for
    // its first scan (bounded), then read for as long as it publishes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pub.ScanCount() == 0 && running && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        reap();
    }
    const bool published = pub.ScanCount() > 0;
    int torn = 0, seen = 0;
    // Polling before each copy means that the pass which notices the child's exit still reads its
    // last scan. At least one copy is therefore checked even if the child finished before the loop
    // began.
    while (published) {
        reap();
        CAcquisitionInterfaceShare share;
        ++seen;
        double t = CAcquisitionInterfaceShare::GetScanRecord()->dTime;
        auto* a = static_cast<const float*>(CAcquisitionInterfaceShare::GetEntryData(2));
        auto* b = static_cast<const float*>(CAcquisitionInterfaceShare::GetEntryData(3));
        // The lower mass, both ends of the first array and the middle of the second must match the
        // record's time, so a mix of two scans shows up whether it falls between parts or within
        // an array.
        if (!CAcquisitionInterfaceShare::IsScanAvailable() || !a || !b ||
            CAcquisitionInterfaceShare::m_fLowerMass != t || a[0] != t || a[points - 1] != t ||
            b[points / 2] != t)
            ++torn;
        if (!running || std::chrono::steady_clock::now() >= until)
            break;
    }
    if (running) {
        // Past the deadline the child is killed and then waited for, so it does not outlive the
        // test. The running flag stays true, which makes the next check report the timeout.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_FALSE(running) << "the publisher did not finish in time";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the publisher failed";
    EXPECT_TRUE(published) << "the publisher published nothing";
    EXPECT_GT(seen, 0);
    EXPECT_EQ(torn, 0);
}

TEST_F(AcquisitionShareTest, ReadersFollowAReplacedBlockANewPrefixAndARemovedShare) {
    // Readers and publishers keep the block between calls; every way the block can change under
    // them must still be seen on the next call.
    auto publish = [](double t) {
        AcquisitionPublisher p;
        AcqScanRecord rec{};
        rec.dTime = t;
        return p.PublishScan(rec, 0, 0, 0, {}, {});
    };
    auto current = [] {
        CAcquisitionInterfaceShare share;
        // -1.0 stands for no scan and cannot be confused with the times published here, which are
        // positive.
        return CAcquisitionInterfaceShare::IsScanAvailable()
                   ? CAcquisitionInterfaceShare::GetScanRecord()->dTime
                   : -1.0;
    };
    ASSERT_EQ(publish(1), 1);
    EXPECT_EQ(current(), 1.0);
    // Another process finds the block incompatible (another version) and replaces it.
    ASSERT_EQ(inChild([&] {
                  RawBlock raw(shm::objectName("acq"));
                  if (!raw.base)
                      return 1;
                  reinterpret_cast<acqshare::ShareHeader*>(raw.base)->base.version = 99;
                  shm::refreshPrefix(); // opens the block afresh
                  return publish(2) == 1 ? 0 : 1;
              }),
              0);
    // This process last used the old block, yet it must find the child's replacement without a
    // refreshPrefix call of its own.
    EXPECT_EQ(current(), 2.0);
    ASSERT_EQ(publish(3), 1); // into the new block
    EXPECT_EQ(current(), 3.0);

    const std::string other = prefix_ + "_other";
    setenv("IONWRIGHT_SHM_PREFIX", other.c_str(), 1);
    shm::refreshPrefix();
    // No block exists under the new prefix yet, so the scan with time 3 must not show through.
    EXPECT_EQ(current(), -1.0);
    ASSERT_EQ(publish(4), 1);
    EXPECT_EQ(current(), 4.0);
    // Removal acts on the current prefix, so it has to come before the old one is restored; the
    // original block then still holds 3.
    removeAcquisitionShare();
    setenv("IONWRIGHT_SHM_PREFIX", prefix_.c_str(), 1);
    shm::refreshPrefix();
    EXPECT_EQ(current(), 3.0);

    removeAcquisitionShare();
    EXPECT_EQ(current(), -1.0);
    ASSERT_EQ(publish(5), 1);
    EXPECT_EQ(current(), 5.0);
}

TEST_F(StoreTest, GlobalMemoryBlockReadsBackUnderItsNameInAnotherProcess) {
    ASSERT_EQ(inChild([] {
                  CGlobalMemory gm;
                  if (gm.Create("FunctionHeader\\1", 104) != 1)
                      return 1;
                  double mass = 123.5;
                  int32_t code = 80;
                  return gm.Write(&mass, 8) == 1 && gm.Seek(80) == 1 && gm.Write(&code, 4) == 1 ? 0
                                                                                                : 1;
              }),
              0);
    CGlobalMemory gm;
    // The child's block has to outlast the object that created it, as it is mapped here only after
    // the child is done.
    ASSERT_EQ(gm.Map("FunctionHeader\\1"), 1);
    EXPECT_EQ(gm.GetSize(), 104);
    double mass = 0;
    EXPECT_EQ(gm.Read(&mass, 8), 1);
    EXPECT_EQ(mass, 123.5);
    EXPECT_EQ(gm.GetPosition(), 8);
    char rest[96];
    // The first read moved the position to 8, so these 96 bytes end exactly at the block's size of
    // 104.
    EXPECT_EQ(gm.Read(rest, 96), 1);
    EXPECT_EQ(gm.Read(rest, 1), 0); // past the end: nothing moves
    EXPECT_EQ(gm.GetPosition(), 104);
    CGlobalMemory copy(gm); // shares the mapping
    EXPECT_EQ(gm.Unmap(), 1);
    EXPECT_EQ(gm.Unmap(), 0);
    // The copy keeps working after gm is unmapped, so Unmap gives up only the object's own hold on
    // the mapping.
    EXPECT_EQ(copy.Seek(80), 1);
    int32_t code = 0;
    EXPECT_EQ(copy.Read(&code, 4), 1);
    EXPECT_EQ(code, 80);
    EXPECT_EQ(CGlobalMemory::Remove("FunctionHeader\\1"), 1);
    CGlobalMemory gone;
    EXPECT_EQ(gone.Map("FunctionHeader\\1"), 0);
    EXPECT_EQ(gone.Read(&code, 4), 0);
    EXPECT_EQ(gone.Create("", 10), 0);
    EXPECT_EQ(gone.Create("x", 0), 0);
}

TEST_F(StoreTest, BlocksAreOwnerOnlyAndNamedUnderThePrefix) {
    ASSERT_EQ(OBStatusSetInt(1, 1), 1);
    std::string name = shm::objectName("status");
    EXPECT_EQ(name.rfind("/" + prefix_ + ".", 0), 0u);
    struct stat st {};
    // Linux shows POSIX shared memory objects as files in /dev/shm, so stat can read the
    // permission bits.
    ASSERT_EQ(stat(("/dev/shm" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The search starts at 1 to skip the leading slash; a slash within the caller's part must not
    // survive, as shm_open names may hold only the first.
    EXPECT_EQ(shm::objectName("gm", "a/b\\c").find('/', 1), std::string::npos);
    EXPECT_LE(shm::objectName("gm", std::string(1000, 'n')).size(), 250u);
}

namespace {

// Shortens the object while others may still have it mapped. It returns void because the ASSERT
// macros leave the function with a plain return.
void cutBlock(const std::string& name, off_t size) {
    int fd = shm_open(name.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

// Collects trace lines for as long as it lives. The sink captures this, so the destructor has to
// take it out before the lines are destroyed.
struct TraceLines {
    TraceLines() {
        setTraceSink([this](const std::string& l) { lines.push_back(l); });
    }
    ~TraceLines() { setTraceSink({}); }
    // Counts lines that contain the piece, so a line with two matches adds one.
    int count(const std::string& piece) const {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(piece) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;
};

} // namespace

// Another process cuts a block short under its users (to nothing, or to its header): readers
// find nothing, writers put a new block in its place, and no one touches a byte past the
// block's end (which would be a bus error). The cut and the replacement are traced once each.
TEST_F(StoreTest, ABlockCutShortIsAbsentOrReplacedNeverABusError) {
    auto publish = [](double t) {
        AcquisitionPublisher p;
        AcqScanRecord rec{};
        rec.dTime = t;
        return p.PublishScan(rec, 0, 0, 0, {}, {});
    };
    auto current = [] {
        CAcquisitionInterfaceShare share;
        return CAcquisitionInterfaceShare::IsScanAvailable()
                   ? CAcquisitionInterfaceShare::GetScanRecord()->dTime
                   : -1.0;
    };
    // Size 0 leaves not even a header to read, while the second size leaves a whole header with
    // none of the data behind it.
    for (off_t size : {off_t(0), off_t(sizeof(shm::StoreHeader))}) {
        SCOPED_TRACE(size);
        // Made anew in each pass, so the counts below start from zero for both sizes.
        TraceLines trace;
        ASSERT_EQ(publish(1), 1);
        ASSERT_EQ(current(), 1.0);
        int32_t mode = 3;
        ASSERT_EQ(CAcquisitionInterfaceShare::SetDataArea(eAcqMultipleIonMode, &mode, 4), 1);
        cutBlock(shm::objectName("acq"), size);
        EXPECT_EQ(current(), -1.0);
        EXPECT_EQ(CAcquisitionInterfaceShare::GetDataArea(eAcqMultipleIonMode, &mode, 4), 0);
        AcqDataHeader header;
        EXPECT_EQ(CAcquisitionInterfaceShare::GetDataHeader(header), 0);
        EXPECT_EQ(publish(2), 1);
        EXPECT_EQ(current(), 2.0);
        // Several calls met the cut block, but it is reported once.
        EXPECT_EQ(trace.count("was cut to"), 1) << trace.lines.size();
        EXPECT_EQ(trace.count("is replaced"), 1);

        ASSERT_EQ(OBStatusSetInt(5, 42), 1);
        cutBlock(shm::objectName("status"), size);
        char text[32];
        EXPECT_EQ(OBStatusGetString(5, text, sizeof text), 0); // a new, empty share
        EXPECT_EQ(OBStatusSetInt(5, 43), 1);
        int value = 0;
        EXPECT_EQ(statusGetInt(5, value), 1);
        EXPECT_EQ(value, 43);
        // The acquisition and status blocks make two replacements. The memory block below is not
        // replaced: its calls just fail, so only the count of cuts rises, to three.
        EXPECT_EQ(trace.count("is replaced"), 2);

        CGlobalMemory gm;
        ASSERT_EQ(gm.Create("Cut", 4096), 1);
        cutBlock(shm::objectName("gm", "Cut"), size);
        char data[64] = {};
        EXPECT_EQ(gm.Write(data, sizeof data), 0);
        EXPECT_EQ(gm.Read(data, sizeof data), 0);
        EXPECT_EQ(trace.count("was cut to"), 3);
        // Removing the blocks lets the second size start from new ones.
        CGlobalMemory::Remove("Cut");
        removeAcquisitionShare();
        removeStatusShare();
    }
}
