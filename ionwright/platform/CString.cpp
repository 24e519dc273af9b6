/*
 * Implements formatting, searching, cutting, trimming and editing on the string held in s_.
 * Positions and counts are int: searches return -1 for no match, and the cutting and inserting
 * calls bring positions outside the text into range. A null text argument counts as an empty one.
 * The cutting calls return new strings, while the trimming and editing calls change s_ in place.
 * Code that writes through GetBuffer() must call ReleaseBuffer() afterwards to set the length
 * again.
 */
#include <ionwright/platform/CString.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <strings.h>
#include <vector>

// The first pass measures and, for up to 255 characters, already delivers the text; longer results
// are printed again into a buffer of the exact size. s_ changes only after the printing, so an
// argument may point into this string.
void CString::FormatV(const char* fmt, va_list args) {
    va_list copy;
    // Printing uses up an argument list, so the first pass works on a copy and leaves `args` for
    // the second.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, fmt ? fmt : "", copy);
    va_end(copy);
    // A formatting error leaves the string empty.
    if (n < 0) {
        s_.clear();
        return;
    }
    if (size_t(n) < sizeof small) {
        s_.assign(small, size_t(n));
        return;
    }
    std::vector<char> big(size_t(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, args);
    s_.assign(big.data(), size_t(n));
}

void CString::Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

// Formats into a separate string, so the present text survives and a formatting error appends
// nothing.
void CString::AppendFormat(const char* fmt, ...) {
    CString tail;
    va_list args;
    va_start(args, fmt);
    tail.FormatV(fmt, args);
    va_end(args);
    s_ += tail.s_;
}

// The loaded text serves as the format, so its placeholders must match the arguments in number and
// type.
void CString::Format(UINT formatId, ...) {
    CString fmt;
    fmt.LoadString(formatId);
    va_list args;
    va_start(args, formatId);
    FormatV(fmt.GetString(), args);
    va_end(args);
}

int CString::Find(char c, int start) const {
    if (start < 0) start = 0;
    if (size_t(start) >= s_.size()) return -1;
    auto p = s_.find(c, size_t(start));
    return p == std::string::npos ? -1 : int(p);
}

// A start equal to the length is allowed here, unlike in the character search, because an empty
// text matches there: searching "abc" for "" from 3 gives 3.
int CString::Find(const char* sub, int start) const {
    if (start < 0) start = 0;
    if (size_t(start) > s_.size()) return -1;
    auto p = s_.find(sub ? sub : "", size_t(start));
    return p == std::string::npos ? -1 : int(p);
}

int CString::ReverseFind(char c) const {
    auto p = s_.rfind(c);
    return p == std::string::npos ? -1 : int(p);
}

int CString::FindOneOf(const char* chars) const {
    auto p = s_.find_first_of(chars ? chars : "");
    return p == std::string::npos ? -1 : int(p);
}

CString CString::Left(int n) const {
    if (n <= 0) return CString();
    return CString(s_.substr(0, size_t(n)));
}

CString CString::Mid(int first) const {
    if (first < 0) first = 0;
    if (size_t(first) >= s_.size()) return CString();
    return CString(s_.substr(size_t(first)));
}

CString CString::Mid(int first, int n) const {
    if (first < 0) first = 0;
    if (n <= 0 || size_t(first) >= s_.size()) return CString();
    return CString(s_.substr(size_t(first), size_t(n)));
}

// The length test must come first, as the unsigned subtraction below would wrap for a larger n.
CString CString::Right(int n) const {
    if (n <= 0) return CString();
    if (size_t(n) >= s_.size()) return *this;
    return CString(s_.substr(s_.size() - size_t(n)));
}

// When every character belongs to the set, p is npos and substr returns the whole text. "12ab"
// with the digits as the set gives "12".
CString CString::SpanIncluding(const char* chars) const {
    auto p = s_.find_first_not_of(chars ? chars : "");
    return CString(s_.substr(0, p));
}

CString CString::SpanExcluding(const char* chars) const {
    auto p = s_.find_first_of(chars ? chars : "");
    return CString(s_.substr(0, p));
}

// `start` carries the position from call to call and becomes -1 when no token is left, so test it
// and not the returned text. Runs of delimiters count as one: "a,,b" gives "a" with start 2, then
// "b" with start 4, then -1.
CString CString::Tokenize(const char* delims, int& start) const {
    if (start < 0 || size_t(start) >= s_.size()) {
        start = -1;
        return CString();
    }
    const char* d = delims ? delims : "";
    auto b = s_.find_first_not_of(d, size_t(start));
    if (b == std::string::npos) {
        start = -1;
        return CString();
    }
    auto e = s_.find_first_of(d, b);
    if (e == std::string::npos) e = s_.size();
    start = int(std::min(e + 1, s_.size()));
    return CString(s_.substr(b, e - b));
}

CString& CString::MakeUpper() {
    // The cast matters because toupper is undefined for negative values other than EOF.
    for (auto& c : s_) c = char(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeLower() {
    for (auto& c : s_) c = char(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(s_.begin(), s_.end());
    return *this;
}

static const char kSpace[] = " \t\r\n\v\f";

// If all characters are in the set, the search gives npos and the erase empties the string.
CString& CString::TrimLeft(const char* chars) {
    s_.erase(0, s_.find_first_not_of(chars ? chars : ""));
    return *this;
}
CString& CString::TrimRight(const char* chars) {
    auto p = s_.find_last_not_of(chars ? chars : "");
    s_.erase(p == std::string::npos ? 0 : p + 1);
    return *this;
}
// A zero character makes an empty set, so nothing is trimmed.
CString& CString::TrimLeft(char c) {
    const char chars[2] = {c, 0};
    return TrimLeft(chars);
}
CString& CString::TrimRight(char c) {
    const char chars[2] = {c, 0};
    return TrimRight(chars);
}
CString& CString::TrimLeft() { return TrimLeft(kSpace); }
CString& CString::TrimRight() { return TrimRight(kSpace); }
// Trimming the right end first leaves fewer bytes to move when the left end is erased.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char c) { return TrimRight(c).TrimLeft(c); }
CString& CString::Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }

int CString::Replace(char from, char to) {
    int n = 0;
    for (auto& c : s_)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}

// The search resumes behind the inserted text, so a replacement that contains `from` cannot loop:
// "aba" with "a" to "aa" becomes "aabaa" and returns 2. An empty `from` would match everywhere and
// is turned away.
int CString::Replace(const char* from, const char* to) {
    if (!from || !*from) return 0;
    // Copies keep both texts intact if they point into this string.
    const std::string f(from), t(to ? to : "");
    int n = 0;
    for (size_t p = s_.find(f); p != std::string::npos; p = s_.find(f, p + t.size())) {
        s_.replace(p, f.size(), t);
        ++n;
    }
    return n;
}

int CString::Remove(char c) {
    auto before = s_.size();
    s_.erase(std::remove(s_.begin(), s_.end(), c), s_.end());
    return int(before - s_.size());
}

// A negative index inserts at the front and one past the end appends; the result is the new
// length.
int CString::Insert(int index, char c) {
    index = std::clamp(index, 0, GetLength());
    s_.insert(size_t(index), 1, c);
    return GetLength();
}

int CString::Insert(int index, const char* s) {
    index = std::clamp(index, 0, GetLength());
    s_.insert(size_t(index), s ? s : "");
    return GetLength();
}

// A count that reaches past the end deletes up to the end.
int CString::Delete(int index, int count) {
    if (index < 0) index = 0;
    if (count > 0 && size_t(index) < s_.size()) s_.erase(size_t(index), size_t(count));
    return GetLength();
}

int CString::CompareNoCase(const char* s) const { return strcasecmp(s_.c_str(), s ? s : ""); }

// Grows the string with zero bytes when needed but never shortens it, and the length includes that
// padding until ReleaseBuffer().
char* CString::GetBuffer(int minLength) {
    if (minLength > GetLength()) s_.resize(size_t(minLength));
    return s_.data();
}

char* CString::GetBufferSetLength(int length) {
    s_.resize(size_t(length < 0 ? 0 : length));
    return s_.data();
}

// A negative length means up to the first zero byte: after GetBuffer(260) and writing "abc" with
// its terminator, the length becomes 3. Text with embedded zeros needs an explicit length.
void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) newLength = int(std::strlen(s_.c_str()));
    s_.resize(size_t(newLength));
}
