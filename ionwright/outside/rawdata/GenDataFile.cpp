/*
 * Writes a raw data folder: one append-only file of scan records, one of analog blocks, and three
 * text files that describe the run. Setters of descriptive values change members and mark the
 * description dirty; the next store, WriteDescription or Close then rewrites the text files.
 * Stores need a successful Open, while setters and AddFunction also work before it and go out with
 * Open's first commit. When an earlier run is being replaced, all writing goes to a work folder
 * beside it, which Close swaps in if nothing failed. Write failures during a store are counted, so
 * Close reports them even if later stores went well.
 */
#include <ionwright/outside/rawdata/GenDataFile.h>

#include <ionwright/outside/rawdata/detail/RawLayout.h>
#include <ionwright/platform/NumberFormat.h>
#include <ionwright/platform/Paths.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace ionwright;

// The text fields of the header, in the order of their lines.
enum TextField {
    // The values index texts_, which the constructors size with TextFieldCount. headerText names
    // each field itself, so a new one needs an entry here and a line there.
    AcquiredName,
    AcquiredDate,
    AcquiredTime,
    JobCode,
    TaskCode,
    UserName,
    Instrument,
    Conditions,
    LaboratoryName,
    SampleDescription,
    Submitter,
    SampleID,
    BottleNumber,
    PlateDesc,
    CalMS1Static,
    CalMS1Dynamic,
    CalMS2Static,
    CalMS2Dynamic,
    AssociatedDatafile,
    CalMS1StaticParams,
    CalMS1DynamicParams,
    CalMS1FastParams,
    CalMS2StaticParams,
    CalMS2DynamicParams,
    CalMS2FastParams,
    CalTime,
    CalDate,
    Processed,
    PICMRMFunction,
    PICScanFunction,
    CalibrationFile,
    // Must stay last: its value is the number of fields before it, and an entry placed after it
    // would index past the end of texts_.
    TextFieldCount
};

// The attribute lets the compiler check the arguments, from the third on, against the format in
// the second.
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats twice: once without a buffer to learn the length, once into the grown string. The
// arguments must not point into out itself, because the resize can move its text. An empty result
// or a formatting error appends nothing.
void appendf(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up the list it is given, so it gets a copy and the second call can
    // still read args.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        size_t at = out.size();
        // One byte more than the text, for the terminating null that vsnprintf writes; the second
        // resize cuts it off again. Appending 3 characters to a string of 10 goes to 14 and then
        // back to 13.
        out.resize(at + size_t(n) + 1);
        std::vsnprintf(out.data() + at, size_t(n) + 1, format, args);
        out.resize(at + size_t(n));
    }
    va_end(args);
}

// An empty dir gives the bare name, relative to the current folder; a dir that already ends in a
// slash gets no second one.
std::string joinPath(const std::string& dir, const char* name) {
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Follows symbolic links, and answers false for whatever makes stat fail, not just for a missing
// name.
bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Writes a whole file under a temporary name and renames it over the target, so a reader
// (or a crash) sees either the old text or the new one.
bool replaceFile(const std::string& target, const std::string& text, std::string& error) {
    // Beside the target, so the rename stays within one file system. A temporary file left by a
    // crash is simply truncated and used again.
    std::string tmp = target + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + tmp + ": " + std::strerror(errno);
        return false;
    }
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        // write may take only part of the text, so the loop moves on by what was accepted and
        // tries again after a signal.
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "cannot write " + tmp + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    // The text has to be on disk before the rename; otherwise a power loss could leave the new
    // name on an empty or partial file. The rename itself becomes durable with the folder sync in
    // Close.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = "cannot write " + tmp + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        error = "cannot replace " + target + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// The folder's last path component without a ".raw" ending in either case: "/data/Run1.RAW/" gives
// "Run1". A name that is just ".raw" stays whole, since the length must exceed 4.
std::string stemOf(const std::string& folder) {
    std::string s = folder;
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    auto slash = s.rfind('/');
    if (slash != std::string::npos)
        s = s.substr(slash + 1);
    if (s.size() > 4) {
        std::string ext = s.substr(s.size() - 4);
        for (char& c : ext)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".raw")
            s.resize(s.size() - 4);
    }
    return s;
}

// "<parent>/.<name>.<pid>.XXXXXX": where a run that replaces another one is written.
bool makeWorkFolder(const std::string& folder, std::string& work) {
    const size_t slash = folder.rfind('/');
    // For a slash at position 0 the length 1 keeps "/" as the parent instead of an empty string;
    // without a slash the parent is the current folder.
    const std::string parent =
        slash == std::string::npos ? "." : folder.substr(0, slash ? slash : 1);
    std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    // Leaves room for the dots, the process number and the six random characters within the usual
    // 255-byte limit on a file name. removeDeadRuns must cut at the same length, or it would not
    // recognise these folders.
    if (name.size() > 200)
        name.resize(200);
    // A sibling of the target, so Close can exchange the two by renaming. For "/data/a.raw" and
    // process 1234 the pattern is "/data/.a.raw.1234.XXXXXX"; mkdtemp replaces the X's in place
    // and creates the folder.
    std::string pattern = parent + "/." + name + "." + std::to_string(::getpid()) + ".XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return false;
    work = pattern;
    return true;
}

