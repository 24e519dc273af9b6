/*
 * Reads a raw data folder back: text description files into lists, and binary scan files record by
 * record through a callback. open must succeed first, since it sets the folder path and parses the
 * descriptions; the scans themselves are streamed later by forEachScan and forEachAnalogScan. Both
 * go through walk, which checks the framing and checksum of a record before a decoder sees it.
 * Failures return false with a text in error_, while a file cut short at its end counts as success
 * and is marked in truncated_.
 */
#include <ionwright/outside/rawdata/RawDataReader.h>

#include <ionwright/outside/rawdata/detail/RawLayout.h>
#include <ionwright/platform/Paths.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace ionwright {

namespace {

// An empty directory gives the bare name, and a trailing slash is not doubled.
std::string joinPath(const std::string& dir, const char* name) {
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Accepts LF and CRLF endings. A final newline adds no empty line, so "a\r\nb\n" gives "a" and
// "b", but empty lines in between are kept so that line numbers stay right.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string::npos)
            break;
        at = nl + 1;
    }
    return lines;
}

// "key=value" fields separated by tabs; the last field's value may hold '='.
bool splitFields(const std::string& line, std::map<std::string, std::string>& fields) {
    // The split is at the first '=', so "description=a=b" gives the value "a=b". A field without
    // '=' or with an empty key fails the whole line, and so does a trailing tab, which leaves an
    // empty last field. When a key repeats, the last value wins.
    fields.clear();
    size_t at = 0;
    while (at <= line.size()) {
        size_t tab = line.find('\t', at);
        std::string f = line.substr(at, tab == std::string::npos ? std::string::npos : tab - at);
        size_t eq = f.find('=');
        if (eq == std::string::npos || eq == 0)
            return false;
        fields[f.substr(0, eq)] = f.substr(eq + 1);
        if (tab == std::string::npos)
            break;
        at = tab + 1;
    }
    return true;
}

// Lets a unique_ptr close the file on every early return of readText and walk.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f)
            std::fclose(f);
    }
};

} // namespace

// Returns false so that a caller can record the reason and leave in one statement.
bool RawDataReader::fail(const std::string& text) {
    error_ = text;
    return false;
}

bool RawDataReader::readText(const char* name, std::string& text, bool required) {
    std::string p = joinPath(path_, name);
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(p.c_str(), "rb"));
    text.clear();
    if (!f) {
        // A missing optional file reads as empty text, which the parsers take as a description
        // with no entries. Other errors, such as denied access, still fail.
        if (!required && errno == ENOENT)
            return true;
        return fail("cannot read " + p + ": " + std::strerror(errno));
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        text.append(buf, n);
        // Description files are small; a huge one is not ours.
        if (text.size() > (64u << 20))
            return fail(p + " is too large for a description file");
    }
    if (std::ferror(f.get()))
        return fail("cannot read " + p);
    return true;
}

// Starts from a fresh reader, so nothing from a folder opened earlier survives. The checks run
// from the folder to the descriptions to the scan files; after a failure, whatever was parsed
// before it stays in the members.
bool RawDataReader::open(const std::string& path) {
    *this = RawDataReader();
    path_ = mapPath(path);
    struct stat st;
    if (::stat(path_.c_str(), &st) != 0)
        return fail(path_ + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return fail(path_ + " is not a raw data folder");

    std::string text;
    if (!readText(raw::HeaderFile, text, true))
        return false;
    // Header lines are kept unparsed; headerValue and hasHeader search them on demand.
    headerLines_ = splitLines(text);
    if (!readText(raw::FunctionsFile, text, false) || !parseFunctions(text))
        return false;
    if (!readText(raw::AnalogFile, text, false) || !parseAnalog(text))
        return false;

    // The scan files must at least carry our header.
    bool ok = walk(raw::ScansFile, raw::ScansMagic, raw::ScanTag,
                   [](const unsigned char*, size_t) { return false; });
    if (!ok)
        return false;
    // The callback declines at once, so open checks the file header and at most the first record
    // of each scan file. Damage further in shows up only when the scans are visited. Both files
    // must exist, though they may hold no records.
    return walk(raw::AnalogScansFile, raw::AnalogMagic, raw::AnalogTag,
                [](const unsigned char*, size_t) { return false; });
}

// The colon is part of the prefix, so a key does not match a longer key that begins with it. For
// the key "Job Code", the line "$$ Job Code: 42" yields "42". The first matching line wins. A
// missing key and an empty value both give an empty string; hasHeader tells them apart.
std::string RawDataReader::headerValue(const std::string& key) const {
    std::string prefix = "$$ " + key + ":";
    for (const auto& line : headerLines_) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            size_t at = line.find_first_not_of(' ', prefix.size());
            return at == std::string::npos ? std::string() : line.substr(at);
        }
    }
    return {};
}

