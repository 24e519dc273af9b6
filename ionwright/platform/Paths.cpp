/*
 * Turns Windows-style paths into POSIX ones and creates folders. mapPath unifies the slashes,
 * picks a base (a drive folder, the root or the current folder), splits the rest into components
 * and hands them to resolveCase, which checks them against the disk and falls back to a directory
 * scan that ignores case. Drive folders come from environment variables read afresh on each call.
 */
#include <ionwright/platform/Paths.h>

#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace ionwright {

namespace {
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

bool exists(const std::string& p) {
    // lstat rather than stat, so a dangling symbolic link still counts as an existing name.
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Finds `name` inside `dir` ignoring case; empty when there is none.
std::string findNoCase(const std::string& dir, const std::string& name) {
    // An empty dir stands for the root, because resolveCase starts absolute paths from an empty
    // base.
    DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

std::string resolveCase(const std::string& base, const std::vector<std::string>& parts) {
    std::string out = base;
    bool missing = false;
    for (const auto& part : parts) {
        if (part.empty() || part == ".") continue;
        std::string next = out + "/" + part;
        // Once one component is missing, the later ones are appended as given without a look at
        // the disk.
        if (!missing && part != ".." && !exists(next)) {
            std::string other = findNoCase(out, part);
            if (!other.empty())
                next = out + "/" + other;
            else
                missing = true; // the rest is created as written
        }
        out = next;
    }
    return out.empty() ? "/" : out;
}
} // namespace

std::string homeDir() {
    std::string h = env("IONWRIGHT_HOME");
    if (!h.empty()) return h;
    std::string home = env("HOME");
    return (home.empty() ? std::string("/tmp") : home) + "/.local/share/ionwright";
}

std::string driveDir(char letter) {
    char up = char(std::toupper(static_cast<unsigned char>(letter)));
    char low = char(std::tolower(static_cast<unsigned char>(letter)));
    std::string v = env((std::string("IONWRIGHT_DRIVE_") + up).c_str());
    if (!v.empty()) return v;
    return homeDir() + "/drive_" + low;
}

std::string mapPath(const std::string& path) {
    std::string p = path;
    for (auto& c : p)
        if (c == '\\') c = '/';
    std::string base;
    std::string rest;
    // C:\Data\a.txt gives the folder of drive C as base and /Data/a.txt as rest. C:a.txt lands in
    // the same base, as drives keep no current folder here.
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        base = driveDir(p[0]);
        while (!base.empty() && base.size() > 1 && base.back() == '/') base.pop_back();
        rest = p.substr(2);
    } else if (!p.empty() && p[0] == '/') {
        base = "";
        rest = p;
    } else {
        if (p.empty()) return p;
        base = ".";
        rest = p;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t e = rest.find('/', start);
        if (e == std::string::npos) e = rest.size();
        parts.push_back(rest.substr(start, e - start));
        start = e + 1;
    }
    std::string out = resolveCase(base, parts);
    // Takes the helper base off again, so dir\a.txt becomes dir/a.txt and not ./dir/a.txt.
    if (base == "." && out.rfind("./", 0) == 0) out = out.substr(2);
    return out;
}

bool makeDirs(const std::string& dir) {
    if (dir.empty()) return false;
    std::string cur;
    size_t i = 0;
    if (dir[0] == '/') {
        cur = "/";
        i = 1;
    }
    while (i <= dir.size()) {
        size_t e = dir.find('/', i);
        if (e == std::string::npos) e = dir.size();
        std::string part = dir.substr(i, e - i);
        if (!part.empty()) {
            if (!cur.empty() && cur.back() != '/') cur += '/';
            cur += part;
            struct stat st;
            // mkdir also fails on a folder that already exists, so a failure counts only when stat
            // finds no directory there; stat follows links, so a link to a folder passes.
            if (::mkdir(cur.c_str(), 0755) != 0 &&
                (::stat(cur.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
                return false; // a file in the way is no folder
        }
        i = e + 1;
    }
    return true;
}

} // namespace ionwright