// Folders of replacing runs whose process died before its close; the earlier run they were
// to replace is still in place.
void removeDeadRuns(const std::string& folder) {
    const size_t slash = folder.rfind('/');
    const std::string parent =
        slash == std::string::npos ? "." : folder.substr(0, slash ? slash : 1);
    std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    if (name.size() > 200)
        name.resize(200);
    const std::string stem = "." + name + ".";
    // With the error code overload a parent that cannot be listed ends the sweep quietly; Open
    // goes on without it.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(parent, ec)) {
        const std::string n = e.path().filename().string();
        // After the stem there must be at least 8 characters: one digit, a dot and the six random
        // ones.
        if (n.size() <= stem.size() + 7 || n.compare(0, stem.size(), stem) != 0)
            continue;
        const std::string rest = n.substr(stem.size()); // "<pid>.XXXXXX"
        const size_t dot = rest.find('.');
        // Accepts only digits, a dot and exactly six characters. This also passes over the ".old"
        // folders of swapFolders: in "1234.abcdef.old" ten characters follow the first dot. Such a
        // folder can hold the sole copy of an earlier run if the process died between the two
        // renames.
        if (dot == std::string::npos || dot == 0 || rest.size() - dot - 1 != 6 ||
            rest.find_first_not_of("0123456789") < dot)
            continue;
        const long pid = std::strtol(rest.c_str(), nullptr, 10);
        // Signal 0 only asks whether the process exists. ESRCH alone proves that it is gone; EPERM
        // means it lives under another user, so its folder stays. The own process number is
        // skipped because another writer here may be using that folder.
        if (pid <= 0 || pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        std::error_code rc;
        if (e.is_directory(rc) && !e.is_symlink(rc))
            std::filesystem::remove_all(e.path(), rc);
    }
}

// Puts the new run in the old one's place at once, leaving the old one at `fresh`; where the
// file system cannot exchange two names, the old run steps aside first and `leftover` names it.
bool swapFolders(const std::string& fresh, const std::string& old, std::string& leftover) {
    // After a successful exchange the name fresh holds the old run, so this is already the right
    // folder for the caller to remove.
    leftover = fresh;
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, old.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    // Just these two errors mean that the kernel or file system lacks the exchange; for others the
    // two-step way is not tried.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    const std::string aside = fresh + ".old";
    if (::rename(old.c_str(), aside.c_str()) != 0)
        return false;
    // Between the two renames nothing stands at the old name. If the second one fails, the old run
    // is moved back, and errno is kept across that call for the caller's message.
    if (::rename(fresh.c_str(), old.c_str()) != 0) {
        int e = errno;
        ::rename(aside.c_str(), old.c_str());
        errno = e;
        return false;
    }
    leftover = aside;
    return true;
}

} // namespace

// Function numbers start at 1. The pointer stays owned by the writer and survives later
// AddFunction calls, since the list holds pointers to separately allocated objects. Failure leaves
// pFunction untouched.
int CGenDataFileFunctionHandle::GetFunction(CGenDataFileFunction*& pFunction) const {
    if (!m_pFile || m_nFunction < 1 || m_nFunction > int(m_pFile->functions_.size()))
        return CGenDataFile::ErrorNoFunction;
    pFunction = m_pFile->functions_[size_t(m_nFunction - 1)].get();
    // The caller may change the description through the pointer.
    m_pFile->dirty_ = true;
    return CGenDataFile::Success;
}

CGenDataFile::CGenDataFile() : texts_(TextFieldCount) {}

// The result of Open is lost here; callers find out through IsOpen. The qualified call makes plain
// that no derived override runs during construction.
CGenDataFile::CGenDataFile(const char* szPath, bool bReplace) : texts_(TextFieldCount) {
    CGenDataFile::Open(szPath, bReplace);
}

// A destructor cannot return Close's result, so callers who need to know that the run is complete
// must call Close themselves first.
CGenDataFile::~CGenDataFile() {
    CGenDataFile::Close();
}

// Keeps the text for the caller and hands the code back, so an error path is a single return.
// storeFailed later reads error_, so fail has to come before it.
int CGenDataFile::fail(int code, const std::string& text) {
    error_ = text;
    return code;
}

