/*
 * Gives fstreamS buffered reading and writing over one file descriptor, and replaces whole files
 * through a temporary that takes the target's name only when close has met no error. Reads pass
 * through rbuf_ and writes gather in wbuf_. Both share the descriptor's position, so a switch
 * between them must first flush the pending bytes or seek back over the unread ones. Truncating a
 * regular file starts in openReplacement and ends in commitReplacement, which close calls. A
 * stream destroyed before its close drops the temporary and leaves the old file as it was.
 */
#include <ionwright/outside/FileStream.h>
#include <ionwright/platform/LocalTime.h>
#include <ionwright/platform/NumberFormat.h>
#include <ionwright/platform/Paths.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Sets the size of the read buffer, the most that wbuf_ gathers, and the plain step of readAll.
constexpr size_t kBufferSize = 64 * 1024;

// Gives exactly 16 lower-case hex digits, zero-padded. removeDeadTemporaries tests for this form,
// so the two must change together.
std::string randomSuffix() {
    thread_local std::mt19937_64 rng{std::random_device{}() ^ (uint64_t(::getpid()) << 32)};
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(rng()));
    return buf;
}

// Directory syncs make a rename durable; file systems that cannot sync a directory say so
// with EINVAL, which is no failure of ours.
bool syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    // The result is settled before the close, which could change errno. Only an I/O error counts
    // as a failure.
    bool ok = ::fsync(fd) == 0 || errno != EIO;
    ::close(fd);
    return ok;
}

size_t nameMax(const std::string& dir) {
    errno = 0;
    long n = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 both for an error and for "no limit"; 255 serves for either.
    return n > 0 ? size_t(n) : 255;
}

bool nameFits(const std::string& dir, const std::string& base, const std::string& target) {
    // PATH_MAX counts the closing NUL, so the path itself must be shorter.
    return !base.empty() && base.size() <= nameMax(dir) && target.size() < PATH_MAX;
}

// ".NAME." shortened so that the pid, the random part and ".tmp" still fit in a name.
std::string temporaryStem(const std::string& dir, const std::string& base) {
    // The 10 is the room for the digits of a pid. With the two dots of the stem, 33 bytes are
    // taken: at a limit of 255 a base name over 222 bytes is cut to 222, and 1 + 222 + 1 + 31
    // gives 255 again.
    constexpr size_t kTail = 10 + 1 + 16 + 4; // pid, dot, random part, ".tmp"
    const size_t limit = nameMax(dir);
    std::string b = base;
    if (b.size() + 2 + kTail > limit)
        b.resize(limit > 2 + kTail ? limit - 2 - kTail : 1);
    return "." + b + ".";
}

// Temporaries of this target left by processes that died before their close. A process whose
// id is still in use keeps its temporary: it may be writing it now. A process looks at a
// target's folder at most once a minute, so saving one file again and again costs no scans.
void removeDeadTemporaries(const std::string& dir, const std::string& stem) {
    static std::mutex mutex;
    static std::map<std::string, std::chrono::steady_clock::time_point> looked;
    {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> lock(mutex);
        // Keeps the table from growing without end in a long-running process; clearing it costs no
        // more than some early rescans.
        if (looked.size() > 4096)
            looked.clear();
        // A new key goes on to the scan at once. A known key scans again only when a minute has
        // passed since its last scan.
        auto [it, fresh] = looked.try_emplace(dir + "/" + stem, now);
        if (!fresh && now - it->second < std::chrono::minutes(1))
            return;
        it->second = now;
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    const pid_t self = ::getpid();
    while (dirent* e = ::readdir(d)) {
        std::string_view name(e->d_name);
        // A cheap test of both ends before the middle is parsed. The length test comes first, so
        // that the stem and ".tmp" cannot overlap in a short name.
        if (name.size() <= stem.size() + 4 || name.compare(0, stem.size(), stem) != 0 ||
            name.substr(name.size() - 4) != ".tmp")
            continue;
        // "<pid>.<16 hex digits>" between the stem and ".tmp".
        std::string_view rest = name.substr(stem.size(), name.size() - stem.size() - 4);
        const size_t dot = rest.find('.');
        if (dot == std::string_view::npos || dot == 0 || rest.size() - dot - 1 != 16)
            continue;
        long long pid = 0;
        // from_chars stops at the first character that is no digit, so the end must fall on the
        // dot: "12x" is turned down although 12 was read.
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + dot, pid);
        if (ec != std::errc() || end != rest.data() + dot || pid <= 0 || pid == self)
            continue;
        if (rest.substr(dot + 1).find_first_not_of("0123456789abcdef") != std::string_view::npos)
            continue;
        // Signal 0 sends nothing and only asks whether the process exists. A refusal such as EPERM
        // means that it does, under another user, so only ESRCH lets the file go.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        struct stat st {};
        const std::string path = dir + "/" + std::string(name);
        // lstat does not follow links, so a link that bears such a name is left alone.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(path.c_str());
    }
    ::closedir(d);
}