bool RawDataReader::hasHeader(const std::string& key) const {
    std::string prefix = "$$ " + key + ":";
    for (const auto& line : headerLines_)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

bool RawDataReader::parseFunctions(const std::string& text) {
    int lineNo = 0;
    std::map<std::string, std::string> f;
    for (const auto& line : splitLines(text)) {
        // Counted before comments and empty lines are skipped, so that an error names the line as
        // an editor shows it.
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        auto bad = [&](const std::string& why) {
            return fail(std::string(raw::FunctionsFile) + " line " + std::to_string(lineNo) + ": " +
                        why);
        };
        if (!splitFields(line, f))
            return bad("not a list of key=value fields");
        RawFunction r;
        // Parses into 64 bits and checks the range before narrowing, so a value too large for an
        // int is refused instead of wrapping.
        auto integer = [&](const char* key, int& out) {
            long long v = 0;
            auto it = f.find(key);
            if (it == f.end() || !raw::parseInteger(it->second, v) || v < INT32_MIN ||
                v > INT32_MAX)
                return false;
            out = int(v);
            return true;
        };
        auto number = [&](const char* key, double& out) {
            auto it = f.find(key);
            return it != f.end() && raw::parseNumber(it->second, out);
        };
        if (!integer("number", r.number) || !integer("ion_mode", r.ionMode) ||
            !integer("data_format", r.dataFormat) || !number("start_time", r.startTime) ||
            !number("end_time", r.endTime) || !number("scan_time", r.scanTime) ||
            !number("inter_scan_delay", r.interScanDelay) || !integer("lock_mass", r.lockMass))
            return bad("a field is missing or not a number");
        // Numbers must run 1, 2, 3 in file order, so function n is found at functions_[n - 1]. A
        // gap, a repeat or a first number other than 1 is refused.
        if (r.number != int(functions_.size()) + 1)
            return bad("functions out of sequence");
        functions_.push_back(r);
    }
    return true;
}

bool RawDataReader::parseAnalog(const std::string& text) {
    int lineNo = 0;
    std::map<std::string, std::string> f;
    for (const auto& line : splitLines(text)) {
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        auto bad = [&](const std::string& why) {
            return fail(std::string(raw::AnalogFile) + " line " + std::to_string(lineNo) + ": " +
                        why);
        };
        if (!splitFields(line, f))
            return bad("not a list of key=value fields");
        auto integer = [&](const char* key, int& out) {
            long long v = 0;
            auto it = f.find(key);
            if (it == f.end() || !raw::parseInteger(it->second, v) || v < INT32_MIN ||
                v > INT32_MAX)
                return false;
            out = int(v);
            return true;
        };
        // The keys present decide the kind of line, tested in the order sample, offset, channel. A
        // later sample line, or a later offset for the same channel, replaces the earlier one,
        // while channel lines accumulate in file order.
        if (f.count("sample")) {
            if (!integer("sample", analogSample_))
                return bad("bad sample");
        } else if (f.count("offset")) {
            int channel = 0;
            double v = 0;
            if (!integer("offset", channel) || !f.count("value") ||
                !raw::parseNumber(f["value"], v))
                return bad("bad offset");
            analogOffsets_[channel] = v;
        } else if (f.count("channel")) {
            RawAnalogChannel c;
            if (!integer("channel", c.channel) || !integer("column", c.column) ||
                !integer("order", c.order) || !f.count("description"))
                return bad("bad channel");
            c.description = f["description"];
            analogChannels_.push_back(c);
        } else {
            return bad("unknown entry");
        }
    }
    return true;
}

// Visits the records of one scan file in order. The callback gets the record from its tag up to,
// but without, the checksum. It returns false to stop, and sets error_ first if the stop is a
// failure.
bool RawDataReader::walk(const char* name, const char* magic, uint32_t tag,
                         const std::function<bool(const unsigned char*, size_t)>& record) {
    // Reset by each walk, so the mark describes the latest walk alone.
    truncated_ = false;
    std::string p = joinPath(path_, name);
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(p.c_str(), "rb"));
    if (!f)
        return fail("cannot read " + p + ": " + std::strerror(errno));
    struct stat st;
    if (::fstat(fileno(f.get()), &st) != 0)
        return fail("cannot read " + p);
    // The size is taken once, so records appended during the walk are not visited.
    uint64_t size = uint64_t(st.st_size);

    unsigned char head[raw::FileHeaderBytes];
    if (size < raw::FileHeaderBytes || std::fread(head, 1, sizeof head, f.get()) != sizeof head)
        return fail(p + " is too short to be a scan file");
    raw::Decoder hd(head, sizeof head);
    const unsigned char* m = hd.take(8);
    uint32_t version = hd.u32();
    uint32_t headerBytes = hd.u32();
    if (std::memcmp(m, magic, 8) != 0)
        return fail(p + " is not a scan file of this layout");
    if (version != raw::LayoutVersion)
        return fail(p + " has layout version " + std::to_string(version) + ", not " +
                    std::to_string(raw::LayoutVersion));
    if (headerBytes < raw::FileHeaderBytes || headerBytes > size)
        return fail(p + " has a bad header size");
    // Seeks to the size the file states, so a header longer than the fields read here is skipped
    // over.
    if (std::fseek(f.get(), long(headerBytes), SEEK_SET) != 0)
        return fail("cannot read " + p);

    uint64_t at = headerBytes;
    std::vector<unsigned char> buf;
    uint64_t index = 0;
    while (at < size) {
        uint64_t left = size - at;
        // Too few bytes remain for a tag and a length, so the last append was cut short. The
        // records before it have been visited and remain valid.
        if (left < 8) {
            truncated_ = true;
            break;
        }
        unsigned char rh[8];
        if (std::fread(rh, 1, 8, f.get()) != 8)
            return fail("cannot read " + p);
        raw::Decoder d(rh, 8);
        uint32_t t = d.u32();
        uint32_t length = d.u32();
        std::string where =
            p + " record " + std::to_string(index + 1) + " at byte " + std::to_string(at);
        if (t != tag)
            return fail(where + ": not a record");
        // The length counts the whole record, including these 8 bytes and the checksum. The lower
        // bound keeps the subtractions below from wrapping, and the upper one limits the buffer
        // before it is allocated.
        if (length < 8 + raw::CrcBytes || length > raw::MaxRecordBytes)
            return fail(where + ": bad record length " + std::to_string(length));
        if (length > left) {
            truncated_ = true;
            break;
        }
        buf.resize(length);
        std::memcpy(buf.data(), rh, 8);
        if (std::fread(buf.data() + 8, 1, length - 8, f.get()) != length - 8)
            return fail("cannot read " + p);
        raw::Decoder cd(buf.data() + length - raw::CrcBytes, raw::CrcBytes);
        // The checksum covers the tag and length too, which is why the 8 bytes already read were
        // copied into the buffer.
        if (cd.u32() != raw::crc32(buf.data(), length - raw::CrcBytes)) {
            // Only the last record can be the one a crash cut short.
            if (at + length == size) {
                truncated_ = true;
                break;
            }
            return fail(where + ": checksum mismatch");
        }
        if (!record(buf.data(), length - raw::CrcBytes)) {
            // error_ separates a callback that found a bad record from one that merely wanted no
            // more; the second is a success.
            if (!error_.empty())
                return false;
            return true;
        }
        at += length;
        ++index;
    }
    return true;
}