// Uses the folder itself if it is new or holds no run, and a work folder beside it if an earlier
// run is to be replaced. On failure the writer stays closed, and a work folder it made is removed.
int CGenDataFile::Open(const char* szPath, bool bReplace) {
    if (IsOpen())
        return fail(ErrorArgument, "the writer is already open");
    if (!szPath || !*szPath)
        return fail(ErrorArgument, "no raw data file name");
    std::string folder = mapPath(szPath);
    // Trailing slashes would make the later searches for the last slash yield an empty name
    // instead of the folder's own.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string work = folder;
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            return fail(ErrorExists, folder + " exists and is not a folder");
        // Either file is enough to count as a run, so a partly written folder is not overwritten
        // without bReplace either.
        bool holdsRun =
            exists(joinPath(folder, raw::ScansFile)) || exists(joinPath(folder, raw::HeaderFile));
        if (holdsRun && !bReplace)
            return fail(ErrorExists, folder + " already holds a run");
        if (holdsRun) {
            // The earlier run stays until this one is closed complete; the new one grows in a
            // folder beside it.
            removeDeadRuns(folder);
            // mkdtemp creates the folder for its owner alone; the chmod after it copies the
            // permission bits of the folder to be replaced, since the work folder will take its
            // place.
            if (!makeWorkFolder(folder, work))
                return fail(ErrorIO, "cannot create a folder beside " + folder + ": " +
                                         std::strerror(errno));
            ::chmod(work.c_str(), st.st_mode & 07777);
        }
    } else if (!makeDirs(folder)) {
        return fail(ErrorIO, "cannot create " + folder + ": " + std::strerror(errno));
    }

    std::string scans = joinPath(work, raw::ScansFile);
    std::string analog = joinPath(work, raw::AnalogScansFile);
    // O_APPEND puts each write at the end of the file, which writeAll relies on after it has cut
    // off a part record.
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC;
    // Removes the work folder only if it is a separate one. If the run goes straight into the
    // caller's folder, that folder and its other content must stay.
    auto abandon = [&](int code, const std::string& why) {
        if (work != folder) {
            std::error_code ec;
            std::filesystem::remove_all(work, ec);
        }
        return fail(code, why);
    };
    int sfd = ::open(scans.c_str(), flags, 0644);
    if (sfd < 0)
        return abandon(ErrorIO, "cannot create " + scans + ": " + std::strerror(errno));
    int afd = ::open(analog.c_str(), flags, 0644);
    if (afd < 0) {
        // close may change errno, so the reason for the failed open is saved first.
        int e = errno;
        ::close(sfd);
        return abandon(ErrorIO, "cannot create " + analog + ": " + std::strerror(e));
    }

    auto fileHeader = [](const char* magic) {
        std::vector<unsigned char> b;
        raw::Encoder enc(b);
        enc.bytes(magic, 8);
        enc.u32(raw::LayoutVersion);
        enc.u32(uint32_t(raw::FileHeaderBytes));
        return b;
    };
    // These members must be set before the first writes: commitDescription builds its paths from
    // work_, and writeAll compares its descriptor with analogFd_ to choose which torn flag to set.
    path_ = folder;
    work_ = work;
    scanFd_ = sfd;
    analogFd_ = afd;
    scans_ = 0;
    failedStores_ = 0;
    firstFailure_.clear();
    scansTorn_ = analogTorn_ = false;
    // A name set before Open wins; otherwise the folder gives it, "run7" for "/data/run7.raw".
    if (texts_[AcquiredName].empty())
        texts_[AcquiredName] = raw::flattenText(stemOf(folder).c_str());
    // Forces the first commit to write the text files even if no setter was called.
    dirty_ = true;
    auto sh = fileHeader(raw::ScansMagic);
    auto ah = fileHeader(raw::AnalogMagic);
    if (writeAll(scanFd_, sh.data(), sh.size()) != Success ||
        writeAll(analogFd_, ah.data(), ah.size()) != Success || commitDescription() != Success) {
        // Not open after all; nor may the folder look like it holds a run, or a second try
        // would be refused.
        std::string why = error_;
        ::close(scanFd_);
        ::close(analogFd_);
        // IsOpen looks at scanFd_, so this is what makes the writer count as closed and lets Open
        // be called again.
        scanFd_ = analogFd_ = -1;
        ::unlink(scans.c_str());
        ::unlink(analog.c_str());
        ::unlink(joinPath(work, raw::HeaderFile).c_str());
        ::unlink(joinPath(work, raw::FunctionsFile).c_str());
        dirty_ = true;
        return abandon(ErrorIO, why);
    }
    return Success;
}

bool CGenDataFile::IsOpen() const {
    return scanFd_ >= 0;
}

