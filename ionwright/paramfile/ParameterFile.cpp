/*
 * Reads and writes line-based text made of headings and entries of the form name, delimiter,
 * value. Opening closes the previous stream and loads the two flag words. Most reads then go
 * through findEntry, which asks the entry cache in cache mode, or the buffered line block and then
 * the file itself in scan mode; the typed overloads convert the text it hands back. Reads of a
 * value with a flag word take their own path through readValueAndFlag and use the cache in both
 * modes. Output calls build finished lines in m_pending without touching the stream, and
 * Close(true) writes them out, keeping them for another attempt if that fails.
 */
#include <ionwright/outside/Trace.h>
#include <ionwright/paramfile/ParameterFile.h>
#include <ionwright/paramfile/detail/EntryCache.h>
#include <ionwright/paramfile/detail/PendingLines.h>
#include <ionwright/platform/MessageBox.h>
#include <ionwright/platform/NumberFormat.h>
#include <ionwright/platform/windows/framework/Window.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

IMPLEMENT_DYNAMIC(CParameterFile, CObject)

namespace {
constexpr UINT kOpenFailedText = 24200;
constexpr UINT kCreateFailedText = 24201;
constexpr UINT kSetWordText = 24202;
constexpr UINT kClearWordText = 24203;
constexpr UINT kWideTextText = 24207;
// nocreate makes opening a missing file fail instead of leaving an empty one behind, and app sends
// written lines to the end of the existing text.
constexpr int kOpenMode = fstreamS::in | fstreamS::out | fstreamS::app | fstreamS::nocreate;
constexpr int kNewMode = fstreamS::in | fstreamS::out | fstreamS::trunc;

CString resourceText(UINT id) {
    CString s;
    s.LoadString(id);
    return s;
}

// Lets the readers dereference section and end at once: a null argument becomes the empty string,
// which means no heading or no end marker.
const char* orEmpty(const char* s) {
    return s ? s : "";
}

// Integer outputs take the number truncated toward zero; a number the 32-bit type cannot
// hold does not convert.
bool convertTo(double d, int& out) {
    // The bounds lie one outside the int range because truncation comes afterwards: 2147483647.9
    // still gives 2147483647. Written as a negated test so that NaN, which fails every comparison,
    // is refused too.
    if (!(d > -2147483649.0 && d < 2147483648.0))
        return false;
    out = int(d);
    return true;
}
bool convertTo(double d, long& out) {
    // Going through int keeps the 32-bit range even where long has 64 bits.
    int i;
    if (!convertTo(d, i))
        return false;
    out = i;
    return true;
}
// A negative number wraps as the 32-bit runtime converted it: -1 reads as 4294967295.
bool convertTo(double d, unsigned int& out) {
    // Fractions just below zero truncate to 0, so -0.5 is accepted here. From -1 downwards the
    // number goes through int below and wraps; 4294967296 and above fit neither branch and are
    // refused.
    if (d > -1.0 && d < 4294967296.0) {
        out = static_cast<unsigned int>(d);
        return true;
    }
    int i;
    if (!convertTo(d, i))
        return false;
    out = static_cast<unsigned int>(i);
    return true;
}
// A number that would round past the largest float does not convert.
bool convertTo(double d, float& out) {
    // Half a float step above the largest float: from here on rounding gives infinity.
    static const double limit = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
    // The negated comparison refuses NaN and the infinities along with numbers that are too large.
    if (!(std::fabs(d) < limit))
        return false;
    out = static_cast<float>(d);
    return true;
}
bool convertTo(double d, double& out) {
    out = d;
    return true;
}

// Every numeric type is parsed as a double first and then narrowed, so "3.7" read into an int
// gives 3. The target is written only after both steps succeed; on failure the caller's value
// stays as it was.
template <class T> bool convertText(std::string_view text, T& value) {
    double d;
    T v;
    if (!ionwright::readDouble(text, d) || !convertTo(d, v))
        return false;
    value = v;
    return true;
}

// Neighbouring doubles near the marker are about 2e292 apart, so the tolerances passed by the
// callers, 1.0 and 0.1, match nothing but the marker itself.
bool nearNotInFile(double v, double within) {
    return std::fabs(v - CParameterFile::m_dDoubleNotInFile) <= within;
}

// The first part of a value up to the delimiter, and the rest after it.
void splitAt(std::string_view text, char delimiter, std::string_view& first, std::string_view& rest,
             bool& hasRest) {
    // Splits at the first delimiter only: "3,4,1" gives "3" and "4,1". hasRest tells "3," from
    // "3", since the rest is empty in both. The results are views into text, which must outlive
    // them.
    const size_t d = text.find(delimiter);
    hasRest = d != std::string_view::npos;
    first = text.substr(0, d);
    rest = hasRest ? text.substr(d + 1) : std::string_view();
}
} // namespace

