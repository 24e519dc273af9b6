// Text areas: the block layout, records written and read in sequence, two processes, and
// blocks written by a hostile or broken peer.
#include <ionwright/printing/TextArea.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Removes the named block when the test ends.
struct BlockName {
    // Removing the name at the start as well clears a block left by a run that ended before its
    // destructor.
    explicit BlockName(const char* n) : name(n) { CGlobalMemory::Remove(n); }
    ~BlockName() { CGlobalMemory::Remove(name.c_str()); }
    // Create and Connect take a writable char pointer, which the string's own buffer provides; it
    // is valid as long as this object lives.
    char* get() { return name.data(); }
    std::string name;
};

// Writes a raw block: header integers, then (count, bytes) records as given.
void writeRaw(const char* name, int size, const std::vector<int32_t>& ints,
              const std::string& tail = {}) {
    // The local object goes away on return, yet the callers connect by name afterwards: a block
    // lasts until its name is removed, which is the task of BlockName.
    CGlobalMemory block;
    ASSERT_EQ(block.Create(name, size), 1);
    // Successive writes continue where the last one ended, so the integers lie one after another
    // from the start of the block.
    for (int32_t v : ints)
        ASSERT_EQ(block.Write(&v, 4), 1);
    if (!tail.empty()) {
        ASSERT_EQ(block.Write(tail.data(), int(tail.size())), 1);
    }
}

} // namespace

TEST(TextArea, LayoutAndRecordsInSequence) {
    BlockName name("area_layout");
    CTextArea writer;
    ASSERT_EQ(writer.Create(name.get(), 3, 10), 1);
    // Each of the 3 records takes a 4-byte count and 10 bytes of text, and the header holds two
    // 4-byte integers: 14 * 3 + 8 = 50.
    EXPECT_EQ(writer.GetSize(), (10 + 4) * 3 + 8);
    EXPECT_TRUE(writer.IsConnected());
    EXPECT_EQ(writer.GetName(), name.get());
    EXPECT_EQ(writer.Write(const_cast<char*>("hello"), 5), 1);
    EXPECT_EQ(writer.Write(const_cast<char*>(""), 0), 1);
    EXPECT_EQ(writer.Write(const_cast<char*>("0123456789"), 10), 1);
    EXPECT_EQ(writer.Write(nullptr, 1), 0);

    // The header and first record as the other side sees them.
    CGlobalMemory raw;
    ASSERT_EQ(raw.Map(name.get()), 1);
    int32_t ints[3];
    char text[5];
    // Twelve bytes cover the line count, the width and the count of the first record; its text
    // follows directly, without a zero byte.
    ASSERT_EQ(raw.Read(ints, 12), 1);
    ASSERT_EQ(raw.Read(text, 5), 1);
    EXPECT_EQ(ints[0], 3);
    EXPECT_EQ(ints[1], 10);
    EXPECT_EQ(ints[2], 5);
    EXPECT_EQ(std::string(text, 5), "hello");

    CTextArea reader;
    ASSERT_EQ(reader.Connect(name.get()), 1);
    EXPECT_EQ(reader.GetLineCount(), 3);
    EXPECT_EQ(reader.GetLineWidth(), 10);
    char buffer[11];
    for (const char* expected : {"hello", "", "0123456789"}) {
        // The filling shows that Read itself adds the terminating zero, also for the empty record.
        std::memset(buffer, 'x', sizeof buffer);
        ASSERT_EQ(reader.Read(buffer), 1) << expected;
        EXPECT_STREQ(buffer, expected);
        EXPECT_EQ(buffer[std::strlen(expected)], '\0');
    }

    // A copy shares the block and carries on from the same position.
    CTextArea again;
    ASSERT_EQ(again.Connect(name.get()), 1);
    ASSERT_EQ(again.Read(buffer), 1);
    CTextArea copy;
    copy = again;
    EXPECT_TRUE(copy.IsConnected());
    EXPECT_EQ(copy.GetLineWidth(), 10);
    // The original has consumed "hello", so the copy must deliver the empty second record and not
    // start over.
    ASSERT_EQ(copy.Read(buffer), 1);
    EXPECT_STREQ(buffer, "");

    EXPECT_EQ(reader.Disconnect(), 1);
    EXPECT_EQ(reader.Disconnect(), 0);
    std::strcpy(buffer, "kept");
    // The result 1 alone does not prove that a line arrived: without a connection Read leaves the
    // buffer as it was, whereas Write answers 0.
    EXPECT_EQ(reader.Read(buffer), 1) << "not connected: nothing read";
    EXPECT_STREQ(buffer, "kept");
    EXPECT_EQ(reader.Write(buffer, 4), 0);
}