// The first error is the one reported, but the later steps still run, so both descriptors are
// closed whatever failed. Closing a writer that is not open succeeds and does nothing.
int CGenDataFile::Close() {
    if (!IsOpen())
        return Success;
    int result = commitDescription();
    for (int* fd : {&scanFd_, &analogFd_}) {
        if (*fd < 0)
            continue;
        if (::fsync(*fd) != 0 && result == Success)
            result = fail(ErrorIO, std::string("cannot write scans: ") + std::strerror(errno));
        if (::close(*fd) != 0 && result == Success)
            result = fail(ErrorIO, std::string("cannot close scans: ") + std::strerror(errno));
        *fd = -1;
    }
    // A scan the caller handed in that is not in the file makes the run incomplete, even when
    // the writes after it went well.
    if (failedStores_ > 0 && result == Success)
        result = fail(ErrorIO, std::to_string(failedStores_) +
                                   (failedStores_ == 1 ? " scan or analog block"
                                                       : " scans or analog blocks") +
                                   " could not be stored (" + firstFailure_ + "); " +
                                   std::to_string(scans_) + " scans are in the file");
    // The run's files were created or renamed in the folder: only a folder sync makes their
    // names survive a power loss.
    int dir = ::open(work_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        if (::fsync(dir) != 0 && errno != EINVAL && result == Success)
            result =
                fail(ErrorIO, std::string("cannot sync the run folder: ") + std::strerror(errno));
        ::close(dir);
    }
    if (work_ != path_) {
        // Replacing an earlier run: only a complete new one takes its place. What is left
        // beside it afterwards, the earlier run or the incomplete new one, goes.
        std::string leftover = work_;
        // Only an error-free run is swapped in. After an earlier error leftover still names the
        // work folder, so the removal below deletes the new run and the old one stays in place.
        if (result == Success && !swapFolders(work_, path_, leftover))
            result = fail(ErrorIO, "cannot replace " + path_ + ": " + std::strerror(errno));
        // The swap changed names in the parent folder, so that is what has to be synced, and
        // before the removal below: the new run's name should be on disk by the time the old run
        // is deleted.
        const size_t slash = path_.rfind('/');
        int parent =
            ::open(slash == std::string::npos ? "." : path_.substr(0, slash ? slash : 1).c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent >= 0) {
            ::fsync(parent);
            ::close(parent);
        }
        std::error_code ec;
        std::filesystem::remove_all(leftover, ec);
    }
    work_ = path_;
    return result;
}

// Marks the description dirty first, so the files are rewritten even without a setter call. This
// also catches changes made through a GetFunction pointer after the last commit, which do not set
// the flag themselves.
int CGenDataFile::WriteDescription() {
    if (!IsOpen())
        return fail(ErrorNotOpen, "the writer is not open");
    dirty_ = true;
    return commitDescription();
}

// Each text file is replaced as a whole, but the three one after another, not as a set. The flag
// is cleared only when all three succeeded, so after a failure the next store or Close tries
// again.
int CGenDataFile::commitDescription() {
    if (!dirty_)
        return Success;
    if (!replaceFile(joinPath(work_, raw::HeaderFile), headerText(), error_) ||
        !replaceFile(joinPath(work_, raw::FunctionsFile), functionsText(), error_) ||
        !replaceFile(joinPath(work_, raw::AnalogFile), analogText(), error_))
        return ErrorIO;
    dirty_ = false;
    return Success;
}

// Builds the header with one "$$ label: value" line per item, ended by CR LF. Numbered lines, such
// as those for calibration functions, appear only for entries that were set; the other labels are
// written even when their value is empty.
std::string CGenDataFile::headerText() const {
    std::string h;
    auto text = [&](const char* label, int field) {
        appendf(h, "$$ %s: %s\r\n", label, texts_[size_t(field)].c_str());
    };
    // At least two digits each: version 1, 0 becomes "01.00".
    appendf(h, "$$ Version: %2.2hi.%2.2hi\r\n", versionMajor_, versionMinor_);
    text("Acquired Name", AcquiredName);
    text("Acquired Date", AcquiredDate);
    text("Acquired Time", AcquiredTime);
    text("Job Code", JobCode);
    text("Task Code", TaskCode);
    text("User Name", UserName);
    text("Instrument", Instrument);
    text("Conditions", Conditions);
    text("Laboratory Name", LaboratoryName);
    text("Sample Description", SampleDescription);
    // Numbers in the C notation whatever the host's locale ("%lf", "%.3f", "%f").
    appendf(h, "$$ Solvent Delay: %s\r\n", formatFixed(double(solventDelay_), 6).c_str());
    text("Submitter", Submitter);
    text("SampleID", SampleID);
    text("Bottle Number", BottleNumber);
    text("Plate Desc", PlateDesc);
    appendf(h, "$$ Cal MS1 Lag: %1i\r\n", calLag_[0]);
    text("Cal MS1 Static", CalMS1Static);
    text("Cal MS1 Dynamic", CalMS1Dynamic);
    appendf(h, "$$ Cal MS2 Lag: %1i\r\n", calLag_[1]);
    text("Cal MS2 Static", CalMS2Static);
    text("Cal MS2 Dynamic", CalMS2Dynamic);
    h += "$$ Resolved: \r\n";
    text("Associated Datafile", AssociatedDatafile);
    text("Cal MS1 Static Params", CalMS1StaticParams);
    text("Cal MS1 Dynamic Params", CalMS1DynamicParams);
    text("Cal MS1 Fast Params", CalMS1FastParams);
    text("Cal MS2 Static Params", CalMS2StaticParams);
    text("Cal MS2 Dynamic Params", CalMS2DynamicParams);
    text("Cal MS2 Fast Params", CalMS2FastParams);
    text("Cal Time", CalTime);
    text("Cal Date", CalDate);
    text("Processed", Processed);
    // Offsets are stored under channels 0 to 7 but labelled 1 to 8 here; analogText writes the
    // stored number unchanged.
    for (const auto& [channel, offset] : analogOffsets_)
        appendf(h, "$$ Analog Channel %d Offset: %s\r\n", channel + 1,
                formatFixed(offset, 3).c_str());
    for (const auto& [n, t] : calFunctions_)
        appendf(h, "$$ Cal Function %i: %s\r\n", n, t.c_str());
    for (const auto& [n, t] : calSegments_)
        appendf(h, "$$ Cal Segment %i: %s\r\n", n, t.c_str());
    for (const auto& [n, v] : calStdDev_)
        appendf(h, "$$ Cal StdDev Function %i: %s\r\n", n, formatFixed(v, 6).c_str());
    // Written without the text helper because this label is followed by two blanks, where the
    // helper puts one.
    appendf(h, "$$ PIC MRM Function:  %s\r\n", texts_[PICMRMFunction].c_str());
    text("PIC Scan Function", PICScanFunction);
    std::string flux;
    if (!fluxtrain_.empty()) {
        int last = fluxtrain_.rbegin()->first;
        // Fills the gaps with 0 so that a value's position is its index: entries 0 = 5 and 3 = 7
        // give "5,0,0,7". An empty map gives an empty list.
        for (int i = 0; i <= last; ++i) {
            auto it = fluxtrain_.find(i);
            if (i)
                flux += ',';
            flux += std::to_string(it == fluxtrain_.end() ? 0 : it->second);
        }
    }
    appendf(h, "$$ Fluxtrain Func List: %s\r\n", flux.c_str());
    text("Calibration File", CalibrationFile);
    return h;
}

