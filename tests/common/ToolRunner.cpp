/*
 * Forks programs with their outputs on pipes and collects what they write and how they end. Both
 * ways of running go through spawn: runProgram feeds the input and reads until both outputs close,
 * then reaps the child, while a Process keeps the pipes and reads them in short slices whenever
 * one of its waiting methods is called. Text gathers in out_ and err_, and lineAt_ marks how far
 * readLine has gone through out_. The child has to be drained while it is waited for, since a full
 * pipe would stop it from ever ending.
 */
#include "common/ToolRunner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace iwtest {
namespace {

using Clock = std::chrono::steady_clock;

struct Spawned {
    pid_t pid = -1;
    int in = -1, out = -1, err = -1;
};

// Setting the descriptor to -1 makes a second call harmless and takes the stream out of the poll
// loops, which skip negative descriptors.
void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// An exit with 3 gives 3, and an end by SIGKILL (9) gives 128 + 9 = 137.
int statusOf(int raw) {
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// Never below 0, because poll takes a negative timeout as waiting without end.
int msLeft(Clock::time_point until) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    return int(std::max<long long>(left.count(), 0));
}

// This process's environment with the options' changes.
std::vector<std::string> environmentWith(const RunOptions& options) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        // Changed and removed names are both left out here; the loop below adds back only those
        // with a value, so no name from the options appears twice.
        if (!options.env.count(name))
            out.push_back(entry);
    }
    for (const auto& [name, value] : options.env)
        if (value)
            out.push_back(name + "=" + *value);
    return out;
}

// Starts the program with its outputs on pipes of their own (and its input on one when asked).
// Everything the child needs is made before the fork: the test may run threads.
Spawned spawn(const std::vector<std::string>& argv, const RunOptions& options, bool input) {
    Spawned s;
    if (argv.empty())
        return s;
    std::vector<std::string> env = environmentWith(options);
    // These hold bare pointers into argv and env, so neither may change between here and the exec.
    std::vector<char*> args, envp;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    // Close-on-exec keeps the pipe ends out of this child and of others started meanwhile. The
    // copies dup2 makes on 0, 1 and 2 lose the flag and so survive the exec.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0 || (input && ::pipe2(in, O_CLOEXEC) != 0) || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
        for (int fd : {null, in[0], in[1], out[0], out[1], err[0], err[1]})
            if (fd >= 0)
                ::close(fd);
        return s;
    }
    const rlim_t limit = rlim_t(options.fileSizeLimit);
    const char* dir = options.dir.empty() ? nullptr : options.dir.c_str();
    const bool dropErr = options.dropErr;
    s.pid = ::fork();
    if (s.pid == 0) {
        ::dup2(input ? in[0] : null, 0);
        ::dup2(out[1], 1);
        ::dup2(dropErr ? null : err[1], 2);
        // The folder changes before the exec, so a relative argv[0] with a '/' is resolved against
        // it. A failed chdir or exec shows as status 127, not as a failed start.
        if (dir && ::chdir(dir) != 0)
            ::_exit(127);
        if (limit) {
            // An ignored signal stays ignored across exec, so a write past the limit fails with
            // EFBIG in the program.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit r{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &r);
        }
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ::close(null);
    closeFd(in[0]);
    // The parent must let go of the write ends, or its reads would never see the end of the
    // stream.
    closeFd(out[1]);
    closeFd(err[1]);
    if (s.pid < 0) {
        closeFd(in[1]);
        closeFd(out[0]);
        closeFd(err[0]);
        return s;
    }
    s.in = in[1];
    s.out = out[0];
    s.err = err[0];
    return s;
}

// Reads what is there into `into`; false at the end of the stream.
bool readInto(int fd, std::string& into) {
    char buffer[4096];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // An interrupted or empty read is not the end, so the caller keeps the stream open.
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (n <= 0)
        return false;
    into.append(buffer, size_t(n));
    return true;
}

// Writes some of `data` from `at` to a pipe whose reader may have gone: the broken pipe is an
// answer, not a signal that ends the test.
bool writeSome(int fd, const std::string& data, size_t& at) {
    sigset_t pipeSignal, old;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // Blocked for this thread only, the signal of a broken pipe stays pending, is taken off by
    // sigtimedwait with no wait, and the old mask then returns.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    ssize_t n = ::write(fd, data.data() + at, data.size() - at);
    // Kept at once, as the signal calls below may change errno.
    const int error = errno;
    if (n < 0 && error == EPIPE) {
        timespec none{0, 0};
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (n > 0)
        at += size_t(n);
    return n >= 0 || error == EAGAIN || error == EINTR;
}

} // namespace

std::string toolPath() {
    const char* cli = std::getenv("IONWRIGHT_CLI");
    return cli && *cli ? cli : "ionwright";
}

ToolResult runTool(const std::vector<std::string>& words, const std::string& input) {
    RunOptions options;
    options.input = input;
    return runTool(words, options);
}

ToolResult runTool(const std::vector<std::string>& words, const RunOptions& options) {
    std::vector<std::string> argv{toolPath()};
    argv.insert(argv.end(), words.begin(), words.end());
    return runProgram(argv, options);
}