// Moves the file only when the target name is free, with the test and the move in one step of the
// file system. A separate test beforehand would leave a gap in which another process could create
// the target.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two errors say that the flag or the call is not supported. Others, such as EEXIST, are
    // the real answer and must not lead to a second try.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link fails just the same when the target exists.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    // The target holds the full file once the link is made, so a failed unlink of the old name
    // does not change the result.
    return true;
}
} // namespace

fstreamS::fstreamS() = default;

fstreamS::fstreamS(const char* path, int mode, int prot) {
    open(path, mode, prot);
}

// Without an explicit close a replacement is not committed. This keeps a half-written file from
// taking the target's place when an error path or an exception ends the stream early.
fstreamS::~fstreamS() {
    if (is_open())
        abandon();
}

void fstreamS::abandon() {
    if (!is_open())
        return;
    // With no temporary the bytes go straight to the file, so there is nothing to take back and a
    // normal close writes out the rest.
    if (tempPath_.empty()) {
        close();
        return;
    }
    ::close(fd_);
    ::unlink(tempPath_.c_str());
    // Also discards what is still in wbuf_.
    reset();
}

// Leaves state_ as it is, so a failure recorded before or during close can still be read
// afterwards; a successful open clears it. The memory of rbuf_ is also kept for the next file.
void fstreamS::reset() {
    fd_ = -1;
    mode_ = 0;
    gcount_ = 0;
    path_.clear();
    tempPath_.clear();
    noReplace_ = false;
    wrote_ = false;
    writeFailed_ = false;
    atFileStart_ = false;
    rpos_ = rend_ = 0;
    wbuf_.clear();
}

bool fstreamS::open(const char* path, int mode, int prot) {
    // The file already open stays open and usable in its own right; only the failbit is set.
    if (is_open()) {
        setstate(failbit);
        return false;
    }
    reset();
    const std::string mapped = ionwright::mapPath(path ? path : "");
    const bool rd = (mode & in) != 0;
    const bool wr = (mode & (out | app)) != 0;
    // Output alone replaces the file, as in the classic library.
    const bool truncate = (mode & trunc) || (wr && !rd && !(mode & (app | ate)));
    // Turns down modes that contradict themselves: neither reading nor writing, truncating without
    // writing, or appending together with truncating.
    if (mapped.empty() || (!rd && !wr) || (truncate && !wr) || ((mode & app) && (mode & trunc))) {
        setstate(failbit);
        return false;
    }
    struct stat st {};
    const bool exists = ::stat(mapped.c_str(), &st) == 0;
    if ((exists && S_ISDIR(st.st_mode)) || ((mode & nocreate) && !exists) ||
        ((mode & noreplace) && exists)) {
        setstate(failbit);
        return false;
    }
    // A file is replaced only by whoever may write it: a rename needs no more than the folder,
    // and a write-protected file must stay protected.
    if (exists && ::access(mapped.c_str(), (wr ? W_OK : 0) | (rd ? R_OK : 0)) != 0) {
        setstate(failbit);
        return false;
    }
    const int access = rd && wr ? O_RDWR : wr ? O_WRONLY : O_RDONLY;
    const mode_t createMode = mode_t(prot < 0 ? openprot : (prot & 07777));
    int fd = -1;
    // Devices and pipes cannot be replaced by a rename, so they take the direct open below.
    if (truncate && (!exists || S_ISREG(st.st_mode))) {
        std::string temp, target;
        fd = ionwright::openReplacement(mapped, access, prot, temp, target);
        if (fd < 0) {
            setstate(failbit);
            return false;
        }
        tempPath_ = temp;
        path_ = target;
        // Another process may create the target between this open and the close, so the condition
        // is kept and tested again at the rename.
        noReplace_ = (mode & noreplace) != 0;
    } else {
        int flags = access | O_CLOEXEC;
        if (wr && !(mode & nocreate))
            flags |= O_CREAT;
        if (mode & noreplace)
            flags |= O_EXCL;
        if (truncate)
            flags |= O_TRUNC;
        if (mode & app)
            flags |= O_APPEND;
        fd = ::open(mapped.c_str(), flags, createMode);
        if (fd < 0) {
            setstate(failbit);
            return false;
        }
        path_ = mapped;
    }
    fd_ = fd;
    // app alone also counts as output. write tests only the out bit, so it is added here.
    mode_ = mode | (wr ? out : 0);
    if (mode & ate)
        ::lseek(fd_, 0, SEEK_END);
    // Only a read that begins at byte 0 may skip a byte order mark.
    atFileStart_ = !(mode & ate);
    state_ = goodbit;
    return true;
}

