/*
 * Writes small runs through CGenDataFile, alters their files on disk and checks what RawDataReader
 * makes of them. writeRun builds the run, spit puts changed bytes back, and walk opens the folder,
 * counts the scans and gathers the outcome into a Walk. Damage inside the last record must read as
 * a torn write, which succeeds with one scan fewer, while damage before it, or a record that
 * contradicts itself, must fail with a telling message. The tests use separate folder names, so
 * none reads another's files.
 */
#include "common/Scratch.h"

#include <ionwright/outside/rawdata/GenDataFile.h>
#include <ionwright/outside/rawdata/RawDataReader.h>
#include <ionwright/outside/rawdata/detail/RawLayout.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Truncating matters: shorter contents must not leave old bytes behind them. The stream closes on
// return, so the reader sees the whole text.
void spit(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << s;
}

// A run of three scans of 10 points; returns the size of one scan record.
size_t writeRun(const std::string& dir) {
    CGenDataFile w(dir.c_str());
    std::vector<double> m(10, 100.0);
    std::vector<float> i(10, 5.0f);
    COptScanStats stats;
    CGenDataFile::SScanFlags flags;
    for (int k = 0; k < 3; ++k)
        w.StoreScan(1, stats, flags, 0, 1, 2, 0.1 * k, m.data(), i.data(), nullptr, nullptr, 10, 0,
                    0);
    w.Close();
    // Each point takes 12 bytes, a double mass and a float intensity, so ten points add 120. No
    // flag bytes or extra values are stored, so nothing else varies.
    return ionwright::raw::ScanFixedBytes + 10 * 12 + ionwright::raw::CrcBytes;
}

// When the open itself fails, scans stays 0 and error holds the reason; otherwise scans counts
// what was delivered before the walk ended.
struct Walk {
    bool ok;
    size_t scans;
    bool truncated;
    std::string error;
};

Walk walk(const std::string& dir) {
    ionwright::RawDataReader r;
    if (!r.open(dir))
        return {false, 0, false, r.error()};
    size_t n = 0;
    bool ok = r.forEachScan([&](const ionwright::RawScan&) {
        ++n;
        return true;
    });
    return {ok, n, r.truncatedTail(), r.error()};
}

} // namespace

TEST(RawDataReader, ATornLastScanIsDroppedAndReported) {
    // Cut the file at several points inside the last record, as a crash during its write would.
    std::string dir = iwtest::scratch().path("torn.raw");
    size_t record = writeRun(dir);
    fs::path scans = fs::path(dir) / "scans.bin";
    std::string whole = iwtest::readFile(scans);
    ASSERT_EQ(whole.size(), ionwright::raw::FileHeaderBytes + 3 * record);
    // The checksum is the last 4 bytes, so a cut of 1 splits it, 4 removes it exactly and 9
    // reaches into the data. A cut of record - 1 leaves a single byte of the record. Cutting the
    // whole record is left out, as the file would then end cleanly after two scans.
    for (size_t cut : {size_t(1), size_t(4), size_t(9), record / 2, record - 1}) {
        spit(scans, whole.substr(0, whole.size() - cut));
        Walk w = walk(dir);
        EXPECT_TRUE(w.ok) << cut << ": " << w.error;
        EXPECT_EQ(w.scans, 2u) << cut;
        EXPECT_TRUE(w.truncated) << cut;
    }
    // A damaged byte in the last record reads as the same torn write.
    std::string damaged = whole;
    // Flips one bit 16 bytes before the checksum. The file keeps its length, so the size alone
    // cannot show the damage.
    damaged[damaged.size() - 20] ^= 0x40;
    spit(scans, damaged);
    Walk w = walk(dir);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.scans, 2u);
    EXPECT_TRUE(w.truncated);
}

TEST(RawDataReader, DamageBeforeTheLastScanIsAnError) {
    std::string dir = iwtest::scratch().path("damaged.raw");
    size_t record = writeRun(dir);
    fs::path scans = fs::path(dir) / "scans.bin";
    const std::string whole = iwtest::readFile(scans);
    // The second of three records is the target because another one follows it, so its damage
    // cannot pass for a torn tail.
    const size_t second = ionwright::raw::FileHeaderBytes + record;

    struct Case {
        const char* name;
        size_t at;
        std::string bytes;
        const char* error;
    };
    std::string tiny(4, '\0'); // record length 0
    std::string wrongTag = "XXXX";
    // Offsets count from the start of the file. A record begins with a 4-byte tag and then its
    // length, hence second + 4; the file begins with 8 bytes of magic and then its version. The
    // version string is given its size because a plain literal would stop at the first zero byte.
    const Case cases[] = {
        {"data byte", second + 100, "\x7f", "checksum"},
        {"tag", second, wrongTag, "not a record"},
        {"length", second + 4, tiny, "bad record length"},
        {"magic", 0, "NOTSCANS", "not a scan file"},
        {"version", 8, std::string("\x09\0\0\0", 4), "layout version"},
    };
    for (const auto& c : cases) {
        std::string s = whole;
        // Replaces as many bytes as it inserts, so the later offsets and the file size stay the
        // same.
        s.replace(c.at, c.bytes.size(), c.bytes);
        spit(scans, s);
        Walk w = walk(dir);
        EXPECT_FALSE(w.ok) << c.name;
        EXPECT_NE(w.error.find(c.error), std::string::npos) << c.name << ": " << w.error;
    }
}