bool RawDataReader::forEachScan(const std::function<bool(const RawScan&)>& visit) {
    // A text left from an earlier failure would make walk report an early stop by the visitor as
    // an error.
    error_.clear();
    // One object is refilled for every record to reuse its buffers, so a visitor must copy what it
    // wants to keep after it returns.
    RawScan s;
    bool ok =
        walk(raw::ScansFile, raw::ScansMagic, raw::ScanTag, [&](const unsigned char* p, size_t n) {
            raw::Decoder d(p, n);
            // Skips the tag and length, which walk has already checked.
            d.u32();
            d.u32();
            s.function = d.u32();
            s.storeKind = d.u8();
            s.flags = d.u8();
            s.update = d.u8() != 0;
            d.u8();
            s.flagCount = d.u32();
            s.points = d.i32();
            s.retentionTime = d.f64();
            s.lowMass = d.f64();
            s.highMass = d.f64();
            s.reserved[0] = d.i32();
            s.reserved[1] = d.i32();
            uint32_t massBytes = d.u32();
            uint32_t intensityBytes = d.u32();
            uint32_t flagBytes = d.u32();
            uint32_t extraBytes = d.u32();
            // Flag byte and value alternate on disk, five bytes per statistic, and are split into
            // two arrays here.
            for (size_t i = 0; i < raw::StatCount; ++i) {
                s.statFlags[i] = d.u8();
                s.statValues[i] = d.f32();
            }
            auto bad = [&](const char* why) {
                error_ = std::string(raw::ScansFile) + ": scan " + why;
                return false;
            };
            if (!d.ok())
                return bad("record too short");
            if (s.points < 0)
                return bad("with a negative point count");
            // Widened to 64 bits so that the products cannot overflow. For 100 points the masses
            // take 800 bytes, the intensities 400, and the extra area either 0 or 400; flag bytes
            // follow their own count.
            uint64_t points = uint64_t(s.points);
            if (massBytes != points * 8 || intensityBytes != points * 4 ||
                flagBytes != s.flagCount || (extraBytes != 0 && extraBytes != points * 4))
                return bad("with area sizes that do not match its counts");
            // The areas must fill the rest of the record exactly. This is settled before the
            // resizes, so a false count cannot cause a huge allocation.
            if (uint64_t(massBytes) + intensityBytes + flagBytes + extraBytes != d.left())
                return bad("with areas that do not fill its record");
            s.masses.resize(points);
            s.intensities.resize(points);
            s.flagBytes.resize(flagBytes);
            s.extra.resize(extraBytes / 4);
            for (auto& v : s.masses)
                v = d.f64();
            for (auto& v : s.intensities)
                v = d.f32();
            for (auto& v : s.flagBytes)
                v = d.u8();
            for (auto& v : s.extra)
                v = d.f32();
            return visit(s);
        });
    return ok;
}