ToolResult runProgram(const std::vector<std::string>& argv, const RunOptions& options) {
    ToolResult r;
    // Without input the child gets /dev/null, where its first read ends at once.
    Spawned s = spawn(argv, options, !options.input.empty());
    if (s.pid < 0)
        return r;
    size_t written = 0;
    // A blocking write of a large input could hang while the child itself hangs on a full output
    // pipe that nobody reads.
    if (s.in >= 0)
        ::fcntl(s.in, F_SETFL, O_NONBLOCK);
    while (s.out >= 0 || s.err >= 0) {
        pollfd fds[3];
        int n = 0;
        for (int fd : {s.out, s.err})
            if (fd >= 0)
                fds[n++] = {fd, POLLIN, 0};
        if (s.in >= 0)
            fds[n++] = {s.in, POLLOUT, 0};
        if (::poll(fds, nfds_t(n), -1) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents)
                continue;
            if (fds[i].fd == s.in) {
                // Closing after the last byte gives the child its end of input; a reader that has
                // gone closes it early.
                if (!writeSome(s.in, options.input, written) || written == options.input.size())
                    closeFd(s.in);
            } else if (fds[i].fd == s.out && !readInto(s.out, r.out)) {
                closeFd(s.out);
            } else if (fds[i].fd == s.err && !readInto(s.err, r.err)) {
                closeFd(s.err);
            }
        }
    }
    closeFd(s.in);
    closeFd(s.out);
    closeFd(s.err);
    int raw = 0;
    while (::waitpid(s.pid, &raw, 0) < 0 && errno == EINTR) {
    }
    r.status = statusOf(raw);
    return r;
}

std::string joined(const std::vector<std::string>& words) {
    std::string line;
    for (const auto& w : words)
        line += (line.empty() ? "" : " ") + w;
    return line;
}

bool haveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // With "/usr/bin:/bin" the first entry is 0 to 8, the second starts at 9 and ends at 13, and
    // at = 14 ends the loop.
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(at, end - at);
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

Process::~Process() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // The wait goes on reading, so a program that writes while it shuts down is not held up.
        if (!wait(3000, status)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    closeFd(outFd_);
    closeFd(errFd_);
}

bool Process::start(const std::vector<std::string>& argv, const RunOptions& options) {
    if (pid_ > 0)
        return false;
    Spawned s = spawn(argv, options, false);
    if (s.pid < 0)
        return false;
    pid_ = s.pid;
    outFd_ = s.out;
    errFd_ = s.err;
    out_.clear();
    err_.clear();
    lineAt_ = 0;
    return true;
}

bool Process::startTool(const std::vector<std::string>& words, const RunOptions& options) {
    std::vector<std::string> argv{toolPath()};
    argv.insert(argv.end(), words.begin(), words.end());
    return start(argv, options);
}

// A timeout or an interrupted poll also gives true: false means only that there is nothing left to
// read.
bool Process::pump(int timeoutMs) {
    pollfd fds[2];
    int n = 0;
    for (int fd : {outFd_, errFd_})
        if (fd >= 0)
            fds[n++] = {fd, POLLIN, 0};
    if (n == 0)
        return false;
    if (::poll(fds, nfds_t(n), timeoutMs) <= 0)
        return true;
    for (int i = 0; i < n; ++i) {
        if (!fds[i].revents)
            continue;
        if (fds[i].fd == outFd_ && !readInto(outFd_, out_))
            closeFd(outFd_);
        else if (fds[i].fd == errFd_ && !readInto(errFd_, err_))
            closeFd(errFd_);
    }
    return true;
}

bool Process::readLine(const std::string& prefix, std::string& line, int timeoutMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Takes whole lines only. With "a\nb=1\n" and prefix "b=", "a" is passed and lineAt_
        // becomes 2, then "b=1" is returned and lineAt_ is 6. Passed lines also overwrite `line`.
        for (size_t nl; (nl = out_.find('\n', lineAt_)) != std::string::npos;) {
            line = out_.substr(lineAt_, nl - lineAt_);
            lineAt_ = nl + 1;
            if (line.rfind(prefix, 0) == 0)
                return true;
        }
        // Checked after the scan, so lines already there are found even with a timeout of 0.
        if (Clock::now() >= until || outFd_ < 0)
            return false;
        pump(std::min(msLeft(until), 100));
    }
}

// `seen` is asked again after the loop, so it must bear repeated calls; that last look covers
// output read just before the time ran out.
bool Process::waitFor(const std::function<bool()>& seen, int timeoutMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!seen() && Clock::now() < until && pump(std::min(msLeft(until), 100))) {
    }
    return seen();
}

// Searches all output since the start, including lines readLine has passed.
bool Process::waitForOutput(const std::string& text, int timeoutMs) {
    return waitFor([&] { return out_.find(text) != std::string::npos; }, timeoutMs);
}

bool Process::signal(int sig) const {
    // The check matters: kill with -1 would signal every process this one may reach.
    return pid_ > 0 && ::kill(pid_, sig) == 0;
}

bool Process::wait(int timeoutMs, int& status) {
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int raw = 0;
        if (pid_ > 0 && ::waitpid(pid_, &raw, WNOHANG) == pid_) {
            // Once reaped, the number may go to another process, so it is forgotten before
            // anything else can signal it. A later wait then returns false.
            pid_ = -1;
            status = statusOf(raw);
            // What it wrote last; a child of its own holding the pipes must not keep us here.
            const auto drained = Clock::now() + std::chrono::seconds(2);
            while (pump(std::min(msLeft(drained), 100)) && Clock::now() < drained) {
            }
            return true;
        }
        if (pid_ <= 0 || Clock::now() >= until)
            return false;
        if (!pump(std::min(msLeft(until), 20)))
            ::usleep(10000); // both outputs closed: only the exit is left to wait for
    }
}

} // namespace iwtest