CParameterFile::CParameterFile(bool cacheMode)
    : m_bCacheMode(cacheMode), m_cache(std::make_unique<ionwright::detail::EntryCache>()),
      m_pending(std::make_unique<ionwright::detail::PendingLines>()) {
    m_LineBlock.Reserve(50);
}

CParameterFile::~CParameterFile() {
    // Only a Close(true) replaces a file made by New; unwinding past a half-made save must not.
    m_Stream.abandon();
}

// Must have run before a flag word is read or written: readValueAndFlag compares with the set
// word, and the flag writers append one of the two.
void CParameterFile::loadWords() {
    m_strSetWord.LoadString(kSetWordText);
    m_strClearWord.LoadString(kClearWordText);
}

// Answers false when no stream was open or when the replacing close failed; abandoning an open
// stream counts as success. The state is cleared in every case so that an old error does not carry
// over into the next open.
bool CParameterFile::closeStream(bool replace) {
    bool ok = false;
    if (m_Stream.is_open()) {
        if (replace) {
            ok = m_Stream.close();
        } else {
            m_Stream.abandon();
            ok = true;
        }
    }
    m_Stream.clear();
    return ok;
}

// Fills the cache from the whole file in one pass and notes which file it came from. m_strFileName
// must already name the open file, since the identity is looked up by that name and not through
// the stream.
void CParameterFile::loadCache() {
    m_cache->clear();
    if (!m_Stream.is_open())
        return;
    m_Stream.clear();
    // The state is cleared before the seek because an earlier scan that ran to the end leaves the
    // stream unable to move, and again after readAll, which also stops at the end.
    m_Stream.seekg(0);
    std::string text;
    m_Stream.readAll(text);
    m_Stream.clear();
    m_cache->load(std::move(text));
    ionwright::fileInfo(m_strFileName.str(), m_cacheSource);
}

// Call it after a successful open and before recording the file name. When it answers true the
// stream is already closed and the user told, so the caller just returns 0.
bool CParameterFile::refuseWideText(const CString& path) {
    const char* encoding = m_Stream.wideEncoding();
    if (!encoding)
        return false;
    // Read as 8-bit text it would be garbage, and lines appended to it would be worse.
    closeStream(false);
    CString text;
    text.Format(kWideTextText, path.GetString(), encoding);
    ParamFileMessageBox(text);
    return true;
}

int CParameterFile::Open(CString& path, int mode, int extra) {
    loadWords();
    closeStream(false);
    if (!m_Stream.open(path, mode | extra, m_nFileMode)) {
        CString text;
        text.Format(kOpenFailedText, path.GetString());
        ParamFileMessageBox(text);
        return 0;
    }
    // The encoding is tested only for modes that read; an open for writing alone goes through
    // without it.
    if (((mode | extra) & fstreamS::in) && refuseWideText(path))
        return 0;
    // Recorded only once the open has succeeded, so a failed one leaves the earlier name in place.
    m_strFileName = path;
    return 1;
}

int CParameterFile::Open(CString& path) {
    loadWords();
    closeStream(false);
    // Taken before the stream opens: if the file is rewritten in between, m_FileTime keeps the
    // older stamp and the next Open sees a difference and reloads.
    ionwright::FileInfo info;
    ionwright::fileInfo(path.str(), info);
    if (!m_Stream.open(path, kOpenMode, m_nFileMode)) {
        CString text;
        text.Format(kOpenFailedText, path.GetString());
        ParamFileMessageBox(text);
        return 0;
    }
    if (refuseWideText(path))
        return 0;
    // A file replaced within the resolution of its time stamp is still a different file.
    const bool unchanged = path.CompareNoCase(m_strFileName) == 0 && info.lastWrite == m_FileTime &&
                           info.inode == m_cacheSource.inode &&
                           info.device == m_cacheSource.device && info.size == m_cacheSource.size;
    // Has to precede loadCache, which looks up the file's identity by this name, and has to follow
    // the comparison above, which needs the old one.
    m_strFileName = path;
    m_FileTime = info.lastWrite;
    // Scan mode empties the cache too, because the flag reads fill and use it in either mode and
    // would otherwise answer with values from before this open. In cache mode an unchanged file
    // keeps its cache and is not read again.
    if (!m_bCacheMode)
        m_cache->clear();
    else if (!unchanged)
        loadCache();
    return 1;
}

// Lines still pending from earlier output calls are not dropped here; they go into the new file
// when it is saved. A caller that wants to start empty discards them first.
int CParameterFile::New(CString& path) {
    loadWords();
    closeStream(false);
    if (!m_Stream.open(path, kNewMode, m_nFileMode)) {
        CString text;
        text.Format(kCreateFailedText, path.GetString());
        ParamFileMessageBox(text);
        return 0;
    }
    m_strFileName = path;
    return 1;
}