// A function's number is its place in the list counted from 1, the same number GetFunctionHandle
// takes, so the order of AddFunction calls fixes it.
std::string CGenDataFile::functionsText() const {
    std::string t = "# functions of a raw data folder, one per line\n";
    int n = 0;
    for (const auto& f : functions_) {
        appendf(
            t,
            "number=%d\tion_mode=%d\tdata_format=%d\tstart_time=%s\tend_time=%s\t"
            "scan_time=%s\tinter_scan_delay=%s\tlock_mass=%d\n",
            ++n, f->GetIonMode(), f->GetDataFormat(), raw::exactNumber(f->GetStartTime()).c_str(),
            raw::exactNumber(f->GetEndTime()).c_str(), raw::exactNumber(f->GetScanTime()).c_str(),
            raw::exactNumber(f->GetInterScanDelay()).c_str(), f->GetLockMass());
    }
    return t;
}

std::string CGenDataFile::analogText() const {
    std::string t = "# analog channels of a raw data folder\n";
    appendf(t, "sample=%d\n", analogSample_);
    for (const auto& [channel, offset] : analogOffsets_)
        appendf(t, "offset=%d\tvalue=%s\n", channel, raw::exactNumber(offset).c_str());
    for (const auto& c : analogChannels_)
        appendf(t, "channel=%d\tcolumn=%d\torder=%d\tdescription=%s\n", c.channel, c.column,
                c.order, c.description.c_str());
    return t;
}

// Common path of the text setters. It touches only memory; the files follow at the next commit, so
// a row of setter calls costs one rewrite.
int CGenDataFile::setText(int field, const char* text) {
    texts_[size_t(field)] = raw::flattenText(text);
    dirty_ = true;
    return Success;
}

