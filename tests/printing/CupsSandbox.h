/*
 * Starts a real cupsd as a child process and stops it again, so that printing code can be tested
 * against a live scheduler. The constructor runs the whole sequence: create the folders, write the
 * configuration and PPD files, fork, then wait until the socket accepts a connection. The
 * environment changes after that wait succeeds, so a failed start leaves it as it was. Failures
 * along the way are kept as text, which a test reads through running() and why() before it prints.
 * A test then sends a job and polls the queue's output file, and the destructor undoes the steps.
 */
#pragma once
// A private CUPS scheduler for one test: its own configuration, spool, logs and socket in a
// temporary folder, with PDF queues whose file: devices receive each job's document as sent
// (the queue's one filter passes it through unchanged). CUPS_SERVER points at the socket while
// the sandbox lives; HOME too, so no lpoptions file of the user's changes the default.
#include "common/Scratch.h"

#include <ionwright/printing/PrintDestination.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace iwtest {

class CupsSandbox {
public:
    struct Queue {
        // Goes unescaped into the printers.conf section, the PPD's file name and the output's file
        // name, so it must be valid in all three.
        std::string name;
        std::string media = "A4"; // A4 or Letter
        // Becomes the one resolution the queue's PPD offers, and its default.
        int dpi = 300;
        bool accepting = true;
        bool isDefault = false;
    };

    // The order matters: the folders must exist before the files are written, socket_ must be set
    // before writeConfig() puts it in the Listen line, and start() hands the finished files to
    // cupsd.
    explicit CupsSandbox(const std::vector<Queue>& queues) {
        // In /tmp, not the test's scratch folder: a socket's path has room for 108 bytes only.
        char tmpl[] = "/tmp/iwcups-XXXXXX";
        // mkdtemp replaces the X's in the array itself, so tmpl must be writable. On failure dir_
        // stays empty, and the destructor then has nothing to remove.
        if (!mkdtemp(tmpl)) {
            why_ = "no temporary folder";
            return;
        }
        dir_ = tmpl;
        namespace fs = std::filesystem;
        // Filters run as the scheduler's user "lp" when it runs as root; they must reach the
        // spooled documents.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        for (const char* d : {"root/ppd", "spool/tmp", "cache", "state", "log", "out", "home"})
            fs::create_directories(dir_ + "/" + d);
        fs::permissions(dir_ + "/out", fs::perms::all);
        socket_ = dir_ + "/cups.sock";
        writeConfig(queues);
        start();
    }

