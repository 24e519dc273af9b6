#pragma once
// The secure file stream: a file opened with the classic stream library's open-mode bits and
// reporting through its old-style state bits. Paths are the library's Windows-style texts and
// go through ionwright::mapPath.
//
// In text mode (without `binary`) a UTF-8 byte-order mark at the start of the file is skipped,
// as an editor that wrote it means no character by it.
//
// A file opened with truncation is written to a temporary file beside its target and renamed
// over the target when the stream is closed, so a crash or a full disk never leaves a
// half-written file behind; close() says whether everything reached the disk. A stream that is
// destroyed or abandoned without close() leaves the target as it was. The temporary's name
// carries the process id, so a later replacement of the same target can remove what a process
// that died half way left behind.
#include <ionwright/platform/Win32Types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class fstreamS {
public:
    // Open-mode bits, as the classic stream library numbers them.
    static constexpr int in = 0x01;
    static constexpr int out = 0x02;
    static constexpr int ate = 0x04;
    static constexpr int app = 0x08;
    static constexpr int trunc = 0x10;
    static constexpr int nocreate = 0x20;  // fail if the file does not exist
    static constexpr int noreplace = 0x40; // fail if the file exists
    static constexpr int binary = 0x80;    // no "\r\n" translation on reading

    // State bits.
    static constexpr int goodbit = 0x0;
    static constexpr int eofbit = 0x1;
    static constexpr int failbit = 0x2;
    static constexpr int badbit = 0x4;

    // Seek origins.
    static constexpr int beg = 0;
    static constexpr int cur = 1;
    static constexpr int end = 2;

    // Permission bits of a file the stream creates, before the process umask.
    static constexpr int openprot = 0644;
    // The default protection: openprot for a new file; a replaced file keeps its own bits.
    static constexpr int defaultprot = -1;

    fstreamS();
    fstreamS(const char* path, int mode, int prot = defaultprot);
    ~fstreamS();
    fstreamS(const fstreamS&) = delete;
    fstreamS& operator=(const fstreamS&) = delete;

    // Opens `path` (mapped) with the given mode bits. `prot` gives the permission bits of a
    // created file; when it is given explicitly, a replaced file also loses the bits outside it.
    // Fails, setting failbit, when a file is already open.
    bool open(const char* path, int mode, int prot = defaultprot);
    bool is_open() const { return fd_ >= 0; }
    // Flushes, syncs what was written to the disk and closes; a file opened with truncation
    // then replaces its target. Returns false (and sets failbit) when any of it failed, or when
    // a write since open failed; the target is then left as it was.
    bool close();
    // Our own: closes without replacing anything. A file opened with truncation keeps its old
    // content (or stays absent) and the temporary goes; any other file is closed as close()
    // would close it.
    void abandon();

    int rdstate() const { return state_; }
    void clear(int state = goodbit) { state_ = state; }
    void setstate(int bits) { state_ |= bits; }
    bool good() const { return state_ == goodbit; }
    bool eof() const { return (state_ & eofbit) != 0; }
    bool fail() const { return (state_ & (failbit | badbit)) != 0; }
    bool bad() const { return (state_ & badbit) != 0; }
    explicit operator bool() const { return !fail(); }
    bool operator!() const { return fail(); }

    // The classic bounded line read: stores at most count - 1 characters and a terminating
    // zero. The delimiter is consumed, not stored. A line that does not fit sets failbit and
    // leaves the rest of it unread.
    fstreamS& getline(char* buffer, int count, char delim = '\n');
    // Characters extracted by the last getline, the delimiter included.
    std::streamsize gcount() const { return gcount_; }
    // Our own: reads one whole line of any length, without its delimiter. False (with
    // failbit) when nothing was left to read.
    bool getline(std::string& line, char delim = '\n');
    // Our own: reads everything from the current position to the end.
    bool readAll(std::string& text);
    // One character, or -1 at the end (eofbit and failbit set).
    int get();

    fstreamS& write(const char* data, std::streamsize n);
    fstreamS& operator<<(std::string_view text) {
        return write(text.data(), std::streamsize(text.size()));
    }
    fstreamS& operator<<(const char* text) { return *this << std::string_view(text ? text : ""); }
    fstreamS& operator<<(const std::string& text) { return *this << std::string_view(text); }
    fstreamS& operator<<(char c) { return write(&c, 1); }
    fstreamS& operator<<(int v);
    fstreamS& operator<<(unsigned int v);
    fstreamS& operator<<(long v);
    fstreamS& operator<<(unsigned long v);
    fstreamS& operator<<(long long v);
    fstreamS& operator<<(unsigned long long v);
    // General notation with the stream's precision (three-digit exponent).
    fstreamS& operator<<(double v);
    fstreamS& flush();

    // The file has one position, shared by reading and writing.
    fstreamS& seekg(long long offset, int origin = beg);
    fstreamS& seekp(long long offset, int origin = beg) { return seekg(offset, origin); }
    long long tellg();
    long long tellp() { return tellg(); }

    int precision() const { return precision_; }
    int precision(int p) {
        int old = precision_;
        precision_ = p;
        return old;
    }

    // Our own: the mapped path of the target.
    const std::string& path() const { return path_; }
    // Our own: "UTF-16LE", "UTF-16BE", "UTF-32LE" or "UTF-32BE" when the file starts with that
    // byte-order mark, else null. Such a file is no 8-bit text; the stream does not convert it.
    const char* wideEncoding() const;

private:
    bool fill();
    bool flushWrite();
    bool writeAll(const char* data, size_t n);
    void dropReadBuffer();
    int peekRaw();
    void reset();

    int fd_ = -1;
    int mode_ = 0;
    int state_ = goodbit;
    int precision_ = 6;
    std::streamsize gcount_ = 0;
    std::string path_;     // the target
    std::string tempPath_; // set while the target is being replaced
    bool noReplace_ = false;
    bool wrote_ = false;
    bool writeFailed_ = false;
    bool atFileStart_ = false; // the descriptor's position is 0 (kept to spare a system call)
    std::unique_ptr<char[]> rbuf_;
    size_t rpos_ = 0, rend_ = 0;
    std::string wbuf_;
};

namespace ionwright {

struct FileInfo {
    FILETIME lastWrite{0, 0};
    unsigned long long size = 0;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool regular = false;
};

// The replacement of a file through a temporary beside it, as a stream opened with truncation
// makes it, for writers that need a descriptor of their own. `mapped` is a mapped path; a link
// is followed and `target` is the file that will be replaced. `access` is O_WRONLY or O_RDWR;
// `prot` as for fstreamS::open. Returns the temporary's descriptor, or -1 with errno set (a
// name too long for its folder gives ENAMETOOLONG before anything is created).
int openReplacement(const std::string& mapped, int access, int prot, std::string& temp,
                    std::string& target);
// Renames a complete temporary over its target and makes the rename durable; on failure the
// temporary is removed and the target stays as it was.
bool commitReplacement(const std::string& temp, const std::string& target, bool noReplace = false);

// Status of a file (path mapped); false when it does not exist or cannot be reached.
bool fileInfo(const std::string& path, FileInfo& info);
// Last-write time of a file (path mapped); a zero time when it cannot be read.
FILETIME fileLastWriteTime(const std::string& path);

} // namespace ionwright
