#include <ionwright/instrument/PatternFile.h>

#include <ionwright/outside/FileStream.h>
#include <ionwright/platform/Paths.h>
#include <ionwright/printing/DXMessageBox.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr UINT kMessageStyle = MB_ICONEXCLAMATION | MB_SETFOREGROUND;
constexpr int kLineLength = 255;

// "%lf": white space, then a floating number. Parsed without the C locale's help, so a host
// that sets its own locale still reads "1.5" as one and a half.
bool takeDouble(const char*& p, double& out) {
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* s = p;
    bool plus = *s == '+';
    if (plus)
        ++s;
    if (plus && *s == '-')
        return false;
    auto [end, ec] = std::from_chars(s, s + std::strlen(s), out, std::chars_format::general);
    if (end == s)
        return false;
    if (ec == std::errc::result_out_of_range) {
        // As the C library gives them: too large is infinite, too small is zero.
        const char* e = s;
        while (e < end && *e != 'e' && *e != 'E')
            ++e;
        bool tiny = e + 1 < end && e[1] == '-';
        bool negative = *s == '-';
        out = tiny ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
    } else if (ec != std::errc()) {
        return false;
    }
    p = end;
    return true;
}

// "%ld" into a 32-bit value: a number outside that range does not fit the format.
bool takeInt(const char*& p, int32_t& out) {
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* s = p;
    if (*s == '+')
        ++s;
    if (*s == '+' || (s != p && *s == '-'))
        return false;
    auto [end, ec] = std::from_chars(s, s + std::strlen(s), out, 10);
    if (ec != std::errc() || end == s)
        return false;
    p = end;
    return true;
}

// A folder opens for reading here but yields no lines; it is not a file that can be opened.
std::FILE* openFile(const CString& name, const char* mode) {
    std::FILE* f = std::fopen(ionwright::mapPath(name.str()).c_str(), mode);
    struct stat st {};
    if (f && (::fstat(::fileno(f), &st) != 0 || S_ISDIR(st.st_mode))) {
        std::fclose(f);
        f = nullptr;
    }
    return f;
}

bool takeComma(const char*& p) {
    if (*p != ',')
        return false;
    ++p;
    return true;
}
} // namespace

CPatternFile::CPatternFile() = default;

CPatternFile::~CPatternFile() {
    CloseFile(false);
    m_Points.RemoveAll();
}

double CPatternFile::GetXCoordinate(int i) const {
    return valid(i) ? m_Points[i].x : -1.0;
}
double CPatternFile::GetYCoordinate(int i) const {
    return valid(i) ? m_Points[i].y : -1.0;
}
int CPatternFile::GetLaserState(int i) const {
    return valid(i) ? m_Points[i].nLaserState : -1;
}
int CPatternFile::GetLaserWidth(int i) const {
    return valid(i) ? m_Points[i].nLaserWidth : -1;
}

bool CPatternFile::ParseLine(const char* line, PatternPoint& point) {
    if (!line)
        return false;
    PatternPoint p;
    const char* s = line;
    if (!takeDouble(s, p.x) || !takeComma(s) || !takeDouble(s, p.y) || !takeComma(s) ||
        !takeInt(s, p.nLaserState) || !takeComma(s) || !takeInt(s, p.nLaserWidth))
        return false;
    point = p;
    return true;
}

CString CPatternFile::FormatLine(const PatternPoint& point) {
    char x[400], y[400];
    auto rx = std::to_chars(x, x + sizeof x - 1, point.x, std::chars_format::fixed, 6);
    auto ry = std::to_chars(y, y + sizeof y - 1, point.y, std::chars_format::fixed, 6);
    *rx.ptr = '\0';
    *ry.ptr = '\0';
    CString line;
    line.Format("%s,%s,%d,%d", x, y, int(point.nLaserState), int(point.nLaserWidth));
    return line;
}

bool CPatternFile::OpenFile(bool write) {
    CloseFile(false);
    if (!m_strFileName.IsEmpty()) {
        if (write) {
            // Written beside the file and renamed over it by a complete close, so a full disk
            // or a failed line never costs the pattern that was there.
            int fd = ionwright::openReplacement(ionwright::mapPath(m_strFileName.str()), O_WRONLY,
                                                -1, m_strTempPath, m_strTargetPath);
            if (fd >= 0 && !(m_pFile = ::fdopen(fd, "w"))) {
                ::close(fd);
                ::unlink(m_strTempPath.c_str());
            }
            if (!m_pFile)
                m_strTempPath.clear();
        } else {
            m_pFile = openFile(m_strFileName, "r");
        }
    }
    if (!m_pFile) {
        CString text = CString("Failed to Open Pattern File:\n") + m_strFileName;
        DXMessageBox(text, "Pattern File", kMessageStyle);
        return false;
    }
    return true;
}

bool CPatternFile::CloseFile(bool keep) {
    if (!m_pFile)
        return false;
    bool ok = std::fflush(m_pFile) == 0 && !std::ferror(m_pFile);
    if (ok && !m_strTempPath.empty())
        ok = ::fsync(::fileno(m_pFile)) == 0;
    if (std::fclose(m_pFile) != 0)
        ok = false;
    m_pFile = nullptr;
    if (!m_strTempPath.empty()) {
        if (ok && keep)
            ok = ionwright::commitReplacement(m_strTempPath, m_strTargetPath);
        else
            ::unlink(m_strTempPath.c_str());
        m_strTempPath.clear();
    }
    return ok;
}

bool CPatternFile::FileFound(CString fileName) {
    CloseFile(false);
    if (fileName.IsEmpty())
        return false;
    std::FILE* f = openFile(fileName, "r");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

bool CPatternFile::ReadLine() {
    if (!m_pFile)
        return true;
    char line[kLineLength + 1];
    if (!std::fgets(line, sizeof line, m_pFile))
        return true;
    if (!line[0])
        return true;
    PatternPoint point;
    if (!ParseLine(line, point)) {
        DXMessageBox("Error Reading File", "Pattern File", kMessageStyle);
        return false;
    }
    m_Points.Add(point);
    return true;
}

bool CPatternFile::WriteLine(PatternPoint point) {
    if (!m_pFile)
        return false;
    CString line = FormatLine(point) + "\n";
    return std::fputs(line, m_pFile) >= 0;
}

bool CPatternFile::Read(CString fileName) {
    m_strFileName = fileName;
    if (!OpenFile(false))
        return false;
    m_Points.RemoveAll();
    while (!std::feof(m_pFile) && !std::ferror(m_pFile) && ReadLine()) {
    }
    // A rejected line has been reported and still counts as read; a file that cannot be read
    // to its end has not been read.
    const bool readError = std::ferror(m_pFile) != 0;
    CloseFile();
    if (readError) {
        DXMessageBox("Error Reading File", "Pattern File", kMessageStyle);
        return false;
    }
    return true;
}

bool CPatternFile::Write(CString fileName) {
    m_strFileName = fileName;
    if (m_Points.GetSize() == 0)
        return true;
    if (!OpenFile(true))
        return false;
    bool ok = true;
    for (int i = 0; i < m_Points.GetSize() && ok; ++i)
        ok = WriteLine(m_Points[i]);
    // A full disk shows up at the close as often as at the write; either keeps the old file.
    if (!CloseFile(ok))
        ok = false;
    return ok;
}