int CGenDataFile::SetVersion(short nMajor, short nMinor) {
    versionMajor_ = nMajor;
    versionMinor_ = nMinor;
    dirty_ = true;
    return Success;
}
int CGenDataFile::SetAcquiredName(const char* s) {
    return setText(AcquiredName, s);
}
int CGenDataFile::SetAcquiredDate(const char* s) {
    return setText(AcquiredDate, s);
}
int CGenDataFile::SetAcquiredTime(const char* s) {
    return setText(AcquiredTime, s);
}
int CGenDataFile::SetJobCode(const char* s) {
    return setText(JobCode, s);
}
int CGenDataFile::SetTaskCode(const char* s) {
    return setText(TaskCode, s);
}
int CGenDataFile::SetUserName(const char* s) {
    return setText(UserName, s);
}
int CGenDataFile::SetInstrument(const char* s) {
    return setText(Instrument, s);
}
int CGenDataFile::SetConditions(const char* s) {
    return setText(Conditions, s);
}
int CGenDataFile::SetLaboratoryName(const char* s) {
    return setText(LaboratoryName, s);
}
int CGenDataFile::SetSampleDescription(const char* s) {
    return setText(SampleDescription, s);
}
// Kept as a float and widened to double for the header, where 2.5 appears as "2.500000".
int CGenDataFile::SetSolventDelay(float fMinutes) {
    solventDelay_ = fMinutes;
    dirty_ = true;
    return Success;
}
int CGenDataFile::SetSubmitter(const char* s) {
    return setText(Submitter, s);
}
int CGenDataFile::SetSampleID(const char* s) {
    return setText(SampleID, s);
}
int CGenDataFile::SetBottleNumber(const char* s) {
    return setText(BottleNumber, s);
}
int CGenDataFile::SetPlateDesc(const char* s) {
    return setText(PlateDesc, s);
}
// Element 0 holds the MS1 lag and element 1 the MS2 lag; headerText reads them by the same
// positions.
int CGenDataFile::SetCalMS1Lag(int n) {
    calLag_[0] = n;
    dirty_ = true;
    return Success;
}
int CGenDataFile::SetCalMS1Static(const char* s) {
    return setText(CalMS1Static, s);
}
int CGenDataFile::SetCalMS1Dynamic(const char* s) {
    return setText(CalMS1Dynamic, s);
}
int CGenDataFile::SetCalMS2Lag(int n) {
    calLag_[1] = n;
    dirty_ = true;
    return Success;
}
int CGenDataFile::SetCalMS2Static(const char* s) {
    return setText(CalMS2Static, s);
}
int CGenDataFile::SetCalMS2Dynamic(const char* s) {
    return setText(CalMS2Dynamic, s);
}
int CGenDataFile::SetAssociatedDatafile(const char* s) {
    return setText(AssociatedDatafile, s);
}
int CGenDataFile::SetCalMS1StaticParams(const char* s) {
    return setText(CalMS1StaticParams, s);
}
int CGenDataFile::SetCalMS1DynamicParams(const char* s) {
    return setText(CalMS1DynamicParams, s);
}
int CGenDataFile::SetCalMS1FastParams(const char* s) {
    return setText(CalMS1FastParams, s);
}
int CGenDataFile::SetCalMS2StaticParams(const char* s) {
    return setText(CalMS2StaticParams, s);
}
int CGenDataFile::SetCalMS2DynamicParams(const char* s) {
    return setText(CalMS2DynamicParams, s);
}
int CGenDataFile::SetCalMS2FastParams(const char* s) {
    return setText(CalMS2FastParams, s);
}
int CGenDataFile::SetCalTime(const char* s) {
    return setText(CalTime, s);
}
int CGenDataFile::SetCalDate(const char* s) {
    return setText(CalDate, s);
}
int CGenDataFile::SetProcessed(const char* s) {
    return setText(Processed, s);
}
// Keyed by n, so a second call with the same number replaces the first text. The number itself is
// not checked.
int CGenDataFile::SetCalFunction(int n, const char* s) {
    calFunctions_[n] = raw::flattenText(s);
    dirty_ = true;
    return Success;
}
int CGenDataFile::SetCalSegment(int n, const char* s) {
    calSegments_[n] = raw::flattenText(s);
    dirty_ = true;
    return Success;
}
int CGenDataFile::SetCalStdDevFunction(int n, double v) {
    calStdDev_[n] = v;
    dirty_ = true;
    return Success;
}
int CGenDataFile::SetPICMRMFunction(const char* s) {
    return setText(PICMRMFunction, s);
}
int CGenDataFile::SetPICScanFunction(const char* s) {
    return setText(PICScanFunction, s);
}
int CGenDataFile::SetFluxtrainFunction(int nIndex, int32_t nValue) {
    // The list is written densely up to its last index; a wild index would make it huge.
    if (nIndex < 0 || nIndex >= 4096)
        return fail(ErrorArgument, "list index out of range");
    fluxtrain_[nIndex] = nValue;
    dirty_ = true;
    return Success;
}
int CGenDataFile::SetCalibrationFile(const char* s) {
    return setText(CalibrationFile, s);
}

int CGenDataFile::SetAnalogSample(int nSample) {
    analogSample_ = nSample;
    dirty_ = true;
    return Success;
}

// Channels count from 0 here, up to 7, whereas DescribeAnalogChannel counts from 1 to 64.
int CGenDataFile::SetAnalogOffset(int nChannel, double dOffset) {
    if (nChannel < 0 || nChannel > 7)
        return fail(ErrorArgument, "analog channel out of range");
    analogOffsets_[nChannel] = dOffset;
    dirty_ = true;
    return Success;
}

int CGenDataFile::DescribeAnalogChannel(int nChannel, const char* szDescription, int nColumn,
                                        int nOrder) {
    if (nChannel < 1 || nChannel > 64)
        return fail(ErrorArgument, "analog channel out of range");
    AnalogChannel c{nChannel, raw::flattenText(szDescription), nColumn, nOrder};
    // Describing a channel again overwrites its entry in place, so there is one line per channel
    // and the order of first description is kept.
    for (auto& existing : analogChannels_) {
        if (existing.channel == nChannel) {
            existing = c;
            dirty_ = true;
            return Success;
        }
    }
    analogChannels_.push_back(c);
    dirty_ = true;
    return Success;
}