void CParameterFile::Close() {
    closeStream(false);
}

bool CParameterFile::Close(bool write) {
    if (!m_Stream.is_open()) {
        m_Stream.clear();
        return false;
    }
    // Stays true when there is nothing to write, so the stream is then closed properly rather than
    // abandoned.
    bool written = true;
    if (write && !m_pending->empty()) {
        // Reads may have left the stream at its end or half way; the lines go after
        // whatever the file holds.
        m_Stream.clear();
        // A pipe has no position to move to; its lines go out in order anyway.
        if (m_Stream.tellp() >= 0)
            m_Stream.seekp(0, fstreamS::end);
        m_pending->forEachPiece([&](std::string_view piece) {
            m_Stream.write(piece.data(), std::streamsize(piece.size()));
        });
        // Flushing before the state is tested brings a failure of buffered writes to light while
        // the stream can still be abandoned instead of closed.
        m_Stream.flush();
        written = m_Stream.good();
    }
    // A failed write leaves a file made by New as it was.
    const bool closed = closeStream(written);
    // Both parts are needed: closeStream answers true for a stream it abandoned after a failed
    // write, and a good write can still be followed by a failing close.
    const bool ok = written && closed;
    if (write && ok)
        m_pending->clear();
    return ok;
}

// Pushes out what the stream already holds. Pending lines are not part of that; they reach the
// stream in Close(true).
void CParameterFile::Flush() {
    if (m_Stream.is_open())
        m_Stream.flush();
}

// Rewinds both positions, but unlike the reads does not clear an error first: a stream in a bad
// state is left alone and answers 0. A closed stream in a good state answers 1 with nothing moved.
int CParameterFile::ResetStreams() {
    if (!m_Stream.good())
        return 0;
    if (m_Stream.is_open()) {
        m_Stream.seekg(0);
        m_Stream.seekp(0);
    }
    return 1;
}

// Affects the stream alone. The output calls pass their own digit counts, 4 or 6, so pending lines
// do not change with this setting.
int CParameterFile::SetOutputPrecision(int precision) {
    if (!m_Stream.good())
        return 0;
    m_Stream.precision(precision);
    return 1;
}

int CParameterFile::GetOutputPrecision() {
    return m_Stream.precision();
}

int CParameterFile::IsOpen() {
    return m_Stream.is_open() ? 1 : 0;
}

FILETIME CParameterFile::GetFileWriteTime(const CString& path) {
    fstreamS file;
    if (!file.open(path, fstreamS::in | fstreamS::binary))
        return FILETIME{0, 0};
    const FILETIME t = ionwright::fileLastWriteTime(path.str());
    file.close();
    return t;
}

// The box and the trace are independent: silencing the boxes still leaves the text in the trace at
// level 2 and above.
void CParameterFile::ParamFileMessageBox(const char* text) {
    if (m_nMessageBoxesEnabled == 1) {
        // Without a foreground window the box has no owner; the presenter still shows it.
        const char* caption = AfxGetApp() ? "File error" : "Error : Parameter File";
        MessageBox(GetForegroundWindow(), text, caption, MB_ICONEXCLAMATION | MB_OK);
    }
    if (GetGlobalTraceLogLevel() >= 2)
        TraceLine("%s", orEmpty(text));
}

int CParameterFile::ConvertStringToDouble(const CString& text, double& value) {
    return ionwright::readDouble(text.str(), value) ? 1 : 0;
}

// ---- Reading -------------------------------------------------------------------------------

bool CParameterFile::scanFile(const CString& name, CString& value, const char* section,
                              const char* end) {
    // A scan that found nothing ends at the end of the file, and the seek would fail in that
    // state, so the clear comes first.
    m_Stream.clear();
    m_Stream.seekg(0);
    std::string line;
    if (*section) {
        bool atSection = false;
        // A heading has to equal the whole line. The loop stops just behind it, and the entry
        // search below carries on from that position.
        while (m_Stream.getline(line))
            if (line == section) {
                atSection = true;
                break;
            }
        if (!atSection) {
            // Without its heading the whole file is searched.
            m_Stream.clear();
            m_Stream.seekg(0);
        }
    }
    const std::string& n = name.str();
    // The end marker may stand anywhere in a line and is tested before the entry, so a line that
    // holds both ends the search without a match. The first matching entry wins.
    while (m_Stream.getline(line)) {
        if (*end && line.find(end) != std::string::npos)
            return false;
        const size_t d = line.find(m_cDelimiter);
        // The name must fill the line exactly up to its first delimiter: for "Mass" the line
        // "Mass,5" matches (4 and 4) and "MassRange,5" does not (9 and 4). A name that itself
        // contains the delimiter can never match.
        if (d == n.size() && line.compare(0, d, n) == 0) {
            value.str().assign(line, d + 1);
            // Stored under the section asked for, even when the entry was found by searching the
            // whole file. One such entry makes the cache non-empty in scan mode, which is why
            // readValueAndFlag must still scan after a miss.
            m_cache->set(section, n, value.str());
            return true;
        }
    }
    return false;
}