TEST(RawDataReader, ARecordWhoseSizesDisagreeWithItsCountsIsRejected) {
    // A well-formed record (good checksum) that claims more points than its areas hold.
    std::string dir = iwtest::scratch().path("sizes.raw");
    writeRun(dir);
    fs::path scans = fs::path(dir) / "scans.bin";
    // Keeps only the file header, so the record built below is the first and the last one in the
    // file.
    std::string s = iwtest::readFile(scans).substr(0, ionwright::raw::FileHeaderBytes);

    std::vector<unsigned char> rec;
    ionwright::raw::Encoder e(rec);
    e.u32(ionwright::raw::ScanTag);
    // Holds the place of the record length, which is known only once the rest is encoded.
    e.u32(0);
    e.u32(1);
    e.u8(0), e.u8(0), e.u8(1), e.u8(0);
    e.u32(0);
    e.i32(1000000); // points
    e.f64(0), e.f64(0), e.f64(0);
    e.i32(0), e.i32(0);
    // Area sizes in bytes: 8 for masses and 4 for intensities, which is one point, against the
    // 1000000 claimed above.
    e.u32(8), e.u32(4), e.u32(0), e.u32(0);
    for (size_t k = 0; k < ionwright::raw::StatCount; ++k)
        e.u8(0), e.f32(0);
    e.f64(1), e.f32(1);
    // The length at offset 4 also counts the 4 checksum bytes still to come. It must be patched
    // before the checksum is taken, which covers it.
    e.patchU32(4, uint32_t(rec.size() + 4));
    e.u32(ionwright::raw::crc32(rec.data(), rec.size()));
    s.append(reinterpret_cast<const char*>(rec.data()), rec.size());
    spit(scans, s);

    Walk w = walk(dir);
    EXPECT_FALSE(w.ok);
    EXPECT_NE(w.error.find("do not match"), std::string::npos) << w.error;
}

TEST(RawDataReader, DescriptionFilesAreChecked) {
    std::string dir = iwtest::scratch().path("desc.raw");
    writeRun(dir);
    EXPECT_TRUE(walk(dir).ok);

    spit(fs::path(dir) / "functions.txt", "number=1\tion_mode=x\n");
    Walk w = walk(dir);
    EXPECT_FALSE(w.ok);
    EXPECT_NE(w.error.find("functions.txt line 1"), std::string::npos) << w.error;

    // Emptied so that the bad line above cannot be the cause of the next failure.
    spit(fs::path(dir) / "functions.txt", "");
    spit(fs::path(dir) / "analog.txt", "channel=1\tcolumn=1\n");
    EXPECT_FALSE(walk(dir).ok);

    // The bad analog.txt is still there, yet the message has to name the missing header.
    fs::remove(fs::path(dir) / "header.txt");
    w = walk(dir);
    EXPECT_FALSE(w.ok);
    EXPECT_NE(w.error.find("header.txt"), std::string::npos);

    EXPECT_FALSE(walk(iwtest::scratch().path("missing.raw")).ok);
}

TEST(RawDataReader, HeaderValuesAreFoundByKey) {
    std::string dir = iwtest::scratch().path("values.raw");
    {
        CGenDataFile w(dir.c_str());
        w.SetSampleID("S-12");
        w.SetPICMRMFunction("2,3");
    }
    ionwright::RawDataReader r;
    ASSERT_TRUE(r.open(dir));
    EXPECT_EQ(r.headerValue("SampleID"), "S-12");
    EXPECT_EQ(r.headerValue("PIC MRM Function"), "2,3");
    // The name is taken from the folder, without its .raw ending.
    EXPECT_EQ(r.headerValue("Acquired Name"), "values");
    // Resolved was not set here and its value is empty, so hasHeader must tell an empty value from
    // a missing key.
    EXPECT_TRUE(r.hasHeader("Resolved"));
    EXPECT_FALSE(r.hasHeader("Nonsense"));
}