bool fstreamS::close() {
    if (!is_open()) {
        setstate(failbit);
        return false;
    }
    // writeFailed_ also covers writes that failed long before this close, so a replacement with
    // bytes missing is not committed.
    bool ok = flushWrite() && !writeFailed_;
    // A device or pipe that cannot sync answers EINVAL; what was written has reached it.
    if ((wrote_ || !tempPath_.empty()) && ::fsync(fd_) != 0 && errno != EINVAL)
        ok = false;
    // The data is synced and the descriptor closed before the rename. In the other order a crash
    // could leave the target's name on a file whose content never reached the disk.
    if (::close(fd_) != 0)
        ok = false;
    fd_ = -1;
    if (!tempPath_.empty()) {
        if (ok)
            ok = ionwright::commitReplacement(tempPath_, path_, noReplace_);
        else
            ::unlink(tempPath_.c_str());
    }
    reset();
    if (!ok)
        setstate(failbit);
    return ok;
}

void fstreamS::dropReadBuffer() {
    // The descriptor stands behind the bytes dropped here. A caller that wants to go on at the
    // logical position must first copy them or allow for them in a seek.
    rpos_ = rend_ = 0;
}

bool fstreamS::writeAll(const char* data, size_t n) {
    if (n > 0)
        atFileStart_ = false;
    while (n > 0) {
        // write may take only part of the data, so the loop goes on with the rest; an interrupted
        // call is simply repeated.
        ssize_t w = ::write(fd_, data, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            // Stays set until reset, apart from the stream's state bits.
            writeFailed_ = true;
            setstate(badbit);
            return false;
        }
        data += w;
        n -= size_t(w);
    }
    return true;
}

bool fstreamS::flushWrite() {
    if (wbuf_.empty())
        return true;
    bool ok = writeAll(wbuf_.data(), wbuf_.size());
    // Cleared after a failure as well: part of the bytes may have gone out, and a second try would
    // write them twice.
    wbuf_.clear();
    return ok;
}

// Keeps the unread bytes and reads more behind them; false at the end or on an error.
bool fstreamS::fill() {
    if (!is_open() || !(mode_ & in)) {
        setstate(failbit);
        return false;
    }
    // Pending output belongs before the position to be read, so it must leave first.
    if (!flushWrite())
        return false;
    if (!rbuf_)
        rbuf_ = std::make_unique<char[]>(kBufferSize);
    if (rpos_ > 0) {
        // Moves the unread bytes to the front to make room. Offsets into rbuf_ taken before a call
        // to fill are no longer valid after it.
        std::memmove(rbuf_.get(), rbuf_.get() + rpos_, rend_ - rpos_);
        rend_ -= rpos_;
        rpos_ = 0;
    }
    // The buffer is full of unread bytes. A read of length 0 would look like the end of the file.
    if (rend_ == kBufferSize)
        return true;
    const bool atStart = rend_ == 0 && !(mode_ & binary) && atFileStart_;
    for (;;) {
        ssize_t n = ::read(fd_, rbuf_.get() + rend_, kBufferSize - rend_);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            setstate(badbit);
            return false;
        }
        if (n == 0)
            return false;
        atFileStart_ = false;
        rend_ += size_t(n);
        // Skips a UTF-8 byte order mark in text mode. If the mark is all that was read, the loop
        // reads on, since returning true would promise a byte that is not there.
        if (atStart && rend_ >= 3 && std::memcmp(rbuf_.get(), "\xEF\xBB\xBF", 3) == 0) {
            rpos_ = 3;
            if (rend_ == 3)
                continue;
        }
        return true;
    }
}