int CParameterFile::findEntry(const CString& name, CString& value, const char* section,
                              const char* end, bool& found) {
    found = false;
    section = orEmpty(section);
    end = orEmpty(end);
    if (!m_Stream.is_open()) {
        m_strLastEntryError = name;
        return 0;
    }
    if (m_bCacheMode) {
        // Covers opens that do not load the cache, such as the one with two mode values. The end
        // marker plays no part in a cache lookup.
        if (m_cache->empty())
            loadCache();
        std::string_view v;
        if (m_cache->find(section, name.str(), v)) {
            value.str().assign(v);
            found = true;
        } else {
            m_strLastEntryError = name;
        }
        // An absent entry still answers 1 here, with the value as it was.
        return 1;
    }
    // The test is for 0 and above because the buffer search returns a line index, where 0 is a hit
    // and -1 a miss. The file is scanned only after the buffer has missed.
    if (FindAndReadEntryInBuffer(name, value, section, end) >= 0 ||
        scanFile(name, value, section, end)) {
        found = true;
        return 1;
    }
    m_strLastEntryError = name;
    return 0;
}

int CParameterFile::FindAndReadEntry(const CString& name, CString& value, const char* section,
                                     const char* end) {
    // The found mark is dropped here, so in cache mode a result of 1 does not prove that the entry
    // exists. Callers that need to know use findEntry directly.
    bool found;
    return findEntry(name, value, section, end, found);
}

namespace {
template <class T>
int readNumber(CParameterFile& file, const CString& name, T& value, const char* section,
               const char* end) {
    // Starts empty on purpose: in cache mode an absent entry answers 1 and leaves it so, and the
    // empty text then fails to convert, which gives 0 as in scan mode.
    CString text;
    if (!file.FindAndReadEntry(name, text, section, end))
        return 0;
    return convertText(text.str(), value) ? 1 : 0;
}
} // namespace

int CParameterFile::FindAndReadEntry(const CString& name, unsigned int& value, const char* section,
                                     const char* end) {
    return readNumber(*this, name, value, section, end);
}
int CParameterFile::FindAndReadEntry(const CString& name, int& value, const char* section,
                                     const char* end) {
    return readNumber(*this, name, value, section, end);
}
int CParameterFile::FindAndReadEntry(const CString& name, long& value, const char* section,
                                     const char* end) {
    return readNumber(*this, name, value, section, end);
}
int CParameterFile::FindAndReadEntry(const CString& name, float& value, const char* section,
                                     const char* end) {
    return readNumber(*this, name, value, section, end);
}
int CParameterFile::FindAndReadEntry(const CString& name, double& value, const char* section,
                                     const char* end) {
    return readNumber(*this, name, value, section, end);
}
// The overloads that take a resource id load the entry name from the resources and forward to
// their text-name counterparts.
int CParameterFile::FindAndReadEntry(UINT nameId, CString& value, const char* section,
                                     const char* end) {
    return FindAndReadEntry(resourceText(nameId), value, section, end);
}
int CParameterFile::FindAndReadEntry(UINT nameId, unsigned int& value, const char* section,
                                     const char* end) {
    return FindAndReadEntry(resourceText(nameId), value, section, end);
}
int CParameterFile::FindAndReadEntry(UINT nameId, int& value, const char* section,
                                     const char* end) {
    return FindAndReadEntry(resourceText(nameId), value, section, end);
}
int CParameterFile::FindAndReadEntry(UINT nameId, long& value, const char* section,
                                     const char* end) {
    return FindAndReadEntry(resourceText(nameId), value, section, end);
}
int CParameterFile::FindAndReadEntry(UINT nameId, float& value, const char* section,
                                     const char* end) {
    return FindAndReadEntry(resourceText(nameId), value, section, end);
}
int CParameterFile::FindAndReadEntry(UINT nameId, double& value, const char* section,
                                     const char* end) {
    return FindAndReadEntry(resourceText(nameId), value, section, end);
}