    ~CupsSandbox() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            // SIGTERM gets about 2 s (100 waits of 20 ms) to work. If the loop reaps the child,
            // the second waitpid returns -1 rather than 0, so SIGKILL goes only to a child that is
            // still running.
            int status = 0;
            for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
        if (envSet_) {
            env_.restore();
            ionwright::resetPrintServer();
        }
        // Setting the variable to any value, even an empty one, keeps the folder for inspection.
        // The error_code overload reports a failed removal without throwing out of the destructor.
        if (!dir_.empty() && !std::getenv("IW_KEEP_CUPS_SANDBOX")) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }

    // A copy would stop the same process and delete the same folder a second time.
    CupsSandbox(const CupsSandbox&) = delete;
    CupsSandbox& operator=(const CupsSandbox&) = delete;

    // Answers from what start-up recorded and does not ask the process, so a scheduler that exits
    // later still counts as running. Both tests are needed: after a socket timeout pid_ is still
    // positive, but why_ is set.
    bool running() const { return pid_ > 0 && why_.empty(); }
    // Why the scheduler could not be started.
    const std::string& why() const { return why_; }
    const std::string& dir() const { return dir_; }
    // The queue's DeviceURI is built from this same path, so writer and reader agree.
    std::string outputPath(const std::string& queue) const {
        return dir_ + "/out/" + queue + ".pdf";
    }

    // Waits for a complete document (ending in %%EOF) at the queue's device; empty when none
    // arrives in time.
    std::string waitForOutput(const std::string& queue, int timeoutMs = 10000) const {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            std::string s = readFile(outputPath(queue));
            // Line ends after the marker are ignored. For "x%%EOF\n" the last other character is
            // at index 5, so the five characters from index 1 are compared. The test end >= 4
            // keeps end - 4 from wrapping below zero on a short file.
            size_t end = s.find_last_not_of("\r\n");
            if (end != std::string::npos && end >= 4 && s.compare(end - 4, 5, "%%EOF") == 0)
                return s;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    std::string log() const { return readFile(dir_ + "/log/error_log"); }

private:
    void writeConfig(const std::vector<Queue>& queues) {
        std::ofstream conf(dir_ + "/root/cupsd.conf");
        conf << "Listen " << socket_ << "\n"
             << "LogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
             << "MaxJobs 0\nPreserveJobFiles No\n"
             << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n";
        std::ofstream files(dir_ + "/root/cups-files.conf");
        // The scheduler refuses a SystemGroup that does not exist; the caller's own group is
        // there whoever runs the tests.
        std::string systemGroup = "root";
        // Root keeps the preset "root". For other users a group id without a name also leaves the
        // preset in place, as getgrgid then returns null.
        if (::getuid() != 0)
            if (const struct group* g = ::getgrgid(::getgid()))
                systemGroup = g->gr_name;
        files << "ServerRoot " << dir_ << "/root\n"
              << "RequestRoot " << dir_ << "/spool\n"
              << "TempDir " << dir_ << "/spool/tmp\n"
              << "CacheDir " << dir_ << "/cache\n"
              << "StateDir " << dir_ << "/state\n"
              << "AccessLog " << dir_ << "/log/access_log\n"
              << "ErrorLog " << dir_ << "/log/error_log\n"
              << "PageLog " << dir_ << "/log/page_log\n"
              << "FileDevice Yes\n"
              << "SystemGroup " << systemGroup << "\n";
        std::ofstream printers(dir_ + "/root/printers.conf");
        for (const auto& q : queues) {
            printers << (q.isDefault ? "<DefaultPrinter " : "<Printer ") << q.name << ">\n"
                     << "Info Test queue " << q.name << "\n"
                     << "DeviceURI file:" << outputPath(q.name) << "\n"
                     << "State Idle\n"
                     << "Accepting " << (q.accepting ? "Yes" : "No") << "\n"
                     << "Shared No\nJobSheets none none\n"
                     << (q.isDefault ? "</DefaultPrinter>\n" : "</Printer>\n");
            writePpd(q);
        }
    }

    void writePpd(const Queue& q) const {
        std::ofstream ppd(dir_ + "/root/ppd/" + q.name + ".ppd");
        // Any media other than exactly "Letter" becomes A4. Both sizes are always offered; this
        // picks the default in the four places that name one.
        const char* size = q.media == "Letter" ? "Letter" : "A4";
        ppd << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
            << "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
            << "*PCFileName: \"IWTEST.PPD\"\n*Manufacturer: \"Test\"\n"
            << "*Product: \"(Test PDF Queue)\"\n*ModelName: \"Test PDF Queue\"\n"
            << "*ShortNickName: \"Test PDF Queue\"\n*NickName: \"Test PDF Queue\"\n"
            << "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
            << "*DefaultColorSpace: Gray\n*FileSystem: False\n*cupsVersion: 2.4\n"
            << "*cupsManualCopies: True\n"
            // A real filter (pass-through of every byte), since a queue without one sends
            // nothing to a file: device.
            << "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 gziptoany\"\n"
            << "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: " << size << "\n"
            << "*PageSize A4/A4: \"\"\n*PageSize Letter/Letter: \"\"\n*CloseUI: *PageSize\n"
            << "*OpenUI *PageRegion/Page Region: PickOne\n*DefaultPageRegion: " << size << "\n"
            << "*PageRegion A4/A4: \"\"\n*PageRegion Letter/Letter: \"\"\n"
            << "*CloseUI: *PageRegion\n"
            << "*DefaultImageableArea: " << size << "\n"
            << "*ImageableArea A4/A4: \"0 0 595 842\"\n"
            << "*ImageableArea Letter/Letter: \"0 0 612 792\"\n"
            << "*DefaultPaperDimension: " << size << "\n"
            << "*PaperDimension A4/A4: \"595 842\"\n*PaperDimension Letter/Letter: \"612 792\"\n"
            << "*OpenUI *Resolution/Resolution: PickOne\n*DefaultResolution: " << q.dpi
            << "dpi\n*Resolution " << q.dpi << "dpi/" << q.dpi << " dpi: \"\"\n"
            << "*CloseUI: *Resolution\n";
    }

    static std::string findCupsd() {
        for (const char* p : {"/usr/sbin/cupsd", "/usr/local/sbin/cupsd", "/sbin/cupsd"})
            if (::access(p, X_OK) == 0)
                return p;
        return {};
    }

    // Connects and closes without sending a request, which is enough to show that something is
    // listening on the path.
    bool socketAnswers() const {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_.c_str());
        // The result is stored first so that the descriptor is closed on success and failure
        // alike.
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    void start() {
        std::string cupsd = findCupsd();
        if (cupsd.empty()) {
            why_ = "cupsd is not installed (Debian package cups-daemon)";
            return;
        }
        // The PPDs name this filter, so its absence is reported here as a clear reason instead of
        // showing up later as a job without output.
        if (::access("/usr/lib/cups/filter/gziptoany", X_OK) != 0) {
            why_ = "the CUPS filter gziptoany is not installed (Debian package cups)";
            return;
        }
        // All strings are built before the fork, which leaves the child little to do but redirect
        // its output and exec.
        std::string conf = dir_ + "/root/cupsd.conf", files = dir_ + "/root/cups-files.conf";
        std::string logFile = dir_ + "/log/cupsd.out";
        pid_ = ::fork();
        if (pid_ < 0) {
            why_ = "fork failed";
            return;
        }
        // The -f option keeps cupsd in the foreground, so pid_ remains the scheduler's own process
        // for kill and waitpid. If exec fails, _exit ends the child without running the test
        // program's exit handlers, and the parent sees it as an early exit.
        if (pid_ == 0) {
            int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // If the log file cannot be opened, cupsd still starts and writes to the inherited
            // output.
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            ::execl(cupsd.c_str(), "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!socketAnswers()) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // The child has been reaped, so its number may be reused; -1 keeps the destructor
                // from signalling another process.
                pid_ = -1;
                why_ = "cupsd did not start: " + readFile(logFile) + log();
                return;
            }
            if (std::chrono::steady_clock::now() > until) {
                // pid_ is kept here, since the process still runs and the destructor must stop it.
                why_ = "cupsd did not open its socket within 10 s";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Set only once the socket answers. resetPrintServer() follows the changes here and
        // follows the restore in the destructor, so both times it runs with the new values in
        // place.
        env_.set("CUPS_SERVER", socket_);
        env_.set("HOME", dir_ + "/home");
        env_.unset("LPDEST");
        env_.unset("PRINTER");
        envSet_ = true;
        ionwright::resetPrintServer();
    }

    std::string dir_, socket_, why_;
    // Positive from a successful fork until the child is found to have exited during start-up; the
    // destructor signals no other value.
    pid_t pid_ = -1;
    bool envSet_ = false;
    ScopedEnv env_;
};

} // namespace iwtest
