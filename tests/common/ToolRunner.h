#pragma once
// Runs programs as a user would: the built command-line tool, and the programs tests read their
// results back with. Standard output, standard error and the exit status are kept apart.
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace iwtest {

struct ToolResult {
    int status = -1; // the exit status; 128 + the signal that ended it; -1 when it did not start
    std::string out;
    std::string err;
    // All it wrote, standard output first: for what may be said on either.
    std::string text() const { return out + err; }
};

struct RunOptions {
    // Set on top of this process's environment; a name without a value is taken out of it.
    std::map<std::string, std::optional<std::string>> env;
    std::string dir;   // the working folder; ours when empty
    std::string input; // standard input (else it reads nothing)
    // The most bytes a file of the program may grow to, as on a small disk (0: no limit); a
    // write past it fails instead of ending the program.
    unsigned long long fileSizeLimit = 0;
    bool dropErr = false; // standard error goes nowhere (a chatty server's, say)
};

// The built command-line tool.
std::string toolPath();

// Runs the tool with the given words, in this process's environment.
ToolResult runTool(const std::vector<std::string>& words, const std::string& input = "");
ToolResult runTool(const std::vector<std::string>& words, const RunOptions& options);

// Runs any program; argv[0] is looked up on PATH unless it holds a '/'.
ToolResult runProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// The words as one line, for messages.
std::string joined(const std::vector<std::string>& words);

// True when the program is on PATH.
bool haveProgram(const std::string& name);

// A program that runs beside the test: its output is read as it comes, and it is ended (and
// waited for) at the latest when the object goes.
class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool start(const std::vector<std::string>& argv, const RunOptions& options = {});
    bool startTool(const std::vector<std::string>& words, const RunOptions& options = {});

    // The next line of standard output that starts with `prefix`; lines before it are passed.
    bool readLine(const std::string& prefix, std::string& line, int timeoutMs);
    // Reads until `seen` holds, the program closes its outputs or the time is up.
    bool waitFor(const std::function<bool()>& seen, int timeoutMs);
    // Reads until standard output holds `text`.
    bool waitForOutput(const std::string& text, int timeoutMs);
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

    bool signal(int sig) const;
    // Waits for the program to end, reading the rest of its output; false when it still runs
    // after the time. The status reads as ToolResult's.
    bool wait(int timeoutMs, int& status);
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

private:
    // Reads what has come within `timeoutMs`; false once both outputs are closed.
    bool pump(int timeoutMs);

    pid_t pid_ = -1;
    int outFd_ = -1, errFd_ = -1;
    std::string out_, err_;
    size_t lineAt_ = 0; // where readLine goes on
};

} // namespace iwtest