int CParameterFile::FindAndReadOptionalEntry(const CString& name, CString& value,
                                             const char* section, const char* end) {
    CString text;
    bool found;
    // The result is ignored because it is 1 for an absent entry in cache mode; found is reliable
    // in both modes.
    findEntry(name, text, section, end, found);
    if (!found) {
        value = m_strStringNotInFile;
        return 1;
    }
    value = text;
    // An entry that is present but has no text answers 0, with value set to the empty text; an
    // absent one answered 1 above.
    return text.IsEmpty() ? 0 : 1;
}

// Generates the text-name and resource-id overloads for one number type. An absent entry succeeds
// and yields the marker; text that does not convert answers 0 and leaves value as it was.
#define IW_OPTIONAL_NUMBER(TYPE, NOT_IN_FILE)                                                      \
    int CParameterFile::FindAndReadOptionalEntry(const CString& name, TYPE& value,                 \
                                                 const char* section, const char* end) {           \
        CString text;                                                                              \
        bool found;                                                                                \
        findEntry(name, text, section, end, found);                                                \
        if (!found) {                                                                              \
            value = NOT_IN_FILE;                                                                   \
            return 1;                                                                              \
        }                                                                                          \
        return convertText(text.str(), value) ? 1 : 0;                                             \
    }                                                                                              \
    int CParameterFile::FindAndReadOptionalEntry(UINT nameId, TYPE& value, const char* section,    \
                                                 const char* end) {                                \
        return FindAndReadOptionalEntry(resourceText(nameId), value, section, end);                \
    }

// These are the markers that OutputParameter for a single value skips, so an entry absent on
// reading stays absent when the value is written back.
IW_OPTIONAL_NUMBER(unsigned int, m_nUINTNotInFile)
IW_OPTIONAL_NUMBER(int, m_nIntNotInFile)
IW_OPTIONAL_NUMBER(double, m_dDoubleNotInFile)
#undef IW_OPTIONAL_NUMBER

int CParameterFile::FindAndReadOptionalEntry(UINT nameId, CString& value, const char* section,
                                             const char* end) {
    return FindAndReadOptionalEntry(resourceText(nameId), value, section, end);
}

int CParameterFile::FindAndReadOptionalEntry(const CString& name, double& a, double& b,
                                             const char* section, const char* end) {
    CString text;
    bool found;
    findEntry(name, text, section, end, found);
    if (!found) {
        a = b = m_dDoubleNotInFile;
        return 1;
    }
    // The numbers of a pair are written with a comma between them whatever the delimiter.
    std::string_view first, rest;
    bool hasRest;
    // Without a comma the second part is empty and fails to convert, so hasRest need not be looked
    // at.
    splitAt(text.str(), ',', first, rest, hasRest);
    // Both numbers are converted into locals first, so a bad second number does not leave the
    // caller with half a pair.
    double x, y;
    if (!convertText(first, x) || !convertText(rest, y))
        return 0;
    a = x;
    b = y;
    return 1;
}

int CParameterFile::FindAndReadOptionalEntry(UINT nameId, double& a, double& b, const char* section,
                                             const char* end) {
    return FindAndReadOptionalEntry(resourceText(nameId), a, b, section, end);
}

int CParameterFile::FindAndReadOptionalEntry(const CString& name, double& a, double& b, int& flag,
                                             const char* section, const char* end) {
    CString text;
    bool found;
    findEntry(name, text, section, end, found);
    if (!found) {
        // An absent entry leaves flag untouched, so the caller should set it beforehand.
        a = b = m_dDoubleNotInFile;
        return 1;
    }
    std::string_view first, second, rest, third;
    bool hasRest, hasThird;
    splitAt(text.str(), ',', first, rest, hasRest);
    splitAt(rest, ',', second, third, hasThird);
    // third is everything behind the second comma: "3,4,1" sets the flag, "3,4,01" and "3,4,1,0"
    // clear it. It is assigned before the numbers are checked and so changes even when they fail
    // to convert.
    flag = third == "1" ? 1 : 0;
    double x, y;
    if (!convertText(first, x) || !convertText(second, y))
        return 0;
    a = x;
    b = y;
    return 1;
}