int fstreamS::peekRaw() {
    if (rpos_ == rend_ && !fill())
        return -1;
    // The cast keeps byte 0xFF at 255, apart from the -1 that means no byte.
    return static_cast<unsigned char>(rbuf_[rpos_]);
}

// Stores at most count - 1 characters and a NUL. The delimiter is consumed and counted but not
// stored, and a text-mode "\r\n" counts as one character.
fstreamS& fstreamS::getline(char* buffer, int count, char delim) {
    gcount_ = 0;
    if (!buffer || count <= 0) {
        setstate(failbit);
        return *this;
    }
    buffer[0] = 0;
    if (!good() || !is_open()) {
        setstate(failbit);
        return *this;
    }
    const bool text = !(mode_ & binary);
    int stored = 0;
    for (;;) {
        int c = peekRaw();
        if (c < 0) {
            setstate(eofbit);
            break;
        }
        size_t width = 1;
        if (text && c == '\r') {
            // The '\r' may be the last byte held, so more is fetched to see whether '\n' follows.
            // At the end of the file it stays a plain '\r'.
            if (rend_ - rpos_ < 2)
                fill();
            if (rend_ - rpos_ >= 2 && rbuf_[rpos_ + 1] == '\n') {
                c = '\n';
                width = 2;
            }
        }
        if (c == static_cast<unsigned char>(delim)) {
            rpos_ += width;
            ++gcount_;
            break;
        }
        // The delimiter is tested first, so a line that just fits succeeds: with count 5, "abcd\n"
        // is read whole, while "abcde\n" stores "abcd", sets failbit and leaves "e\n" unread.
        if (stored + 1 >= count) {
            setstate(failbit);
            break;
        }
        buffer[stored++] = char(c);
        rpos_ += width;
        ++gcount_;
    }
    buffer[stored] = 0;
    if (gcount_ == 0)
        setstate(failbit);
    return *this;
}

