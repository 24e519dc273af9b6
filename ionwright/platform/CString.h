/*
 * Wraps one std::string, s_, behind int lengths and indexes and C string arguments that may be
 * null. The inline constructors, assignments and operators turn a null pointer into empty text
 * before it reaches s_, so s_ holds a real string from construction on. Indexed access goes
 * through at() and throws std::out_of_range instead of reading outside the text. Text leaves as a
 * const char* into s_, through GetString or the implicit conversion, or as the std::string itself
 * through str().
 */
#pragma once
// The narrow 8-bit string of the framework layer, with the members the library uses.
#include <ionwright/platform/Win32Types.h>

#include <compare>
#include <concepts>
#include <cstdarg>
#include <cstring>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* s) : s_(s ? s : "") {}
    // Takes exactly n bytes when s is not null, without looking for a terminator, so s must have n
    // readable bytes and embedded zero bytes are kept. A negative n counts as 0.
    CString(const char* s, int n) : s_(s ? std::string(s, size_t(n < 0 ? 0 : n)) : std::string()) {}
    CString(char c, int n = 1) : s_(size_t(n < 0 ? 0 : n), c) {}
    CString(const std::string& s) : s_(s) {}
    CString(std::string&& s) : s_(std::move(s)) {}
    CString(std::string_view s) : s_(s) {}

    int GetLength() const { return int(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    // The pointer looks into s_ itself and stops being valid once the string is changed or
    // destroyed; copy the text if it must live longer.
    const char* GetString() const { return s_.c_str(); }
    operator const char*() const { return s_.c_str(); }

    // A negative i becomes a huge size_t, so at() throws for it just as it does for i equal to the
    // length.
    char GetAt(int i) const { return s_.at(size_t(i)); }
    void SetAt(int i, char c) { s_.at(size_t(i)) = c; }
    // Being a template, this matches the index type exactly. With a plain int parameter, a
    // ptrdiff_t index on a 64-bit build would be ambiguous with the built-in subscript on the
    // converted const char*.
    template <std::integral I> char operator[](I i) const { return s_.at(size_t(i)); }

    // printf-style; the result has no length limit.
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* fmt, va_list args);
    void AppendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // The format is a string resource of the library.
    void Format(UINT formatId, ...);

    BOOL LoadString(UINT id);

    int Find(char c, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char c) const;
    int FindOneOf(const char* chars) const;

    CString Left(int n) const;
    CString Mid(int first) const;
    CString Mid(int first, int n) const;
    CString Right(int n) const;
    CString SpanIncluding(const char* chars) const;
    CString SpanExcluding(const char* chars) const;
    CString Tokenize(const char* delims, int& start) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(char c);
    CString& Trim(const char* chars);
    CString& TrimLeft();
    CString& TrimLeft(char c);
    CString& TrimLeft(const char* chars);
    CString& TrimRight();
    CString& TrimRight(char c);
    CString& TrimRight(const char* chars);

    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char c);
    int Insert(int index, char c);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);

    // strcmp stops at the first zero byte while operator== compares full lengths, so two texts
    // that differ only after an embedded zero byte can give 0 here.
    int Compare(const char* s) const { return std::strcmp(s_.c_str(), s ? s : ""); }
    int CompareNoCase(const char* s) const;

    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    CString& operator=(const char* s) {
        s_ = s ? s : "";
        return *this;
    }
    CString& operator=(char c) {
        s_.assign(1, c);
        return *this;
    }
    CString& operator=(const std::string& s) {
        s_ = s;
        return *this;
    }
    CString& operator+=(const CString& s) {
        s_ += s.s_;
        return *this;
    }
    CString& operator+=(const char* s) {
        if (s) s_ += s;
        return *this;
    }
    CString& operator+=(char c) {
        s_ += c;
        return *this;
    }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.s_); }
    friend CString operator+(const CString& a, char b) { return CString(a.s_ + b); }
    friend CString operator+(char a, const CString& b) { return CString(a + b.s_); }

    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    // Without this overload, comparing with a literal would be ambiguous between converting the
    // literal to CString and comparing two const char* addresses.
    friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }
    friend bool operator>(const CString& a, const CString& b) { return a.s_ > b.s_; }
    friend bool operator<=(const CString& a, const CString& b) { return a.s_ <= b.s_; }
    friend bool operator>=(const CString& a, const CString& b) { return a.s_ >= b.s_; }

    // Our own access to the underlying text.
    const std::string& str() const { return s_; }
    // Writing through this reference changes the string directly and can invalidate pointers
    // handed out by GetString.
    std::string& str() { return s_; }

private:
    std::string s_;
};

// Hashes the same text that operator== compares, so equal strings get equal hashes, as unordered
// containers require.
template <> struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