// Stores a copy, so later changes to the caller's object have no effect; to alter the stored one,
// go through a handle.
int CGenDataFile::AddFunction(const CGenDataFileFunction& function) {
    functions_.push_back(std::make_unique<CGenDataFileFunction>(function));
    dirty_ = true;
    return Success;
}

int CGenDataFile::GetNumFunctions() const {
    return int(functions_.size());
}

// The handle keeps a plain pointer to this writer and must not be used after the writer is gone.
// On failure it is left unchanged.
int CGenDataFile::GetFunctionHandle(int nFunction, CGenDataFileFunctionHandle& handle) {
    if (nFunction < 1 || nFunction > int(functions_.size()))
        return fail(ErrorNoFunction, "no data-file function " + std::to_string(nFunction));
    handle.m_pFile = this;
    handle.m_nFunction = nFunction;
    return Success;
}

// Goes as a byte into each scan record stored from now on. The text files do not contain it, so
// the description is not marked dirty.
int CGenDataFile::SetUpdate(BOOL bUpdate) {
    update_ = bUpdate ? TRUE : FALSE;
    return Success;
}

// Appends the whole block or tries to leave the file as it was. A write of 0 bytes counts as a
// failure, which keeps the loop from spinning.
int CGenDataFile::writeAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    size_t written = 0;
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Built before the calls below, which can overwrite errno.
            std::string why = std::string("cannot append: ") + std::strerror(errno);
            // A part record left in the file would hide every record appended after it.
            if (written > 0) {
                // Cuts the file back by what this call had written: if 300 bytes of a record
                // reached a file of 5000, the end is 5300 and the file returns to 5000. This
                // relies on nobody else appending to it.
                off_t end = ::lseek(fd, 0, SEEK_END);
                // Also catches a failed lseek, since -1 is less than written. If the cut fails,
                // the torn flag blocks further stores to that file until the next Open resets it.
                if (end < off_t(written) || ::ftruncate(fd, end - off_t(written)) != 0)
                    (fd == analogFd_ ? analogTorn_ : scansTorn_) = true;
            }
            return fail(ErrorIO, why);
        }
        p += n;
        size -= size_t(n);
        written += size_t(n);
    }
    return Success;
}

// Differs from StoreProfileScan only in the store kind, 0 here and 1 there, which ends up as a
// byte in the record.
int CGenDataFile::StoreScan(int nFunction, COptScanStats& stats, SScanFlags& flags, UINT nFlags,
                            double dLowMass, double dHighMass, double dRetentionTime,
                            const void* pMasses, const void* pIntensities, const void* pFlagBytes,
                            const void* pExtra, int nPoints, int nReserved1, int nReserved2) {
    return AppendScan(0, nFunction, stats, flags, nFlags, dLowMass, dHighMass, dRetentionTime,
                      pMasses, pIntensities, pFlagBytes, pExtra, nPoints, nReserved1, nReserved2);
}

int CGenDataFile::StoreProfileScan(int nFunction, COptScanStats& stats, SScanFlags& flags,
                                   UINT nFlags, double dLowMass, double dHighMass,
                                   double dRetentionTime, const void* pMasses,
                                   const void* pIntensities, const void* pFlagBytes,
                                   const void* pExtra, int nPoints, int nReserved1,
                                   int nReserved2) {
    return AppendScan(1, nFunction, stats, flags, nFlags, dLowMass, dHighMass, dRetentionTime,
                      pMasses, pIntensities, pFlagBytes, pExtra, nPoints, nReserved1, nReserved2);
}