bool RawDataReader::forEachAnalogScan(const std::function<bool(const RawAnalogScan&)>& visit) {
    error_.clear();
    // Shared by all records like the scan above, so its values last only until the next visit.
    RawAnalogScan a;
    return walk(raw::AnalogScansFile, raw::AnalogMagic, raw::AnalogTag,
                [&](const unsigned char* p, size_t n) {
                    raw::Decoder d(p, n);
                    d.u32();
                    d.u32();
                    a.samples = d.i32();
                    a.channels = d.i32();
                    a.bytes = d.u32();
                    auto bad = [&](const char* why) {
                        error_ = std::string(raw::AnalogScansFile) + ": analog scan " + why;
                        return false;
                    };
                    if (!d.ok())
                        return bad("record too short");
                    // The time counts as part of the block. With 2 channels and 10 samples the
                    // block is (2 + 1) * 10 * 4 = 120 bytes: 8 for the time, then 112 bytes read
                    // as 28 floats.
                    if (a.samples < 0 || a.channels < 0 ||
                        uint64_t(a.bytes) != (uint64_t(a.channels) + 1) * uint64_t(a.samples) * 4)
                        return bad("with a size that does not match its counts");
                    if (a.bytes != d.left())
                        return bad("with a block that does not fill its record");
                    // A block too small for the leading double, such as one with no samples, gets
                    // time 0.
                    a.time = a.bytes >= 8 ? d.f64() : 0.0;
                    a.values.resize(d.left() / 4);
                    for (auto& v : a.values)
                        v = d.f32();
                    return visit(a);
                });
}

} // namespace ionwright