// Serves both flag overloads: exactly one of text and number is given, the other is null. text and
// flag are reset before the lookup, while number keeps its value unless a new one converts.
int CParameterFile::readValueAndFlag(const CString& name, CString* text, double* number, int& flag,
                                     const char* section, const char* end) {
    section = orEmpty(section);
    end = orEmpty(end);
    if (text)
        text->Empty();
    flag = 0;
    // The cache outlives Close, but a closed file answers no read.
    if (!m_Stream.is_open()) {
        m_strLastEntryError = name;
        return 0;
    }
    // These reads always go through the entry cache, in either mode.
    if (m_cache->empty())
        loadCache();
    // Splits the value from its flag word at the first delimiter and sets flag as a side effect;
    // with no word the flag stays 0. The returned view points into the argument, so that text must
    // stay alive until the value is copied or converted.
    auto take = [&](std::string_view all) {
        std::string_view value, word;
        bool hasWord;
        splitAt(all, m_cDelimiter, value, word, hasWord);
        if (hasWord)
            flag = word == std::string_view(m_strSetWord.str()) ? 1 : 0;
        return value;
    };
    std::string_view cached;
    if (m_cache->find(section, name.str(), cached)) {
        const std::string_view value = take(cached);
        if (text)
            text->str().assign(value);
        else
            convertText(value, *number);
        return 1;
    }
    // Reached after a cache miss; a hit in the file is added to the cache by scanFile, so the next
    // read of this entry is answered above.
    CString found;
    if (scanFile(name, found, section, end)) {
        const std::string_view value = take(found.str());
        if (text) {
            text->str().assign(value);
            return 1;
        }
        return convertText(value, *number) ? 1 : 0;
    }
    m_strLastEntryError = name;
    return 0;
}

// Unlike the other optional reads, the two flag overloads answer 0 for an absent entry and set no
// marker value.
int CParameterFile::FindAndReadOptionalEntry(const CString& name, CString& value, int& flag,
                                             const char* section, const char* end) {
    return readValueAndFlag(name, &value, nullptr, flag, section, end);
}

int CParameterFile::FindAndReadOptionalEntry(const CString& name, double& value, int& flag,
                                             const char* section, const char* end) {
    return readValueAndFlag(name, nullptr, &value, flag, section, end);
}

namespace {
// Splits at every delimiter; an empty text has no elements.
template <class F> void forEachToken(std::string_view text, char delimiter, F&& f) {
    if (text.empty())
        return;
    // A trailing delimiter yields one more, empty element: "1,2," gives "1", "2" and "". The
    // callback returns false to stop the walk early.
    size_t start = 0;
    for (;;) {
        const size_t d = text.find(delimiter, start);
        if (!f(text.substr(start,
                           d == std::string_view::npos ? std::string_view::npos : d - start)))
            return;
        if (d == std::string_view::npos)
            return;
        start = d + 1;
    }
}

bool readUIntArray(std::string_view text, char delimiter, CUIntArray& values) {
    bool ok = true;
    forEachToken(text, delimiter, [&](std::string_view token) {
        unsigned int u;
        // The first bad element stops the reading, but those before it stay in the array: "1,x,3"
        // leaves 1 and answers false.
        if (!convertText(token, u))
            return ok = false;
        values.Add(u);
        return true;
    });
    return ok;
}
} // namespace

int CParameterFile::FindAndReadArray(const CString& name, CUIntArray& values, const char* section,
                                     const char* end) {
    values.RemoveAll();
    CString text;
    bool found;
    findEntry(name, text, section, end, found);
    // The found mark is tested because findEntry also answers 1 for an absent entry in cache mode.
    if (!found)
        return 0;
    return readUIntArray(text.str(), m_cDelimiter, values) ? 1 : 0;
}

int CParameterFile::FindAndReadArray(const CString& name, CStringArray& values, const char* section,
                                     const char* end) {
    values.RemoveAll();
    CString text;
    bool found;
    findEntry(name, text, section, end, found);
    if (!found)
        return 0;
    // An entry with an empty value is a success with no elements, since the empty text is not
    // split.
    forEachToken(text.str(), m_cDelimiter, [&](std::string_view token) {
        values.Add(CString(token));
        return true;
    });
    return 1;
}

int CParameterFile::FindAndReadOptionalArray(const CString& name, CUIntArray& values,
                                             const char* section, const char* end) {
    values.RemoveAll();
    CString text;
    bool found;
    findEntry(name, text, section, end, found);
    // Absent counts as success with an empty array, the counterpart of OutputParameterArray, which
    // writes no line for an empty one.
    if (!found)
        return 1;
    return readUIntArray(text.str(), m_cDelimiter, values) ? 1 : 0;
}

// ---- Line block ----------------------------------------------------------------------------

int CParameterFile::ReadBufferEntries(const char* section, const char* end) {
    // Cleared before any check, so a call that finds nothing leaves no old block behind for
    // findEntry to answer from. The return value is 0 on every path; the outcome shows in the
    // block and its heading.
    m_LineBlock.RemoveAll();
    m_strLineBlockHeading.Empty();
    m_strLineBlockEndLine.Empty();
    m_nLineBlockHit = 0;
    section = orEmpty(section);
    end = orEmpty(end);
    if (!m_Stream.is_open() || !*section)
        return 0;
    m_Stream.clear();
    m_Stream.seekg(0);
    std::string line;
    bool atSection = false;
    while (m_Stream.getline(line))
        if (line == section) {
            atSection = true;
            break;
        }
    // A missing heading ends here; there is no fallback to the whole file as in scanFile.
    if (!atSection)
        return 0;
    m_strLineBlockHeading = section;
    // Without an end marker the block runs to the end of the file.
    while (m_Stream.getline(line)) {
        if (*end && line.find(end) != std::string::npos) {
            // The whole line is kept, not the marker that matched inside it, and it is not added
            // to the block.
            m_strLineBlockEndLine = CString(std::move(line));
            break;
        }
        m_LineBlock.Add(CString(std::move(line)));
        // The string was moved from, so it is made anew before getline fills it again.
        line = std::string();
    }
    return 0;
}