// Appends whole stretches of the buffer up to the delimiter, so a line may be longer than the
// buffer. Unlike the other form it counts raw bytes: "ab\r\n" gives a gcount_ of 4 here and 3
// there.
bool fstreamS::getline(std::string& line, char delim) {
    line.clear();
    gcount_ = 0;
    if (!good() || !is_open()) {
        setstate(failbit);
        return false;
    }
    for (;;) {
        if (rpos_ == rend_ && !fill()) {
            setstate(eofbit);
            if (gcount_ == 0)
                setstate(failbit);
            // A last line without a delimiter still counts as read; the eofbit makes the next call
            // fail.
            return gcount_ > 0 && !bad();
        }
        const char* b = rbuf_.get() + rpos_;
        const size_t avail = rend_ - rpos_;
        const char* hit = static_cast<const char*>(std::memchr(b, delim, avail));
        const size_t take = hit ? size_t(hit - b) : avail;
        line.append(b, take);
        rpos_ += take;
        gcount_ += std::streamsize(take);
        if (hit) {
            ++rpos_;
            ++gcount_;
            // The '\r' is taken off the finished line, not the buffer, so a pair split between two
            // reads is caught too.
            if (delim == '\n' && !(mode_ & binary) && !line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
    }
}

bool fstreamS::readAll(std::string& text) {
    text.clear();
    if (!good() || !is_open() || !(mode_ & in)) {
        setstate(failbit);
        return false;
    }
    if (!flushWrite())
        return false;
    // Bytes already buffered come first, as the descriptor stands behind them.
    text.assign(rbuf_ ? rbuf_.get() + rpos_ : "", rend_ - rpos_);
    dropReadBuffer();
    struct stat st {};
    const off_t here = ::lseek(fd_, 0, SEEK_CUR);
    // With buffered bytes in hand, fill has already dealt with the start of the file.
    const bool atStart = text.empty() && here == 0 && !(mode_ & binary);
    size_t chunk = kBufferSize;
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && here >= 0 && st.st_size > here)
        chunk = size_t(st.st_size - here) + 1; // one read more to see the end
    for (;;) {
        const size_t used = text.size();
        text.resize(used + chunk);
        ssize_t n = ::read(fd_, text.data() + used, chunk);
        atFileStart_ = false;
        if (n < 0 && errno == EINTR) {
            // Takes back the room added for the interrupted read, or zero bytes would stay in the
            // text.
            text.resize(used);
            continue;
        }
        if (n <= 0) {
            text.resize(used);
            if (n < 0) {
                setstate(badbit);
                return false;
            }
            break;
        }
        text.resize(used + size_t(n));
        chunk = kBufferSize;
    }
    setstate(eofbit);
    if (atStart && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    // Done once the text is complete, so a pair split between two reads still meets. The text
    // shrinks in place, as w cannot pass r: "a\r\nb" goes from 4 bytes to 3, and a lone '\r'
    // stays.
    if (!(mode_ & binary)) {
        // "\r\n" reads as "\n".
        char* p = text.data();
        const size_t n = text.size();
        char* cr = static_cast<char*>(std::memchr(p, '\r', n));
        if (cr) {
            char* w = cr;
            const char* e = p + n;
            for (const char* r = cr; r < e; ++r) {
                if (*r == '\r' && r + 1 < e && r[1] == '\n')
                    continue;
                *w++ = *r;
            }
            text.resize(size_t(w - p));
        }
    }
    return true;
}

int fstreamS::get() {
    gcount_ = 0;
    if (!good() || !is_open()) {
        setstate(failbit);
        return -1;
    }
    int c = peekRaw();
    if (c < 0) {
        setstate(eofbit | failbit);
        return -1;
    }
    ++rpos_;
    if (c == '\r' && !(mode_ & binary)) {
        // c is already taken, so fill may move the buffer while it looks for the '\n'.
        if (rpos_ == rend_)
            fill();
        if (rpos_ < rend_ && rbuf_[rpos_] == '\n') {
            ++rpos_;
            c = '\n';
        }
    }
    gcount_ = 1;
    return c;
}

const char* fstreamS::wideEncoding() const {
    if (!is_open())
        return nullptr;
    // Filled with ones so that bytes a short file lacks cannot pass for the zeros of a UTF-32
    // mark.
    unsigned char b[4] = {1, 1, 1, 1};
    // pread leaves the descriptor's position alone, so this may be called in the middle of
    // reading.
    ssize_t n = ::pread(fd_, b, sizeof b, 0);
    if (n < 2)
        return nullptr;
    // The four-byte marks go first, because FF FE 00 00 also begins with the UTF-16LE mark.
    if (n == 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0)
        return "UTF-32LE";
    if (n == 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF)
        return "UTF-32BE";
    if (b[0] == 0xFF && b[1] == 0xFE)
        return "UTF-16LE";
    if (b[0] == 0xFE && b[1] == 0xFF)
        return "UTF-16BE";
    return nullptr;
}

fstreamS& fstreamS::write(const char* data, std::streamsize n) {
    if (!is_open() || !(mode_ & out)) {
        setstate(badbit);
        return *this;
    }
    if (!good()) {
        setstate(failbit);
        return *this;
    }
    if (n <= 0)
        return *this;
    // Reading ahead has moved the descriptor past the logical position. With 100 bytes buffered
    // and 30 consumed it goes back 70, so the write lands where reading stopped. Append mode
    // writes at the end in any case.
    if (rend_ > rpos_ && !(mode_ & app))
        ::lseek(fd_, -off_t(rend_ - rpos_), SEEK_CUR);
    dropReadBuffer();
    wrote_ = true;
    const size_t len = size_t(n);
    // With 60000 bytes held and 10000 more to come, the sum passes 65536: the 60000 go out and the
    // 10000 are buffered. A block of 65536 bytes or more skips the buffer.
    if (wbuf_.size() + len > kBufferSize) {
        if (!flushWrite())
            return *this;
        if (len >= kBufferSize) {
            writeAll(data, len);
            return *this;
        }
    }
    wbuf_.append(data, len);
    return *this;
}

namespace {
template <class T> fstreamS& putInteger(fstreamS& s, T v) {
    // A 64-bit number takes at most 20 characters with its sign. to_chars ignores the locale, so
    // no digit grouping can slip in.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return s.write(buf, r.ptr - buf);
}
} // namespace

fstreamS& fstreamS::operator<<(int v) {
    return putInteger(*this, v);
}
fstreamS& fstreamS::operator<<(unsigned int v) {
    return putInteger(*this, v);
}
fstreamS& fstreamS::operator<<(long v) {
    return putInteger(*this, v);
}
fstreamS& fstreamS::operator<<(unsigned long v) {
    return putInteger(*this, v);
}
fstreamS& fstreamS::operator<<(long long v) {
    return putInteger(*this, v);
}
fstreamS& fstreamS::operator<<(unsigned long long v) {
    return putInteger(*this, v);
}
fstreamS& fstreamS::operator<<(double v) {
    return *this << ionwright::formatGeneral(v, precision_);
}

// Hands the bytes to the system without a disk sync. While a file is being replaced they go to the
// temporary, so the target shows nothing new until close.
fstreamS& fstreamS::flush() {
    if (!is_open()) {
        setstate(badbit);
        return *this;
    }
    if (!flushWrite())
        setstate(badbit);
    return *this;
}

fstreamS& fstreamS::seekg(long long offset, int origin) {
    if (!is_open() || origin < beg || origin > end) {
        setstate(failbit);
        return *this;
    }
    if (!flushWrite())
        return *this;
    off_t target = off_t(offset);
    int whence = SEEK_SET;
    if (origin == cur) {
        const off_t here = ::lseek(fd_, 0, SEEK_CUR);
        if (here < 0) {
            setstate(failbit);
            return *this;
        }
        // The logical position lies before the descriptor by the unread bytes: at 100 with 70
        // unread, an offset of 5 from cur leads to 35. This must be worked out before the buffer
        // is dropped.
        target = here - off_t(rend_ - rpos_) + off_t(offset);
    } else if (origin == end) {
        whence = SEEK_END;
    }
    dropReadBuffer();
    state_ &= ~eofbit;
    const off_t now = ::lseek(fd_, target, whence);
    if (now < 0)
        setstate(failbit);
    // Back at byte 0, the next text read skips the byte order mark again.
    atFileStart_ = now == 0;
    return *this;
}

long long fstreamS::tellg() {
    if (!is_open() || fail())
        return -1;
    const off_t here = ::lseek(fd_, 0, SEEK_CUR);
    if (here < 0)
        return -1;
    // Unread bytes lie behind the logical position and pending ones have yet to reach the file. At
    // most one of the two is present, as fill flushes and write drops the read buffer.
    return (long long)here - (long long)(rend_ - rpos_) + (long long)wbuf_.size();
}

namespace ionwright {

int openReplacement(const std::string& mapped, int access, int prot, std::string& temp,
                    std::string& target) {
    // Replace through a temporary beside the target (beside the file a link points to).
    target = mapped;
    struct stat lst {};
    if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        // A rename onto the link itself would put a plain file in its place and leave the file it
        // points to unchanged.
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : target.substr(0, slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // A name the folder cannot hold would only fail at the rename, after the caller had written
    // everything into the temporary.
    if (!nameFits(dir, base, target)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const std::string stem = temporaryStem(dir, base);
    removeDeadTemporaries(dir, stem);
    const mode_t createMode = mode_t(prot < 0 ? fstreamS::openprot : (prot & 07777));
    int fd = -1;
    // Only a name already taken is worth another try with a new random part; other errors would
    // come back each time.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir + "/" + stem + std::to_string(::getpid()) + "." + randomSuffix() + ".tmp";
        fd = ::open(temp.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return -1;
    if (exists) {
        // The replacement keeps the owner and the permissions of the file it replaces.
        [[maybe_unused]] int owned = ::fchown(fd, st.st_uid, st.st_gid);
        mode_t keep = st.st_mode & 07777;
        // prot can only narrow the old permissions: 0644 with a prot of 0600 gives 0600.
        if (prot >= 0)
            keep &= mode_t(prot);
        ::fchmod(fd, keep);
    }
    return fd;
}

// Takes over the temporary: afterwards it either bears the target's name or, when the rename
// fails, is deleted. A false from the directory sync comes after the target has already been
// replaced.
bool commitReplacement(const std::string& temp, const std::string& target, bool noReplace) {
    bool ok =
        noReplace ? renameNoReplace(temp, target) : ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    const size_t slash = target.rfind('/');
    return syncDirectory(slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : target.substr(0, slash));
}

// Follows links and maps the path first. On failure info holds its default values, not those of an
// earlier call.
bool fileInfo(const std::string& path, FileInfo& info) {
    info = FileInfo{};
    struct stat st {};
    if (::stat(mapPath(path).c_str(), &st) != 0)
        return false;
    info.lastWrite = fileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    info.size = (unsigned long long)st.st_size;
    info.device = (unsigned long long)st.st_dev;
    info.inode = (unsigned long long)st.st_ino;
    info.regular = S_ISREG(st.st_mode);
    return true;
}

FILETIME fileLastWriteTime(const std::string& path) {
    FileInfo info;
    // A zero time stands for a file that cannot be examined.
    return fileInfo(path, info) ? info.lastWrite : FILETIME{0, 0};
}

} // namespace ionwright