// Checks the arguments, brings the description up to date, builds the complete record in memory
// and appends it with its length and checksum. Building it first means that a write error is the
// only way to get a part record into the file.
int CGenDataFile::AppendScan(int nStoreKind, int nFunction, const COptScanStats& stats,
                             const SScanFlags& flags, UINT nFlags, double dLowMass,
                             double dHighMass, double dRetentionTime, const void* pMasses,
                             const void* pIntensities, const void* pFlagBytes, const void* pExtra,
                             int nPoints, int nReserved1, int nReserved2) {
    if (!IsOpen())
        return fail(ErrorNotOpen, "the writer is not open");
    if (scansTorn_) {
        // fail sets error_ first, because storeFailed copies that text as the reason Close will
        // report.
        fail(ErrorIO, "a failed append could not be undone");
        storeFailed();
        return ErrorIO;
    }
    if (nPoints < 0 || nPoints > MaxPoints)
        return fail(ErrorArgument, "point count out of range");
    if (nFlags > UINT(MaxPoints))
        return fail(ErrorArgument, "flag count out of range");
    if (nPoints > 0 && (!pMasses || !pIntensities))
        return fail(ErrorArgument, "scan without its data areas");
    if (nFlags > 0 && !pFlagBytes)
        return fail(ErrorArgument, "scan without its flag bytes");
    // The text files are brought up to date before the scan that follows the change. A setter or
    // GetFunction call between two scans therefore costs a rewrite and sync of all three.
    if (dirty_ && commitDescription() != Success) {
        storeFailed();
        return ErrorIO;
    }

    size_t points = size_t(nPoints);
    size_t massBytes = points * MassBytes;
    size_t intensityBytes = points * IntensityBytes;
    size_t flagBytes = nFlags;
    // The extra area is optional: without it the size written is 0 and no bytes follow.
    size_t extraBytes = pExtra ? points * ExtraBytes : 0;

    // The buffer is shared with StoreAnalogScan and keeps its memory between calls, so one writer
    // must not run two stores at the same time.
    record_.clear();
    record_.reserve(raw::ScanFixedBytes + massBytes + intensityBytes + flagBytes + extraBytes +
                    raw::CrcBytes);
    raw::Encoder enc(record_);
    enc.u32(raw::ScanTag);
    enc.u32(0); // length, patched below
    enc.u32(uint32_t(nFunction));
    enc.u8(uint8_t(nStoreKind));
    enc.u8(flags.m_nBits);
    enc.u8(update_ ? 1 : 0);
    // Fills up the group of four single bytes, so the fields after it start at offset 16.
    enc.u8(0);
    enc.u32(nFlags);
    enc.i32(nPoints);
    enc.f64(dRetentionTime);
    enc.f64(dLowMass);
    enc.f64(dHighMass);
    enc.i32(nReserved1);
    enc.i32(nReserved2);
    // The sizes of the four data areas come before the data, in the order in which the areas
    // follow.
    enc.u32(uint32_t(massBytes));
    enc.u32(uint32_t(intensityBytes));
    enc.u32(uint32_t(flagBytes));
    enc.u32(uint32_t(extraBytes));
    for (const auto& s : stats.m_aStats) {
        enc.u8(s.m_nFlags);
        enc.f32(s.m_fValue);
    }
    // Masses, intensities and extra values are passed with their element size so that each is
    // encoded as one value; the flags are single bytes and go in as they are.
    enc.elements(pMasses, points, MassBytes);
    enc.elements(pIntensities, points, IntensityBytes);
    enc.bytes(pFlagBytes, flagBytes);
    if (pExtra)
        enc.elements(pExtra, points, ExtraBytes);
    // The length sits at offset 4, after the tag, and covers the whole record including tag,
    // length field and checksum. It must be patched before the checksum is taken, which covers it
    // too.
    enc.patchU32(4, uint32_t(record_.size() + raw::CrcBytes));
    enc.u32(raw::crc32(record_.data(), record_.size()));

    int r = writeAll(scanFd_, record_.data(), record_.size());
    if (r == Success)
        ++scans_;
    else
        storeFailed();
    return r;
}

// Appends one analog block to its own file, with the same tag, length and checksum frame as a
// scan. An empty block with no samples is allowed and may come with a null pointer.
int CGenDataFile::StoreAnalogScan(int nSamples, int nChannels, const void* pBlock) {
    if (!IsOpen())
        return fail(ErrorNotOpen, "the writer is not open");
    if (analogTorn_) {
        fail(ErrorIO, "a failed append could not be undone");
        storeFailed();
        return ErrorIO;
    }
    if (nSamples < 0 || nChannels < 0 || (nSamples > 0 && !pBlock))
        return fail(ErrorArgument, "bad analog block");
    // One 4-byte column more than there are channels: 3 channels and 10 samples make 4 * 10 * 4 =
    // 160 bytes. The product is taken in 64 bits, where even the largest int arguments fit, so the
    // limit check sees the true size.
    uint64_t bytes = (uint64_t(nChannels) + 1) * uint64_t(nSamples) * 4;
    if (bytes > raw::MaxRecordBytes / 2)
        return fail(ErrorArgument, "analog block too large");
    if (dirty_ && commitDescription() != Success) {
        storeFailed();
        return ErrorIO;
    }
    record_.clear();
    raw::Encoder enc(record_);
    enc.u32(raw::AnalogTag);
    enc.u32(0);
    enc.i32(nSamples);
    enc.i32(nChannels);
    enc.u32(uint32_t(bytes));
    // The leading double swaps as one value, the 4-byte words after it one by one.
    size_t lead = bytes >= 8 ? 8 : 0;
    if (lead)
        enc.elements(pBlock, 1, 8);
    enc.elements(static_cast<const unsigned char*>(pBlock) + lead, size_t((bytes - lead) / 4), 4);
    enc.patchU32(4, uint32_t(record_.size() + raw::CrcBytes));
    enc.u32(raw::crc32(record_.data(), record_.size()));
    int r = writeAll(analogFd_, record_.data(), record_.size());
    if (r != Success)
        storeFailed();
    return r;
}

// Counts each failed store but keeps only the first reason, which Close puts in its message. Must
// be called after fail has set error_.
void CGenDataFile::storeFailed() {
    if (failedStores_++ == 0)
        firstFailure_ = error_;
}