int CParameterFile::FindAndReadEntryInBuffer(const CString& name, CString& value,
                                             const char* section, const char* end) {
    // The block answers only for the same heading and an end text equal to the whole stored end
    // line. With the marker "End" and the line "End of list" the two differ, so the result is -1
    // and findEntry scans the file.
    if (m_LineBlock.IsEmpty() || m_strLineBlockHeading != orEmpty(section) ||
        m_strLineBlockEndLine != orEmpty(end))
        return -1;
    const std::string& n = name.str();
    const int count = m_LineBlock.GetSize();
    for (int i = 0; i < count; ++i) {
        const std::string& line = m_LineBlock[i].str();
        const size_t d = line.find(m_cDelimiter);
        if (d == n.size() && line.compare(0, d, n) == 0) {
            value.str().assign(line, d + 1);
            // Remembers the index of the last hit for lineBlockHit(); a miss leaves the earlier
            // index standing.
            m_nLineBlockHit = i;
            return i;
        }
    }
    return -1;
}

// ---- Output ----------------------------------------------------------------------------

namespace {
char* put(char* p, const std::string& s) {
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}
// Never runs out of room for the 32-bit values passed here: the longest, -2147483648, has 11
// characters.
template <class T> char* putInteger(char* p, T v) {
    return std::to_chars(p, p + 24, v).ptr;
}
} // namespace

int CParameterFile::pendingLineCount() const {
    return int(m_pending->lines());
}

void CParameterFile::discardPendingLines() {
    m_pending->clear();
}

char* CParameterFile::beginLine(const CString& name, size_t valueRoom) {
    // The extra 2 are the delimiter written here and the line end written by endLine. The caller
    // may write at most valueRoom characters and must pass the position behind them to endLine
    // before another line is begun.
    char* p = m_pending->reserve(name.str().size() + 2 + valueRoom);
    p = put(p, name.str());
    *p++ = m_cDelimiter;
    return p;
}

void CParameterFile::endLine(char* end) {
    *end++ = m_cEndOfLine;
    m_pending->commit(end);
}

void CParameterFile::OutputHeading(const CString& heading) {
    char* p = m_pending->reserve(heading.str().size() + 1);
    endLine(put(p, heading.str()));
}

void CParameterFile::OutputHeading(UINT headingId) {
    OutputHeading(resourceText(headingId));
}

void CParameterFile::OutputLine(UINT count) {
    // With 0 nothing is reserved and no line is added.
    if (!count)
        return;
    char* p = m_pending->reserve(count);
    std::memset(p, m_cEndOfLine, count);
    // The block holds several line ends at once, so the number of lines is passed along instead of
    // ending each line separately.
    m_pending->commitLines(p + count, count);
}

void CParameterFile::OutputParameter(const CString& name, const CString& value) {
    // A value with exactly the marker's text is taken as absent, and no line is written.
    if (value == m_strStringNotInFile)
        return;
    endLine(put(beginLine(name, value.str().size()), value.str()));
}

void CParameterFile::OutputParameter(UINT nameId, const CString& value) {
    OutputParameter(resourceText(nameId), value);
}

void CParameterFile::OutputParameter(const CString& name, UINT value) {
    if (value == m_nUINTNotInFile)
        return;
    // The 24 is the limit that putInteger gives to to_chars, so the two must change together.
    endLine(putInteger(beginLine(name, 24), value));
}

void CParameterFile::OutputParameter(UINT nameId, UINT value) {
    OutputParameter(resourceText(nameId), value);
}

void CParameterFile::OutputParameter(const CString& name, int value) {
    if (value == m_nIntNotInFile)
        return;
    endLine(putInteger(beginLine(name, 24), value));
}

void CParameterFile::OutputParameter(UINT nameId, int value) {
    OutputParameter(resourceText(nameId), value);
}

void CParameterFile::OutputParameter(const CString& name, double value) {
    if (nearNotInFile(value, 1.0))
        return;
    endLine(ionwright::writeFixed(beginLine(name, ionwright::fixedRoom(4)), value, 4));
}