TEST(TextArea, RefusedWrites) {
    BlockName name("area_refused");
    CTextArea area;
    EXPECT_EQ(area.Write(const_cast<char*>("a"), 1), 0) << "not connected";
    // Room for (4 + 4) * 2 + 8 = 24 bytes, which the two full records written below use up.
    ASSERT_EQ(area.Create(name.get(), 2, 4), 1);
    EXPECT_EQ(area.Write(const_cast<char*>("abcde"), 5), 0) << "wider than the area";
    EXPECT_EQ(area.Write(const_cast<char*>("ab"), -1), 0);
    // Position 8 is just behind the two header integers, where the first record will start.
    EXPECT_EQ(area.GetPosition(), 8) << "a refused record writes nothing";
    EXPECT_EQ(area.Write(const_cast<char*>("abcd"), 4), 1);
    EXPECT_EQ(area.Write(const_cast<char*>("wxyz"), 4), 1);
    EXPECT_EQ(area.Write(const_cast<char*>("x"), 1), 0) << "the block is full";
    CTextArea reader;
    ASSERT_EQ(reader.Connect(name.get()), 1);
    char buffer[5];
    EXPECT_EQ(reader.Read(buffer), 1);
    EXPECT_EQ(reader.Read(buffer), 1);
    EXPECT_STREQ(buffer, "wxyz");
    EXPECT_EQ(reader.Read(buffer), 0) << "at the end of the block";
    // Lines and width are recorded also when the block cannot be made.
    CTextArea huge;
    // The size would be about 2 to the power of 40 bytes, far beyond a 32-bit int, so it has to be
    // refused and not wrapped to a small number.
    EXPECT_EQ(huge.Create(name.get(), 1 << 20, 1 << 20), 0);
    EXPECT_EQ(huge.GetLineCount(), 1 << 20);
    EXPECT_FALSE(huge.IsConnected());
    CTextArea none;
    char missing[] = "area_missing";
    EXPECT_EQ(none.Connect(missing), 0);
    EXPECT_FALSE(none.IsConnected());
}

TEST(TextArea, BetweenTwoProcesses) {
    BlockName name("area_fork");
    const std::vector<std::string> lines = {"Function 1 : Scan", "", "Mass\t100.0", "end"};
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CTextArea writer;
        int ok = writer.Create(name.get(), int(lines.size()), 20) == 1;
        for (const auto& l : lines)
            ok &= writer.Write(const_cast<char*>(l.data()), int(l.size())) == 1;
        // _exit runs no destructors, so the child's copy of BlockName does not remove the block
        // the parent is about to read. It also keeps the child out of the test runner's own exit
        // code.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    // Waiting for the child is the only synchronisation: once it has ended, all records are in
    // place.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    CTextArea reader;
    ASSERT_EQ(reader.Connect(name.get()), 1);
    EXPECT_EQ(reader.GetLineCount(), 4);
    char buffer[21];
    for (const auto& l : lines) {
        ASSERT_EQ(reader.Read(buffer), 1);
        EXPECT_EQ(std::string(buffer), l);
    }

    // And back: the parent writes, a child reads and checks.
    BlockName back("area_fork_back");
    CTextArea writer;
    ASSERT_EQ(writer.Create(back.get(), 1, 8), 1);
    ASSERT_EQ(writer.Write(const_cast<char*>("reply"), 5), 1);
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child connects by name with an object of its own and does not use the writer it
        // inherited through fork.
        CTextArea r;
        char b[9];
        _exit(r.Connect(back.get()) == 1 && r.Read(b) == 1 && std::strcmp(b, "reply") == 0 ? 0 : 1);
    }
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(TextArea, HostileBlocks) {
    struct Case {
        const char* what;
        int size;
        // The first two integers are the line count and the width; a third is the count in front
        // of the first record.
        std::vector<int32_t> ints;
        std::string tail;
        short connect;  // expected Connect result
        int bufferSize; // 0: Read, else ReadLine with this size
    };
    // Connect refuses when (width + 4) * lines + 8 exceeds the block: 1000 lines of 1000 need
    // 1004008 bytes and not 64. The cases it accepts fail at the record instead: {0, 100, 100}
    // needs only 8 bytes for its header, but its record would run past byte 20.
    const Case cases[] = {
        {"header claims more than the block", 64, {1000, 1000}, "", 0, 0},
        {"negative width", 64, {1, -5}, "", 0, 0},
        {"negative line count", 64, {-1, 4}, "", 0, 0},
        {"header overflowing int", 64, {0x7fffffff, 0x7fffffff}, "", 0, 0},
        {"block shorter than its header", 4, {}, "", 0, 0},
        {"record count negative", 24, {1, 12, -3}, "", 1, 0},
        {"record wider than the width", 40, {2, 4, 12}, "0123456789ab", 1, 0},
        {"record within the width but past the block", 20, {0, 100, 100}, "", 1, 0},
        {"record fits the width but not the reader's buffer", 24, {1, 8, 8}, "12345678", 1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew in each pass, so the block of one case is removed before the next one is
        // created under the same name.
        BlockName name("area_hostile");
        writeRaw(name.get(), c.size, c.ints, c.tail);
        CTextArea area;
        ASSERT_EQ(area.Connect(name.get()), c.connect);
        if (c.connect != 1) {
            char kept[] = "ok";
            area.Read(kept);
            EXPECT_STREQ(kept, "ok") << "nothing read through a refused header";
            continue;
        }
        std::vector<char> buffer(64, 'x');
        int position = area.GetPosition();
        // ReadLine is told the size of the buffer, while Read has only the width to go by. Eight
        // characters need nine bytes, so a size of 8 is refused.
        short r =
            c.bufferSize ? area.ReadLine(buffer.data(), c.bufferSize) : area.Read(buffer.data());
        EXPECT_EQ(r, 0);
        EXPECT_EQ(buffer[0], 'x') << "nothing copied";
        EXPECT_EQ(area.GetPosition(), position) << "a refused record is not consumed";
    }

    // The same record read into a buffer that holds it and its zero byte.
    BlockName name("area_fits");
    // The layout needs (8 + 4) * 1 + 8 = 20 of the 24 bytes, and the 9-byte buffer has room for
    // the text and its terminator.
    writeRaw(name.get(), 24, {1, 8, 8}, "12345678");
    CTextArea area;
    ASSERT_EQ(area.Connect(name.get()), 1);
    char buffer[9];
    ASSERT_EQ(area.ReadLine(buffer, 9), 1);
    EXPECT_STREQ(buffer, "12345678");
}