// Does not forward to the overload with a text name, as the other resource overloads do, because
// that one writes fixed decimals.
void CParameterFile::OutputParameter(UINT nameId, double value) {
    if (nearNotInFile(value, 1.0))
        return;
    endLine(ionwright::writeGeneral(beginLine(resourceText(nameId), ionwright::generalRoom(6)),
                                    value, 6));
}

void CParameterFile::OutputParameter(const CString& name, double a, double b) {
    // Testing a alone is enough for a pair that was read as absent, since the reader sets both
    // numbers to the marker together.
    if (nearNotInFile(a, 0.1))
        return;
    char* p = ionwright::writeGeneral(beginLine(name, 2 * ionwright::generalRoom(6) + 1), a, 6);
    *p++ = ',';
    // The comma between the two numbers is fixed, whatever the entry delimiter is, because the
    // pair reader splits there.
    endLine(ionwright::writeGeneral(p, b, 6));
}

void CParameterFile::OutputParameter(UINT nameId, double a, double b) {
    OutputParameter(resourceText(nameId), a, b);
}

void CParameterFile::OutputParameter(const CString& name, double a, double b, int flag) {
    if (nearNotInFile(a, 0.1))
        return;
    // The 26 covers the two commas and the 24 characters allowed for the flag. The flag goes out
    // as a number, and of all numbers only 1 reads back as set.
    char* p = ionwright::writeGeneral(beginLine(name, 2 * ionwright::generalRoom(6) + 26), a, 6);
    *p++ = ',';
    p = ionwright::writeGeneral(p, b, 6);
    *p++ = ',';
    endLine(putInteger(p, flag));
}

void CParameterFile::OutputParameter(const CString& name, double value, int flag) {
    if (value == double(m_nUINTNotInFile))
        return;
    // Any non-zero flag writes the set word. The word follows the current delimiter, not a fixed
    // comma, because readValueAndFlag splits at that character.
    const std::string& word = (flag ? m_strSetWord : m_strClearWord).str();
    char* p = ionwright::writeGeneral(beginLine(name, ionwright::generalRoom(6) + 1 + word.size()),
                                      value, 6);
    *p++ = m_cDelimiter;
    endLine(put(p, word));
}

void CParameterFile::OutputParameter(const CString& name, const CString& value, int flag) {
    if (value == m_strStringNotInFile)
        return;
    const std::string& word = (flag ? m_strSetWord : m_strClearWord).str();
    // The reader splits at the first delimiter, so a value that contains the delimiter would come
    // back cut short, with the remainder taken for the flag word.
    char* p = put(beginLine(name, value.str().size() + 1 + word.size()), value.str());
    *p++ = m_cDelimiter;
    endLine(put(p, word));
}

void CParameterFile::OutputParameterArray(const CString& name, const CUIntArray& values) {
    if (values.IsEmpty())
        return;
    // A 32-bit value has at most 10 digits, which makes 11 characters with its delimiter, so 12
    // for each is enough; the single extra one is for the line end.
    char* p = m_pending->reserve(name.str().size() + 1 + 12 * size_t(values.GetSize()));
    p = put(p, name.str());
    // A delimiter goes before every element, and the first one also separates the name: Ids with 4
    // and 7 becomes "Ids,4,7".
    for (UINT v : values) {
        *p++ = m_cDelimiter;
        p = putInteger(p, v);
    }
    endLine(p);
}

void CParameterFile::OutputParameterArray(const CString& name, const CStringArray& values) {
    if (values.IsEmpty())
        return;
    // Elements are written as they are, so one that contains the delimiter reads back as several,
    // and a single empty element reads back as none.
    size_t room = name.str().size() + 1;
    for (const CString& v : values)
        room += v.str().size() + 1;
    char* p = put(m_pending->reserve(room), name.str());
    for (const CString& v : values) {
        *p++ = m_cDelimiter;
        p = put(p, v.str());
    }
    endLine(p);
}

void CParameterFile::pendingLines(CMapStringToString& lines) const {
    lines.RemoveAll();
    int index = 0;
    char key[16];
    m_pending->forEachPiece([&](std::string_view piece) {
        size_t start = 0;
        while (start < piece.size()) {
            size_t e = piece.find(m_cEndOfLine, start);
            // Includes the line end in the stored line; a piece that does not finish with one is
            // taken up to its end.
            e = e == std::string_view::npos ? piece.size() : e + 1;
            // Padding with zeros to ten digits makes the text order of the keys the order of the
            // lines: "0000000002" sorts before "0000000010". The count runs on across pieces.
            std::snprintf(key, sizeof key, "%.10d", index++);
            lines.SetAt(CString(key), CString(piece.substr(start, e - start)));
            start = e;
        }
    });
}
