// The resource compiler's reading of a script: a C preprocessor pass (comments, #include,
// #define with arguments, #if/#ifdef/#elif/#else/#endif, #undef) that yields tokens, then the
// resource statements on those tokens.
#include <ionwright/platform/Paths.h>
#include <ionwright/platform/windows/resources/ResourceScript.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <strings.h>

namespace ionwright {

namespace {

namespace fs = std::filesystem;

// Turns script text into one flat list of tokens and reads resource statements from that list. The
// parse function feeds a Preprocessor, which decodes the text, splits it into logical lines, obeys
// directives and appends expanded tokens to its output; an included file goes through the same
// steps and shares the macros. Parser then walks the tokens and fills a ResourceScript, with
// Expression computing numbers both there and in #if. A fault throws ScriptError, which parse
// turns into a message, and the caller's script is assigned only after every step has succeeded.
constexpr size_t kMaxFileBytes = 16u << 20;
// Ends the recursion of a file that includes itself. The script is depth 0; a file at depth 16 is
// still read, but an #include inside it is refused.
constexpr int kMaxIncludeDepth = 16;
// A macro cannot expand within itself, so this bounds long chains of different macros and deeply
// nested macro arguments.
constexpr int kMaxExpansionDepth = 64;
// Counted by both binary and unary, so each open parenthesis costs two levels and roughly a
// hundred nested ones are accepted. It keeps hostile nesting from using up the stack.
constexpr int kMaxExpressionDepth = 200;
// Checked after each expanded line. It bounds memory when small macros multiply into very many
// tokens, which the limit on file size does not catch.
constexpr size_t kMaxTokens = 4u << 20;

// The message is complete when thrown, place included; parse hands it on unchanged.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Other is a character outside the operators and brackets known to tokenize, such as ';' or '@'.
// It is kept as a token so that a skipped block may contain it, while a statement that meets it
// can name it in its message.
enum class Kind { Ident, Number, String, Punct, Other };

struct Token {
    Kind kind = Kind::Other;
    std::string text; // identifier, punctuation, decoded string bytes
    // Set for numbers only. It is wider than a DWORD, so 0x80000000 stays positive until a style
    // or id is cast.
    long long value = 0;
    // Index into Preprocessor::files, so a token can be reported only while that list is at hand.
    int file = 0;
    int line = 0;
    // For "IDD_ABOUT DIALOG" with IDD_ABOUT defined as 100, the token is the number 100 and this
    // keeps "IDD_ABOUT", from which the template gets its name.
    std::string macro; // the object-like macro this single token came from
};

bool iequals(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

std::string upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Files in UTF-16 (as some editors save scripts) become UTF-8; a UTF-8 mark is dropped.
std::string decodeFile(std::string bytes) {
    auto utf16 = [&](bool little) {
        std::string out;
        // Starts behind the two-byte mark and takes one 16-bit unit a time; an odd byte at the end
        // is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            uint32_t u = little ? (uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8))
                                : ((uint8_t(bytes[i]) << 8) | uint8_t(bytes[i + 1]));
            if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
                const uint32_t lo = little ? (uint8_t(bytes[i + 2]) | (uint8_t(bytes[i + 3]) << 8))
                                           : ((uint8_t(bytes[i + 2]) << 8) | uint8_t(bytes[i + 3]));
                if (lo >= 0xDC00 && lo < 0xE000) {
                    // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600. The extra step of i skips the second unit, which has been used.
                    u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                    i += 2;
                }
            }
            if (u < 0x80)
                out += char(u);
            else if (u < 0x800) {
                // Two-byte form: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9. The longer
                // forms below split the value into groups of six bits in the same way.
                out += char(0xC0 | (u >> 6));
                out += char(0x80 | (u & 0x3F));
            } else if (u < 0x10000) {
                out += char(0xE0 | (u >> 12));
                out += char(0x80 | ((u >> 6) & 0x3F));
                out += char(0x80 | (u & 0x3F));
            } else {
                out += char(0xF0 | (u >> 18));
                out += char(0x80 | ((u >> 12) & 0x3F));
                out += char(0x80 | ((u >> 6) & 0x3F));
                out += char(0x80 | (u & 0x3F));
            }
        }
        return out;
    };
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE)
        return utf16(true);
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF)
        return utf16(false);
    if (bytes.size() >= 3 && uint8_t(bytes[0]) == 0xEF && uint8_t(bytes[1]) == 0xBB &&
        uint8_t(bytes[2]) == 0xBF)
        return bytes.substr(3);
    // Without a mark the bytes pass through as they are; no code page is converted here.
    return bytes;
}

struct Line {
    int number;
    std::string text;
};

// Logical lines: comments become spaces, continued lines are joined (at the first line's
// number), line ends of either kind.
std::vector<Line> logicalLines(const std::string& src, const std::string& file) {
    std::vector<Line> lines;
    std::string cur;
    int line = 1, start = 1;
    // An open block comment does not hold back line ends: each physical line inside it still
    // yields a Line, so numbers stay right and text behind the closing mark belongs to the line it
    // stands on.
    bool block = false;
    int blockLine = 0;
    char quote = 0;
    for (size_t i = 0; i < src.size(); ++i) {
        const char c = src[i];
        // Drops the first half of a CR LF pair. Left in, it would sit between a backslash and the
        // line end, and the continuation test below would miss it.
        if (c == '\r' && i + 1 < src.size() && src[i + 1] == '\n')
            continue;
        if (c == '\n' || c == '\r') {
            if (!block && !quote && !cur.empty() && cur.back() == '\\') {
                cur.pop_back();
                ++line;
                continue;
            }
            quote = 0; // an unterminated string ends with its line; the tokenizer reports it
            lines.push_back({start, cur});
            cur.clear();
            start = ++line;
            continue;
        }
        if (block) {
            if (c == '*' && i + 1 < src.size() && src[i + 1] == '/') {
                block = false;
                cur += ' ';
                ++i;
            }
            continue;
        }
        if (quote) {
            cur += c;
            // A doubled quote inside a string closes it and reopens it at once, so what follows
            // still counts as quoted and a "//" there is not taken for a comment.
            if (c == quote)
                quote = 0;
            else if (c == '\\' && quote == '\'' && i + 1 < src.size() && src[i + 1] != '\n') {
                // The escaped character is copied without being looked at, so the middle quote of
                // '\'' does not end the constant.
                cur += src[++i];
            }
            continue;
        }
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            // Stops just before the line end, which the next pass must still see in order to close
            // the line.
            while (i + 1 < src.size() && src[i + 1] != '\n' && src[i + 1] != '\r')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            block = true;
            blockLine = line;
            ++i;
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        cur += c;
    }
    // Reported at the line where the comment was opened, since by now the count has reached the
    // end of the file.
    if (block)
        throw ScriptError(file + ":" + std::to_string(blockLine) + ": unterminated comment");
    // Stores the last line when no line end follows it. After a final line end this is an empty
    // line, which gives no tokens.
    lines.push_back({start, cur});
    return lines;
}

bool identStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool identChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Splits one logical line, so no token spans two of them. It serves script lines, macro bodies,
// macro parameters and #if conditions alike; file is the index stored in each token, while where
// is the name put into messages.
std::vector<Token> tokenize(const std::string& s, int file, int line, const std::string& where) {
    std::vector<Token> out;
    auto fail = [&](const std::string& why) {
        throw ScriptError(where + ":" + std::to_string(line) + ": " + why);
    };
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token t;
        t.file = file;
        t.line = line;
        // The L prefix is dropped and leaves no trace: L"text" and "text" give the same token.
        // This test has to come before identifiers, or the L would become a name.
        const bool wide = (c == 'L' || c == 'l') && i + 1 < s.size() && s[i + 1] == '"';
        if (c == '"' || wide) {
            if (wide)
                ++i;
            ++i;
            std::string v;
            bool closed = false;
            while (i < s.size()) {
                const char d = s[i];
                if (d == '"') {
                    if (i + 1 < s.size() && s[i + 1] == '"') { // "" is a quote inside
                        v += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (d == '\\' && i + 1 < s.size()) {
                    const char e = s[i + 1];
                    i += 2;
                    switch (e) {
                    case 'n':
                        v += '\n';
                        break;
                    case 't':
                        v += '\t';
                        break;
                    case 'r':
                        v += '\r';
                        break;
                    case 'a':
                        v += '\a';
                        break;
                    case 'b':
                        v += '\b';
                        break;
                    case 'f':
                        v += '\f';
                        break;
                    case 'v':
                        v += '\v';
                        break;
                    case '\\':
                        v += '\\';
                        break;
                    case '"':
                        v += '"';
                        break;
                    case '\'':
                        v += '\'';
                        break;
                    case 'x':
                    case 'X': {
                        int n = 0, digits = 0;
                        // Takes two hex digits at most, so "\x41B" is the byte 0x41 followed by
                        // the letter B.
                        while (i < s.size() && digits < 2 &&
                               std::isxdigit(static_cast<unsigned char>(s[i]))) {
                            n = n * 16 + (std::isdigit(static_cast<unsigned char>(s[i]))
                                              ? s[i] - '0'
                                              : (std::tolower(s[i]) - 'a' + 10));
                            ++i;
                            ++digits;
                        }
                        v += char(n);
                        break;
                    }
                    default:
                        if (e >= '0' && e <= '7') {
                            int n = e - '0', digits = 1;
                            // Up to three octal digits counting the first: "\101" runs 1, then 1 *
                            // 8 + 0 = 8, then 8 * 8 + 1 = 65, the letter A.
                            while (i < s.size() && digits < 3 && s[i] >= '0' && s[i] <= '7') {
                                n = n * 8 + (s[i] - '0');
                                ++i;
                                ++digits;
                            }
                            v += char(n);
                        } else {
                            // An unknown escape keeps its backslash, so "C:\dir" survives as
                            // written.
                            v += '\\';
                            v += e;
                        }
                    }
                    continue;
                }
                v += d;
                ++i;
            }
            if (!closed)
                fail("unterminated string");
            t.kind = Kind::String;
            t.text = v;
            out.push_back(std::move(t));
            continue;
        }
        if (c == '\'') {
            // A character constant is its code.
            size_t j = i + 1;
            long long v = 0;
            if (j < s.size() && s[j] == '\\' && j + 1 < s.size()) {
                const char e = s[j + 1];
                // Escapes other than n, t and 0 stand for the character itself: '\\' is 92.
                // Exactly one character is taken, so 'ab' fails at the test for the closing quote.
                v = e == 'n' ? '\n' : e == 't' ? '\t' : e == '0' ? 0 : (unsigned char)e;
                j += 2;
            } else if (j < s.size()) {
                v = (unsigned char)s[j++];
            }
            if (j >= s.size() || s[j] != '\'')
                fail("bad character constant");
            t.kind = Kind::Number;
            t.value = v;
            t.text = s.substr(i, j + 1 - i);
            out.push_back(std::move(t));
            i = j + 1;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t j = i;
            long long v = 0;
            bool overflow = false;
            // Tests the room left before multiplying, because signed overflow is undefined. Once
            // overflow is set, the digits are still consumed, and the error is raised when the
            // whole number has been passed.
            auto acc = [&](int base, int digit) {
                if (v > (std::numeric_limits<long long>::max() - digit) / base)
                    overflow = true;
                else
                    v = v * base + digit;
            };
            if (c == '0' && j + 1 < s.size() && (s[j + 1] == 'x' || s[j + 1] == 'X')) {
                j += 2;
                const size_t first = j;
                while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j]))) {
                    const char d = s[j++];
                    acc(16, std::isdigit(static_cast<unsigned char>(d))
                                ? d - '0'
                                : std::tolower(d) - 'a' + 10);
                }
                if (j == first)
                    fail("bad number '" + s.substr(i, j - i) + "'");
            } else {
                // Resource scripts write octal-looking numbers in decimal (000 and 010 mean 0
                // and 10), as the resource compiler reads them.
                while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
                    acc(10, s[j++] - '0');
            }
            // Suffixes such as those of 100L or 5UL do not change the value.
            while (j < s.size() && (s[j] == 'L' || s[j] == 'l' || s[j] == 'U' || s[j] == 'u'))
                ++j;
            // A number running into letters, such as 12ab, is refused here and not split into a
            // number and a name.
            if (j < s.size() && identChar(s[j]))
                fail("bad number '" + s.substr(i, j + 1 - i) + "'");
            if (overflow)
                fail("number too large");
            t.kind = Kind::Number;
            t.value = v;
            t.text = s.substr(i, j - i);
            out.push_back(std::move(t));
            i = j;
            continue;
        }
        if (identStart(c)) {
            size_t j = i;
            while (j < s.size() && identChar(s[j]))
                ++j;
            t.kind = Kind::Ident;
            t.text = s.substr(i, j - i);
            out.push_back(std::move(t));
            i = j;
            continue;
        }
        // Longer operators are tried before single characters; otherwise "<=" would become "<" and
        // "=", and the expression reader would stop in the middle.
        static const char* twoChar[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>", "##"};
        bool two = false;
        for (const char* p : twoChar)
            if (i + 1 < s.size() && s[i] == p[0] && s[i + 1] == p[1]) {
                t.kind = Kind::Punct;
                t.text = p;
                i += 2;
                two = true;
                break;
            }
        if (!two) {
            t.kind = std::strchr(",|&+-*/%()<>!~^?:{}=#", c) ? Kind::Punct : Kind::Other;
            t.text = std::string(1, c);
            ++i;
        }
        out.push_back(std::move(t));
    }
    return out;
}

struct Macro {
    // True for a definition with a parameter list, even an empty one; the name then expands only
    // when "(" follows it.
    bool function = false;
    std::vector<std::string> params;
    std::vector<Token> body;
};

// C expressions of #if and of resource statements.
class Expression {
public:
    using Resolve = std::function<long long(const Token&)>;
    // Reads from the caller's tokens and moves the caller's index, so both must outlive the
    // object. The fail callback has to throw: the code after an error goes on as if the expected
    // token had been there.
    Expression(const std::vector<Token>& t, size_t& pos, Resolve resolve,
               std::function<void(const std::string&, const Token&)> fail)
        : t_(t), pos_(pos), resolve_(std::move(resolve)), fail_(std::move(fail)) {}

    // Reading stops, without an error, at the first token that cannot continue the expression, and
    // callers check what comes next. A minPrec of 0 reads everything including "?:"; 4 leaves "|"
    // and "||" to the caller.
    long long parse(int minPrec = 0) { return binary(minPrec, 0); }
    // One operand with its unary operators, without binary ones (a style term).
    long long unaryOnly() { return unary(0); }

private:
    const Token* peek() const { return pos_ < t_.size() ? &t_[pos_] : nullptr; }
    bool isPunct(const char* p) const {
        const Token* t = peek();
        return t && t->kind == Kind::Punct && t->text == p;
    }
    void error(const std::string& why) {
        const Token& at = pos_ < t_.size() ? t_[pos_] : (t_.empty() ? Token{} : t_.back());
        fail_(why, at);
    }
    // Higher numbers bind tighter, in C's order. The -1 for anything else is what ends an
    // expression at a comma or a closing parenthesis.
    static int precedence(const std::string& op) {
        if (op == "||")
            return 1;
        if (op == "&&")
            return 2;
        if (op == "|")
            return 3;
        if (op == "^")
            return 4;
        if (op == "&")
            return 5;
        if (op == "==" || op == "!=")
            return 6;
        if (op == "<" || op == ">" || op == "<=" || op == ">=")
            return 7;
        if (op == "<<" || op == ">>")
            return 8;
        if (op == "+" || op == "-")
            return 9;
        if (op == "*" || op == "/" || op == "%")
            return 10;
        return -1;
    }
    // Precedence climbing: read an operand, then take operators as long as they bind at least as
    // tightly as minPrec. In 1 + 2 * 3 the right side of "+" is read with minPrec 10, so it takes
    // 2 * 3 whole and the result is 7.
    long long binary(int minPrec, int depth) {
        if (depth > kMaxExpressionDepth)
            error("expression too deep");
        long long lhs = unary(depth + 1);
        while (true) {
            const Token* t = peek();
            if (!t || t->kind != Kind::Punct)
                break;
            // Tried at the lowest level only, so in a || b ? c : d the condition is all of a || b.
            // Both arms are read to get past their tokens, and the third operand takes any further
            // "?:" with it.
            if (t->text == "?" && minPrec <= 0) {
                ++pos_;
                const long long a = binary(0, depth + 1);
                if (!isPunct(":"))
                    error("':' expected");
                ++pos_;
                const long long b = binary(0, depth + 1);
                lhs = lhs ? a : b;
                continue;
            }
            const int p = precedence(t->text);
            if (p < 0 || p < minPrec)
                break;
            const std::string op = t->text;
            const size_t opAt = pos_++;
            // Asking for p + 1 groups equal operators from the left: in 10 - 4 - 3 the right side
            // stops after 4, and the loop then computes 6 - 3.
            const long long rhs = binary(p + 1, depth + 1);
            lhs = apply(op, lhs, rhs, opAt);
        }
        return lhs;
    }
    long long apply(const std::string& op, long long a, long long b, size_t opAt) {
        if (op == "||")
            return a || b;
        if (op == "&&")
            return a && b;
        if (op == "|")
            return a | b;
        if (op == "^")
            return a ^ b;
        if (op == "&")
            return a & b;
        if (op == "==")
            return a == b;
        if (op == "!=")
            return a != b;
        if (op == "<")
            return a < b;
        if (op == ">")
            return a > b;
        if (op == "<=")
            return a <= b;
        if (op == ">=")
            return a >= b;
        // The shift is done unsigned and the count is limited to 0 to 62, since shifting by the
        // type's width or more is undefined; counts outside that range give 0.
        if (op == "<<")
            return (b < 0 || b > 62) ? 0 : (long long)((unsigned long long)a << b);
        if (op == ">>")
            return (b < 0 || b > 62) ? 0 : a >> b;
        // Sums, differences and products go through unsigned arithmetic, where wrapping around is
        // defined.
        if (op == "+")
            return (long long)((unsigned long long)a + (unsigned long long)b);
        if (op == "-")
            return (long long)((unsigned long long)a - (unsigned long long)b);
        if (op == "*")
            return (long long)((unsigned long long)a * (unsigned long long)b);
        // Only "/" and "%" get this far, so one test covers both; opAt puts the message at the
        // operator and not at the operand behind it.
        if (b == 0)
            fail_("division by zero", t_[opAt]);
        // The single quotient that does not fit into a long long; dividing here would be undefined
        // and traps on common processors.
        if (a == std::numeric_limits<long long>::min() && b == -1)
            return a;
        return op == "/" ? a / b : a % b;
    }
    long long unary(int depth) {
        if (depth > kMaxExpressionDepth)
            error("expression too deep");
        const Token* t = peek();
        if (!t) {
            error("value expected");
            return 0;
        }
        if (t->kind == Kind::Punct) {
            const std::string op = t->text;
            if (op == "-" || op == "+" || op == "~" || op == "!") {
                ++pos_;
                // The operand is again a unary, so signs can be stacked, as in - -5 or !~0, and
                // they bind before any binary operator.
                const long long v = unary(depth + 1);
                return op == "-"   ? (long long)(0 - (unsigned long long)v)
                       : op == "+" ? v
                       : op == "~" ? ~v
                                   : !v;
            }
            if (op == "(") {
                ++pos_;
                const long long v = binary(0, depth + 1);
                if (!isPunct(")"))
                    error("')' expected");
                ++pos_;
                return v;
            }
        }
        // Must come before names are resolved, or NOT would be reported as an undefined symbol.
        // The NOT at the front of a style term is taken by Parser::style already; this one is met
        // deeper, for example inside parentheses.
        if (t->kind == Kind::Ident && iequals(t->text, "NOT")) {
            ++pos_;
            return ~unary(depth + 1);
        }
        if (t->kind == Kind::Number) {
            ++pos_;
            return t->value;
        }
        if (t->kind == Kind::Ident) {
            ++pos_;
            return resolve_(*t);
        }
        error("value expected, found '" + t->text + "'");
        return 0;
    }

    const std::vector<Token>& t_;
    size_t& pos_;
    Resolve resolve_;
    std::function<void(const std::string&, const Token&)> fail_;
};

// Headers of the platform that scripts include and we do not have: their constants are built
// in, the rest of them does not matter to dialogs and strings.
bool systemHeader(const std::string& name, bool angle) {
    if (angle)
        return true;
    // Compares the last part of the name in lower case, so "res/AfxRes.h" matches. The caller has
    // already turned backslashes into slashes.
    std::string base = name;
    const size_t slash = base.find_last_of('/');
    if (slash != std::string::npos)
        base = base.substr(slash + 1);
    for (char& c : base)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    static const std::set<std::string> known = {
        "windows.h", "winres.h",     "winresrc.h", "winuser.h",   "winnt.h",     "winver.h",
        "verrsrc.h", "commctrl.h",   "richedit.h", "dlgs.h",      "prsht.h",     "ntverp.h",
        "atlres.h",  "afxres.h",     "afxres.rc",  "afxprint.rc", "afxolecl.rc", "afxolesv.rc",
        "afxdb.rc",  "afxribbon.rc", "afxctl.rc",  "afxisapi.rc"};
    return known.count(base) || base.rfind("afx", 0) == 0;
}

class Preprocessor {
public:
    // Files are only added here, so the index kept in a token stays right. Entry 0 is the script
    // itself, beside which includes are also looked for; a file included twice has two entries.
    std::vector<std::string> files;
    // Shared by the script and its includes. What is left at the end of the run is what
    // collectSymbols turns into the script's symbols.
    std::map<std::string, Macro> macros;
    std::vector<Token> out;

    Preprocessor() {
        // Headers use RC_INVOKED to hide from the resource compiler what is meant for the C
        // compiler, so it has to be defined before the first line is read.
        define("RC_INVOKED", 1);
        define("_WIN32", 1);
        define("WIN32", 1);
    }

    void define(const std::string& name, long long v) {
        Macro m;
        Token t;
        t.kind = Kind::Number;
        t.value = v;
        t.text = std::to_string(v);
        m.body.push_back(t);
        macros[name] = m;
    }

    void runFile(const std::string& given) {
        const std::string path = mapPath(given);
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw ScriptError(path + ": cannot open the file");
        std::string bytes;
        in.seekg(0, std::ios::end);
        const auto size = in.tellg();
        // tellg gives -1 when it fails, and the test comes before the buffer is sized, so a huge
        // file costs no memory.
        if (size < 0 || size_t(size) > kMaxFileBytes)
            throw ScriptError(path + ": file too large");
        bytes.resize(size_t(size));
        in.seekg(0);
        in.read(bytes.data(), size);
        if (!in)
            throw ScriptError(path + ": cannot read the file");
        // headerOnly is false whatever the script's extension: the statements of the file asked
        // for are always read, while included headers may be cut down to their directives.
        runText(decodeFile(std::move(bytes)), path, 0, false);
    }

    // Runs one file and calls itself through include for nested ones. The condition stack is
    // local, so an #if has to be closed in the file that opened it.
    void runText(const std::string& text, const std::string& name, int depth, bool headerOnly) {
        const int file = int(files.size());
        files.push_back(name);
        const std::vector<Line> lines = logicalLines(text, name);
        struct Cond {
            // taken stays true once a branch has been chosen, so later #elif and #else branches
            // stay off. parentActive keeps branches off when the whole group lies in skipped text.
            bool parentActive, active, taken, sawElse;
            int line;
        };
        std::vector<Cond> conds;
        auto active = [&] { return conds.empty() || conds.back().active; };
        for (const Line& l : lines) {
            size_t p = 0;
            while (p < l.text.size() && std::isspace(static_cast<unsigned char>(l.text[p])))
                ++p;
            if (p < l.text.size() && l.text[p] == '#') {
                ++p;
                while (p < l.text.size() && std::isspace(static_cast<unsigned char>(l.text[p])))
                    ++p;
                size_t q = p;
                while (q < l.text.size() && identChar(l.text[q]))
                    ++q;
                const std::string directive = l.text.substr(p, q - p);
                const std::string rest = l.text.substr(q);
                auto fail = [&](const std::string& why) {
                    throw ScriptError(name + ":" + std::to_string(l.number) + ": " + why);
                };
                if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
                    const bool parent = active();
                    bool v = false;
                    // Inside skipped text the condition is not looked at, so nonsense there does
                    // no harm; the entry is still pushed, because its #endif has to find a
                    // partner.
                    if (parent) {
                        if (directive == "if")
                            v = evaluate(rest, file, l.number, name) != 0;
                        else {
                            const auto toks = tokenize(rest, file, l.number, name);
                            if (toks.empty() || toks[0].kind != Kind::Ident)
                                fail("#" + directive + " needs a name");
                            v = macros.count(toks[0].text) != 0;
                            if (directive == "ifndef")
                                v = !v;
                        }
                    }
                    conds.push_back({parent, parent && v, parent && v, false, l.number});
                } else if (directive == "elif") {
                    if (conds.empty() || conds.back().sawElse)
                        fail("#elif without #if");
                    Cond& c = conds.back();
                    // The condition is evaluated only if the group is live and no branch has been
                    // taken, so a faulty #elif behind a chosen branch is passed over.
                    const bool v =
                        c.parentActive && !c.taken && evaluate(rest, file, l.number, name) != 0;
                    c.active = v;
                    c.taken = c.taken || v;
                } else if (directive == "else") {
                    if (conds.empty() || conds.back().sawElse)
                        fail("#else without #if");
                    Cond& c = conds.back();
                    c.sawElse = true;
                    c.active = c.parentActive && !c.taken;
                    // Together with sawElse this closes the group: a second #else or a later #elif
                    // is an error.
                    c.taken = true;
                } else if (directive == "endif") {
                    if (conds.empty())
                        fail("#endif without #if");
                    conds.pop_back();
                } else if (!active()) {
                    // The conditional directives above are followed even in skipped text. The ones
                    // below, #error and unknown ones included, count only where the text is
                    // active.
                    continue;
                } else if (directive == "define") {
                    defineLine(rest, file, l.number, name);
                } else if (directive == "undef") {
                    const auto toks = tokenize(rest, file, l.number, name);
                    if (toks.empty() || toks[0].kind != Kind::Ident)
                        fail("#undef needs a name");
                    macros.erase(toks[0].text);
                } else if (directive == "include") {
                    include(rest, name, depth, l.number);
                } else if (directive == "error") {
                    fail("#error" + rest);
                } else if (directive == "pragma" || directive == "line" || directive.empty()) {
                    // code pages and line markers change nothing we keep
                } else {
                    fail("unknown directive #" + directive);
                }
                continue;
            }
            // Text of a C header is dropped before it is tokenized, so declarations that are no
            // resource statements cannot cause errors. Its directives were handled above.
            if (!active() || headerOnly)
                continue;
            std::vector<Token> toks = tokenize(l.text, file, l.number, name);
            std::set<std::string> hidden;
            // Each logical line is expanded by itself, so the arguments of a macro call must end
            // on the line where the call starts, continuation lines included.
            expandInto(toks, hidden, 0, out);
            if (out.size() > kMaxTokens)
                throw ScriptError(name + ": script too large");
        }
        if (!conds.empty())
            throw ScriptError(name + ":" + std::to_string(conds.back().line) +
                              ": #if without #endif");
    }

private:
    void defineLine(const std::string& rest, int file, int line, const std::string& where) {
        size_t p = 0;
        while (p < rest.size() && std::isspace(static_cast<unsigned char>(rest[p])))
            ++p;
        size_t q = p;
        while (q < rest.size() && identChar(rest[q]))
            ++q;
        if (q == p || !identStart(rest[p]))
            throw ScriptError(where + ":" + std::to_string(line) + ": #define needs a name");
        const std::string macroName = rest.substr(p, q - p);
        Macro m;
        std::string body = rest.substr(q);
        // The parenthesis has to touch the name: F(x) takes an argument, while in "X (A + 1)" it
        // belongs to the body.
        if (q < rest.size() && rest[q] == '(') {
            const size_t close = rest.find(')', q);
            if (close == std::string::npos)
                throw ScriptError(where + ":" + std::to_string(line) + ": ')' expected in #define");
            m.function = true;
            // Only the identifiers are kept, in order; the commas between them fall away.
            for (const Token& t : tokenize(rest.substr(q + 1, close - q - 1), file, line, where))
                if (t.kind == Kind::Ident)
                    m.params.push_back(t.text);
            body = rest.substr(close + 1);
        }
        // The body is stored unexpanded. Names in it are looked up when the macro is used, so a
        // macro may refer to one that is defined later.
        m.body = tokenize(body, file, line, where);
        macros[macroName] = std::move(m);
    }

    void include(const std::string& rest, const std::string& from, int depth, int line) {
        auto fail = [&](const std::string& why) {
            throw ScriptError(from + ":" + std::to_string(line) + ": " + why);
        };
        size_t p = rest.find_first_not_of(" \t");
        if (p == std::string::npos)
            fail("#include needs a file");
        const char open = rest[p];
        const char close = open == '<' ? '>' : open == '"' ? '"' : 0;
        // The name must be written out: a macro in place of the quoted or bracketed name is
        // refused.
        if (!close)
            fail("#include needs \"file\" or <file>");
        const size_t end = rest.find(close, p + 1);
        if (end == std::string::npos)
            fail("unterminated #include name");
        std::string file = rest.substr(p + 1, end - p - 1);
        std::replace(file.begin(), file.end(), '\\', '/');
        if (depth >= kMaxIncludeDepth)
            fail("#include nested too deeply");
        // Beside the including file, then beside the script; names are found in any case, as
        // on Windows, and a drive letter maps as every path of the library does.
        std::vector<fs::path> candidates;
        const bool drive =
            file.size() >= 2 && std::isalpha(static_cast<unsigned char>(file[0])) && file[1] == ':';
        if (drive || (!file.empty() && file[0] == '/')) {
            candidates.push_back(mapPath(file));
        } else {
            auto beside = [&](const std::string& of) {
                const std::string dir = fs::path(of).parent_path().string();
                // A script given as text may have a name without a directory; the file name is
                // then used alone, relative to the working directory.
                candidates.push_back(mapPath(dir.empty() ? file : dir + "/" + file));
            };
            beside(from);
            if (!files.empty())
                beside(files[0]);
        }
        for (const fs::path& c : candidates) {
            std::error_code ec;
            // The first candidate that is a regular file wins; directories and failed checks count
            // as not found.
            if (!fs::is_regular_file(c, ec))
                continue;
            std::ifstream in(c, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            std::string bytes = ss.str();
            if (bytes.size() > kMaxFileBytes)
                fail(c.string() + ": file too large");
            // As the resource compiler does, C headers give only their directives.
            std::string ext = c.extension().string();
            for (char& ch : ext)
                ch = char(std::tolower(static_cast<unsigned char>(ch)));
            // Other extensions, such as .rc2 or .dlg, hold resource statements and are read in
            // full.
            const bool header = ext == ".h" || ext == ".c" || ext == ".hpp" || ext == ".hh";
            runText(decodeFile(std::move(bytes)), c.string(), depth + 1, header);
            return;
        }
        // Asked only after the search on disk, so a project's own copy of a platform header is
        // read in preference to being passed over.
        if (systemHeader(file, open == '<'))
            return;
        fail("cannot open include file '" + file + "'");
    }

    long long evaluate(const std::string& text, int file, int line, const std::string& where) {
        std::vector<Token> toks = tokenize(text, file, line, where);
        // defined NAME and defined(NAME) first, before the names are expanded.
        std::vector<Token> resolved;
        for (size_t i = 0; i < toks.size(); ++i) {
            // With X defined as 3, "defined(X) && X > 2" first becomes 1 && X > 2 and then 1 && 3
            // > 2. Expanded first, the test would read defined(3) and fail.
            if (toks[i].kind == Kind::Ident && toks[i].text == "defined") {
                size_t j = i + 1;
                const bool paren = j < toks.size() && toks[j].text == "(";
                if (paren)
                    ++j;
                if (j >= toks.size() || toks[j].kind != Kind::Ident)
                    throw ScriptError(where + ":" + std::to_string(line) +
                                      ": defined needs a name");
                Token n = toks[j];
                n.kind = Kind::Number;
                n.value = macros.count(toks[j].text) ? 1 : 0;
                resolved.push_back(n);
                i = j;
                if (paren) {
                    if (i + 1 >= toks.size() || toks[i + 1].text != ")")
                        throw ScriptError(where + ":" + std::to_string(line) + ": ')' expected");
                    ++i;
                }
                continue;
            }
            resolved.push_back(toks[i]);
        }
        std::vector<Token> expanded;
        std::set<std::string> hidden;
        expandInto(resolved, hidden, 0, expanded);
        // Catches a bare #if as well as one whose macro is defined as nothing.
        if (expanded.empty())
            throw ScriptError(where + ":" + std::to_string(line) + ": #if needs a condition");
        size_t pos = 0;
        Expression e(
            expanded, pos, [](const Token&) { return 0LL; },
            [&](const std::string& why, const Token&) {
                throw ScriptError(where + ":" + std::to_string(line) + ": " + why);
            });
        const long long v = e.parse();
        // The expression reader stops quietly at a token it cannot use, so leftovers as in "#if 1
        // 2" have to be caught here.
        if (pos != expanded.size())
            throw ScriptError(where + ":" + std::to_string(line) + ": unexpected '" +
                              expanded[pos].text + "' in #if");
        return v;
    }

    // Appends in to out with its macros replaced. hidden holds the names now being expanded and
    // these are copied as they stand: with A defined as B and B as A, the name A goes to B, then
    // to A, and stops there.
    void expandInto(const std::vector<Token>& in, std::set<std::string>& hidden, int depth,
                    std::vector<Token>& out) {
        if (depth > kMaxExpansionDepth)
            throw ScriptError(files.back() + ":" + std::to_string(in.empty() ? 0 : in[0].line) +
                              ": macro expansion too deep");
        for (size_t i = 0; i < in.size(); ++i) {
            const Token& t = in[i];
            auto it = t.kind == Kind::Ident ? macros.find(t.text) : macros.end();
            if (it == macros.end() || hidden.count(t.text)) {
                out.push_back(t);
                continue;
            }
            const Macro& m = it->second;
            std::vector<Token> body;
            if (!m.function) {
                body = m.body;
            } else {
                // A function-like name without "(" is an ordinary identifier and is passed
                // through.
                if (i + 1 >= in.size() || in[i + 1].text != "(") {
                    out.push_back(t);
                    continue;
                }
                // Starts with one empty argument, so a call with nothing between its parentheses
                // still has one.
                std::vector<std::vector<Token>> args(1);
                size_t j = i + 2;
                int nest = 0;
                for (; j < in.size(); ++j) {
                    const std::string& x = in[j].text;
                    if (in[j].kind == Kind::Punct && x == "(")
                        ++nest;
                    if (in[j].kind == Kind::Punct && x == ")") {
                        if (nest == 0)
                            break;
                        --nest;
                    }
                    // Only commas outside inner parentheses separate arguments: F((1, 2), 3) has
                    // two.
                    if (in[j].kind == Kind::Punct && x == "," && nest == 0) {
                        args.emplace_back();
                        continue;
                    }
                    args.back().push_back(in[j]);
                }
                if (j >= in.size())
                    throw ScriptError(files.back() + ":" + std::to_string(t.line) +
                                      ": ')' expected after the arguments of " + t.text);
                for (const Token& b : m.body) {
                    auto p = std::find(m.params.begin(), m.params.end(), b.text);
                    if (b.kind == Kind::Ident && p != m.params.end()) {
                        const size_t k = size_t(p - m.params.begin());
                        // A parameter without an argument is replaced by nothing, and surplus
                        // arguments are dropped.
                        if (k < args.size()) {
                            // Arguments are expanded before they go into the body, with a copy of
                            // the hidden names. The macro's own name is not in it yet, so F(F(1))
                            // expands the inner call too.
                            std::set<std::string> h = hidden;
                            expandInto(args[k], h, depth + 1, body);
                        }
                    } else {
                        body.push_back(b);
                    }
                }
                // Moves to the closing parenthesis; the loop's own step then goes past it.
                i = j;
            }
            for (Token& b : body) {
                // Tokens take the place where the macro is used, not where it was defined.
                // Messages then point into the statement, and skipLine, which compares file and
                // line, sees an expanded line as one.
                b.file = t.file;
                b.line = t.line;
            }
            hidden.insert(t.text);
            const size_t before = out.size();
            // The result is scanned again for further macros. Erasing the name afterwards cannot
            // uncover an outer use, because a name already hidden does not get this far.
            expandInto(body, hidden, depth + 1, out);
            hidden.erase(t.text);
            // The name closest to the value is kept: with IDD_A defined as IDD_B and IDD_B as 100,
            // the inner expansion marks the token IDD_B and the outer one leaves it alone.
            if (!m.function && out.size() == before + 1 && out.back().macro.empty())
                out.back().macro = t.text;
        }
    }
};

struct Builtin {
    const char* name;
    // Wide enough to hold WS_POPUP as a positive number and IDC_STATIC as -1.
    long long value;
};

// The constants of the platform headers a script relies on.
const Builtin kBuiltins[] = {
    {"WS_OVERLAPPED", 0x00000000},
    {"WS_POPUP", 0x80000000},
    {"WS_CHILD", 0x40000000},
    {"WS_MINIMIZE", 0x20000000},
    {"WS_VISIBLE", 0x10000000},
    {"WS_DISABLED", 0x08000000},
    {"WS_CLIPSIBLINGS", 0x04000000},
    {"WS_CLIPCHILDREN", 0x02000000},
    {"WS_MAXIMIZE", 0x01000000},
    {"WS_CAPTION", 0x00C00000},
    {"WS_BORDER", 0x00800000},
    {"WS_DLGFRAME", 0x00400000},
    {"WS_VSCROLL", 0x00200000},
    {"WS_HSCROLL", 0x00100000},
    {"WS_SYSMENU", 0x00080000},
    {"WS_THICKFRAME", 0x00040000},
    {"WS_GROUP", 0x00020000},
    {"WS_TABSTOP", 0x00010000},
    {"WS_MINIMIZEBOX", 0x00020000},
    {"WS_MAXIMIZEBOX", 0x00010000},
    {"WS_TILED", 0},
    {"WS_ICONIC", 0x20000000},
    {"WS_SIZEBOX", 0x00040000},
    {"WS_OVERLAPPEDWINDOW", 0x00CF0000},
    {"WS_TILEDWINDOW", 0x00CF0000},
    {"WS_POPUPWINDOW", 0x80880000},
    {"WS_CHILDWINDOW", 0x40000000},
    {"WS_EX_DLGMODALFRAME", 0x1},
    {"WS_EX_NOPARENTNOTIFY", 0x4},
    {"WS_EX_TOPMOST", 0x8},
    {"WS_EX_ACCEPTFILES", 0x10},
    {"WS_EX_TRANSPARENT", 0x20},
    {"WS_EX_MDICHILD", 0x40},
    {"WS_EX_TOOLWINDOW", 0x80},
    {"WS_EX_WINDOWEDGE", 0x100},
    {"WS_EX_CLIENTEDGE", 0x200},
    {"WS_EX_CONTEXTHELP", 0x400},
    {"WS_EX_RIGHT", 0x1000},
    {"WS_EX_LEFT", 0},
    {"WS_EX_RTLREADING", 0x2000},
    {"WS_EX_LTRREADING", 0},
    {"WS_EX_LEFTSCROLLBAR", 0x4000},
    {"WS_EX_RIGHTSCROLLBAR", 0},
    {"WS_EX_CONTROLPARENT", 0x10000},
    {"WS_EX_STATICEDGE", 0x20000},
    {"WS_EX_APPWINDOW", 0x40000},
    {"WS_EX_OVERLAPPEDWINDOW", 0x300},
    {"WS_EX_PALETTEWINDOW", 0x188},
    {"WS_EX_LAYERED", 0x80000},
    {"WS_EX_NOINHERITLAYOUT", 0x100000},
    {"WS_EX_LAYOUTRTL", 0x400000},
    {"WS_EX_COMPOSITED", 0x2000000},
    {"WS_EX_NOACTIVATE", 0x8000000},
    {"DS_ABSALIGN", 0x01},
    {"DS_SYSMODAL", 0x02},
    {"DS_3DLOOK", 0x04},
    {"DS_FIXEDSYS", 0x08},
    {"DS_NOFAILCREATE", 0x10},
    {"DS_LOCALEDIT", 0x20},
    {"DS_SETFONT", 0x40},
    {"DS_MODALFRAME", 0x80},
    {"DS_NOIDLEMSG", 0x100},
    {"DS_SETFOREGROUND", 0x200},
    {"DS_CONTROL", 0x400},
    {"DS_CENTER", 0x800},
    {"DS_CENTERMOUSE", 0x1000},
    {"DS_CONTEXTHELP", 0x2000},
    {"DS_SHELLFONT", 0x48},
    {"ES_LEFT", 0x0},
    {"ES_CENTER", 0x1},
    {"ES_RIGHT", 0x2},
    {"ES_MULTILINE", 0x4},
    {"ES_UPPERCASE", 0x8},
    {"ES_LOWERCASE", 0x10},
    {"ES_PASSWORD", 0x20},
    {"ES_AUTOVSCROLL", 0x40},
    {"ES_AUTOHSCROLL", 0x80},
    {"ES_NOHIDESEL", 0x100},
    {"ES_OEMCONVERT", 0x400},
    {"ES_READONLY", 0x800},
    {"ES_WANTRETURN", 0x1000},
    {"ES_NUMBER", 0x2000},
    {"BS_PUSHBUTTON", 0x0},
    {"BS_DEFPUSHBUTTON", 0x1},
    {"BS_CHECKBOX", 0x2},
    {"BS_AUTOCHECKBOX", 0x3},
    {"BS_RADIOBUTTON", 0x4},
    {"BS_3STATE", 0x5},
    {"BS_AUTO3STATE", 0x6},
    {"BS_GROUPBOX", 0x7},
    {"BS_USERBUTTON", 0x8},
    {"BS_AUTORADIOBUTTON", 0x9},
    {"BS_PUSHBOX", 0xA},
    {"BS_OWNERDRAW", 0xB},
    {"BS_TYPEMASK", 0xF},
    {"BS_LEFTTEXT", 0x20},
    {"BS_RIGHTBUTTON", 0x20},
    {"BS_TEXT", 0x0},
    {"BS_ICON", 0x40},
    {"BS_BITMAP", 0x80},
    {"BS_LEFT", 0x100},
    {"BS_RIGHT", 0x200},
    {"BS_CENTER", 0x300},
    {"BS_TOP", 0x400},
    {"BS_BOTTOM", 0x800},
    {"BS_VCENTER", 0xC00},
    {"BS_PUSHLIKE", 0x1000},
    {"BS_MULTILINE", 0x2000},
    {"BS_NOTIFY", 0x4000},
    {"BS_FLAT", 0x8000},
    {"SS_LEFT", 0x0},
    {"SS_CENTER", 0x1},
    {"SS_RIGHT", 0x2},
    {"SS_ICON", 0x3},
    {"SS_BLACKRECT", 0x4},
    {"SS_GRAYRECT", 0x5},
    {"SS_WHITERECT", 0x6},
    {"SS_BLACKFRAME", 0x7},
    {"SS_GRAYFRAME", 0x8},
    {"SS_WHITEFRAME", 0x9},
    {"SS_USERITEM", 0xA},
    {"SS_SIMPLE", 0xB},
    {"SS_LEFTNOWORDWRAP", 0xC},
    {"SS_OWNERDRAW", 0xD},
    {"SS_BITMAP", 0xE},
    {"SS_ENHMETAFILE", 0xF},
    {"SS_ETCHEDHORZ", 0x10},
    {"SS_ETCHEDVERT", 0x11},
    {"SS_ETCHEDFRAME", 0x12},
    {"SS_TYPEMASK", 0x1F},
    {"SS_REALSIZECONTROL", 0x40},
    {"SS_NOPREFIX", 0x80},
    {"SS_NOTIFY", 0x100},
    {"SS_CENTERIMAGE", 0x200},
    {"SS_RIGHTJUST", 0x400},
    {"SS_REALSIZEIMAGE", 0x800},
    {"SS_SUNKEN", 0x1000},
    {"SS_EDITCONTROL", 0x2000},
    {"SS_ENDELLIPSIS", 0x4000},
    {"SS_PATHELLIPSIS", 0x8000},
    {"SS_WORDELLIPSIS", 0xC000},
    {"CBS_SIMPLE", 0x1},
    {"CBS_DROPDOWN", 0x2},
    {"CBS_DROPDOWNLIST", 0x3},
    {"CBS_OWNERDRAWFIXED", 0x10},
    {"CBS_OWNERDRAWVARIABLE", 0x20},
    {"CBS_AUTOHSCROLL", 0x40},
    {"CBS_OEMCONVERT", 0x80},
    {"CBS_SORT", 0x100},
    {"CBS_HASSTRINGS", 0x200},
    {"CBS_NOINTEGRALHEIGHT", 0x400},
    {"CBS_DISABLENOSCROLL", 0x800},
    {"CBS_UPPERCASE", 0x2000},
    {"CBS_LOWERCASE", 0x4000},
    {"LBS_NOTIFY", 0x1},
    {"LBS_SORT", 0x2},
    {"LBS_NOREDRAW", 0x4},
    {"LBS_MULTIPLESEL", 0x8},
    {"LBS_OWNERDRAWFIXED", 0x10},
    {"LBS_OWNERDRAWVARIABLE", 0x20},
    {"LBS_HASSTRINGS", 0x40},
    {"LBS_USETABSTOPS", 0x80},
    {"LBS_NOINTEGRALHEIGHT", 0x100},
    {"LBS_MULTICOLUMN", 0x200},
    {"LBS_WANTKEYBOARDINPUT", 0x400},
    {"LBS_EXTENDEDSEL", 0x800},
    {"LBS_DISABLENOSCROLL", 0x1000},
    {"LBS_NODATA", 0x2000},
    {"LBS_NOSEL", 0x4000},
    {"LBS_COMBOBOX", 0x8000},
    {"LBS_STANDARD", 0xA00003},
    {"SBS_HORZ", 0x0},
    {"SBS_VERT", 0x1},
    {"SBS_TOPALIGN", 0x2},
    {"SBS_LEFTALIGN", 0x2},
    {"SBS_BOTTOMALIGN", 0x4},
    {"SBS_RIGHTALIGN", 0x4},
    {"SBS_SIZEBOXTOPLEFTALIGN", 0x2},
    {"SBS_SIZEBOXBOTTOMRIGHTALIGN", 0x4},
    {"SBS_SIZEBOX", 0x8},
    {"SBS_SIZEGRIP", 0x10},
    {"PBS_SMOOTH", 0x1},
    {"PBS_VERTICAL", 0x4},
    {"TCS_TABS", 0x0},
    {"TCS_BUTTONS", 0x100},
    {"TCS_MULTILINE", 0x200},
    {"TCS_FIXEDWIDTH", 0x400},
    {"TCS_TOOLTIPS", 0x4000},
    {"TCS_FOCUSNEVER", 0x8000},
    {"TBS_AUTOTICKS", 0x1},
    {"TBS_VERT", 0x2},
    {"TBS_HORZ", 0x0},
    {"TBS_TOP", 0x4},
    {"TBS_BOTTOM", 0x0},
    {"TBS_LEFT", 0x4},
    {"TBS_RIGHT", 0x0},
    {"TBS_BOTH", 0x8},
    {"TBS_NOTICKS", 0x10},
    {"UDS_WRAP", 0x1},
    {"UDS_SETBUDDYINT", 0x2},
    {"UDS_ALIGNRIGHT", 0x4},
    {"UDS_ALIGNLEFT", 0x8},
    {"UDS_AUTOBUDDY", 0x10},
    {"UDS_ARROWKEYS", 0x20},
    {"UDS_HORZ", 0x40},
    {"UDS_NOTHOUSANDS", 0x80},
    {"IDOK", 1},
    {"IDCANCEL", 2},
    {"IDABORT", 3},
    {"IDRETRY", 4},
    {"IDIGNORE", 5},
    {"IDYES", 6},
    {"IDNO", 7},
    {"IDCLOSE", 8},
    {"IDHELP", 9},
    {"IDC_STATIC", -1},
    {"VS_VERSION_INFO", 1},
};

// Consulted for names that are still identifiers after preprocessing, so a script's own #define of
// the same name comes first.
const std::map<std::string, long long>& builtins() {
    static const std::map<std::string, long long> m = [] {
        std::map<std::string, long long> r;
        for (const Builtin& b : kBuiltins)
            r[b.name] = b.value;
        return r;
    }();
    return m;
}

// The spelling stored in a template: a class written "Button" is changed to "BUTTON", so later
// code can compare without regard to the script's way of writing it.
const char* const kControlClasses[] = {"BUTTON",  "EDIT",      "STATIC",
                                       "LISTBOX", "SCROLLBAR", "COMBOBOX"};

constexpr DWORD WS_CHILD_ = 0x40000000, WS_VISIBLE_ = 0x10000000, WS_TABSTOP_ = 0x00010000,
                WS_GROUP_ = 0x00020000, WS_BORDER_ = 0x00800000, WS_POPUP_ = 0x80000000,
                WS_SYSMENU_ = 0x00080000, WS_CAPTION_ = 0x00C00000, DS_SETFONT_ = 0x40;

// The statements that make a control, their class, default style and the shape of their
// arguments (text first or not).
struct ControlKind {
    // Upper case, because control compares it with the statement's word in upper case.
    const char* keyword;
    const char* className;
    // What the statement adds to WS_CHILD and WS_VISIBLE. A plain LTEXT ends up as 0x40000000 |
    // 0x10000000 | 0x00020000 = 0x50020000.
    DWORD style;
    bool hasText;
};
const ControlKind kControls[] = {
    {"LTEXT", "STATIC", 0x0 /*SS_LEFT*/ | WS_GROUP_, true},
    {"RTEXT", "STATIC", 0x2 /*SS_RIGHT*/ | WS_GROUP_, true},
    {"CTEXT", "STATIC", 0x1 /*SS_CENTER*/ | WS_GROUP_, true},
    {"PUSHBUTTON", "BUTTON", 0x0 | WS_TABSTOP_, true},
    {"DEFPUSHBUTTON", "BUTTON", 0x1 | WS_TABSTOP_, true},
    {"PUSHBOX", "BUTTON", 0xA | WS_TABSTOP_, true},
    {"CHECKBOX", "BUTTON", 0x2 | WS_TABSTOP_, true},
    {"AUTOCHECKBOX", "BUTTON", 0x3 | WS_TABSTOP_, true},
    {"STATE3", "BUTTON", 0x5 | WS_TABSTOP_, true},
    {"AUTO3STATE", "BUTTON", 0x6 | WS_TABSTOP_, true},
    {"RADIOBUTTON", "BUTTON", 0x4 | WS_TABSTOP_, true},
    {"AUTORADIOBUTTON", "BUTTON", 0x9 | WS_TABSTOP_, true},
    {"GROUPBOX", "BUTTON", 0x7, true},
    {"EDITTEXT", "EDIT", 0x0 /*ES_LEFT*/ | WS_BORDER_ | WS_TABSTOP_, false},
    {"COMBOBOX", "COMBOBOX", 0x1 /*CBS_SIMPLE*/ | WS_TABSTOP_, false},
    {"LISTBOX", "LISTBOX", 0x1 /*LBS_NOTIFY*/ | WS_BORDER_, false},
    {"SCROLLBAR", "SCROLLBAR", 0x0 /*SBS_HORZ*/, false},
    {"ICON", "STATIC", 0x3 /*SS_ICON*/, true},
};

// Old memory options that may stand behind a resource type; they are accepted and have no effect.
const std::set<std::string> kLoadOptions = {"PRELOAD",  "LOADONCALL",  "FIXED",
                                            "MOVEABLE", "DISCARDABLE", "PURE",
                                            "IMPURE",   "SHARED",      "NONSHARED"};
// Types that bring a BEGIN block and are passed over as a whole. A type missing here is skipped as
// inline data or as one line.
const std::set<std::string> kBlockTypes = {
    "MENU",    "MENUEX",  "ACCELERATORS", "VERSIONINFO",       "TEXTINCLUDE",  "DESIGNINFO",
    "TOOLBAR", "DLGINIT", "RCDATA",       "AFX_DIALOG_LAYOUT", "MESSAGETABLE", "DLGINCLUDE"};

// Reads the statements by recursive descent over the finished tokens. Line ends are gone by now;
// only skipLine still looks at line numbers. pos_ moves forward, except where position steps back
// over one comma, and a fault leaves by exception, so no method has to undo its work.
class Parser {
public:
    Parser(const std::vector<Token>& t, const std::vector<std::string>& files, ResourceScript& out)
        : t_(t), files_(files), out_(out) {}

    // Each statement takes at least one token through next, so the loop comes to an end.
    void run() {
        while (pos_ < t_.size())
            statement();
    }

private:
    [[noreturn]] void fail(const std::string& why, const Token& at) const {
        throw ScriptError(files_[size_t(at.file)] + ":" + std::to_string(at.line) + ": " + why);
    }
    [[noreturn]] void failHere(const std::string& why) const {
        if (pos_ < t_.size())
            fail(why, t_[pos_]);
        // A script without tokens has no place to point at, so the name of the script alone is
        // given; at the end of a longer one the last token's line is used.
        if (t_.empty())
            throw ScriptError(files_[0] + ": " + why);
        fail(why + " at the end of the file", t_.back());
    }
    const Token* peek(size_t ahead = 0) const {
        return pos_ + ahead < t_.size() ? &t_[pos_ + ahead] : nullptr;
    }
    const Token& next() {
        if (pos_ >= t_.size())
            failHere("unexpected end of the script");
        return t_[pos_++];
    }
    // Accepts a null token, so callers can pass peek() at the end of the input. Keywords match in
    // any case, but a quoted "BEGIN" is a string and does not.
    bool isWord(const Token* t, const char* w) const {
        return t && t->kind == Kind::Ident && iequals(t->text, w);
    }
    bool isPunct(const Token* t, const char* p) const {
        return t && t->kind == Kind::Punct && t->text == p;
    }
    bool atBegin() const { return isWord(peek(), "BEGIN") || isPunct(peek(), "{"); }
    bool atEnd() const { return isWord(peek(), "END") || isPunct(peek(), "}"); }
    void comma(const char* what) {
        if (!isPunct(peek(), ","))
            failHere(std::string("',' expected before ") + what);
        ++pos_;
    }
    bool optionalComma() {
        if (!isPunct(peek(), ","))
            return false;
        ++pos_;
        return true;
    }

    // Macros are expanded by now, so a name found here is a platform constant or unknown. The
    // match is exact in case, unlike that of keywords.
    long long resolve(const Token& t) const {
        auto b = builtins().find(t.text);
        if (b != builtins().end())
            return b->second;
        fail("undefined symbol '" + t.text + "'", t);
    }

    // Reads one number and leaves pos_ at the first token behind it, such as the comma or the
    // string of a string table entry.
    long long expr() {
        size_t p = pos_;
        Expression e(
            t_, p, [this](const Token& t) { return resolve(t); },
            [this](const std::string& why, const Token& at) { fail(why, at); });
        const long long v = e.parse();
        pos_ = p;
        return v;
    }

    // A style: terms joined by '|', each setting its bits or, after NOT, clearing them, on top
    // of the statement's default style.
    DWORD style(DWORD start) {
        DWORD v = start;
        while (true) {
            // Taken here and not by Expression, since NOT must clear bits already set. A
            // PUSHBUTTON starts with 0x50010000; "NOT WS_VISIBLE | WS_GROUP" makes it 0x40010000
            // and then 0x40030000.
            const bool clear = isWord(peek(), "NOT");
            if (clear)
                ++pos_;
            size_t p = pos_;
            Expression e(
                t_, p, [this](const Token& t) { return resolve(t); },
                [this](const std::string& why, const Token& at) { fail(why, at); });
            const long long term = e.parse(4); // binds tighter than '|'
            pos_ = p;
            if (clear)
                v &= ~DWORD(term);
            else
                v |= DWORD(term);
            if (!isPunct(peek(), "|"))
                break;
            ++pos_;
        }
        return v;
    }

    // Strings are joined until another kind of token appears. In a string table that is the next
    // entry's id, so the texts of two entries do not run together.
    std::string string(const char* what) {
        const Token* t = peek();
        if (!t || t->kind != Kind::String)
            failHere(std::string("string expected for ") + what);
        std::string s = t->text;
        ++pos_;
        // Adjacent strings are one.
        while (peek() && peek()->kind == Kind::String)
            s += t_[pos_++].text;
        return s;
    }

    void skipLoadOptions() {
        while (peek() && peek()->kind == Kind::Ident && kLoadOptions.count(upper(peek()->text)))
            ++pos_;
    }

    // Skips tokens on the line of `at` (a one-line resource naming a file).
    void skipLine(const Token& at) {
        // Lines joined by a backslash share the first one's number, so a continued statement is
        // skipped to its end.
        while (pos_ < t_.size() && t_[pos_].file == at.file && t_[pos_].line == at.line)
            ++pos_;
    }

    void skipBlock() {
        // Callers check atBegin first. Inner blocks, such as the pop-ups of a menu, raise depth,
        // so the loop ends at the END that matches this one.
        const Token& open = next(); // BEGIN or {
        int depth = 1;
        while (depth > 0) {
            if (pos_ >= t_.size())
                fail("END expected for the block begun here", open);
            if (atBegin())
                ++depth;
            else if (atEnd())
                --depth;
            ++pos_;
        }
    }

    void statement() {
        const Token& first = next();
        // STRINGTABLE, LANGUAGE and the like come without a resource name, so they are tested
        // before the first token is taken for one.
        if (isWord(&first, "STRINGTABLE")) {
            stringTable(first);
            return;
        }
        if (isWord(&first, "LANGUAGE") || isWord(&first, "VERSION") ||
            isWord(&first, "CHARACTERISTICS")) {
            skipLine(first);
            return;
        }
        if (first.kind != Kind::Ident && first.kind != Kind::Number && first.kind != Kind::String)
            fail("resource name expected, found '" + first.text + "'", first);
        const Token* typeTok = peek();
        if (!typeTok)
            fail("resource type expected after '" + first.text + "'", first);
        if (typeTok->kind != Kind::Ident && typeTok->kind != Kind::Number &&
            typeTok->kind != Kind::String)
            fail("resource type expected, found '" + typeTok->text + "'", *typeTok);
        const std::string type = upper(typeTok->text);
        ++pos_;
        // The type has to be a bare word; a quoted "DIALOG" names a custom type and is skipped
        // below.
        if (typeTok->kind == Kind::Ident && (type == "DIALOG" || type == "DIALOGEX")) {
            dialog(first, type == "DIALOGEX");
            return;
        }
        skipLoadOptions();
        if (typeTok->kind == Kind::Ident && kBlockTypes.count(type)) {
            // Their own statements come before the block.
            while (pos_ < t_.size() && !atBegin())
                ++pos_;
            if (pos_ >= t_.size())
                fail("BEGIN expected for " + type, *typeTok);
            skipBlock();
            return;
        }
        // Covers custom types, whose names are not in the list of block types.
        if (atBegin()) { // data given inline
            skipBlock();
            return;
        }
        if (!peek())
            fail("file name expected for " + type, *typeTok);
        // Skips by the line of the file name, not of the resource name, so a name put on the next
        // line is passed over as well.
        skipLine(*peek());
    }

    void stringTable(const Token& at) {
        skipLoadOptions();
        while (pos_ < t_.size() && !atBegin()) {
            const Token& opt = next();
            // These lines are allowed between the keyword and BEGIN; the language is not recorded.
            if (isWord(&opt, "LANGUAGE") || isWord(&opt, "VERSION") ||
                isWord(&opt, "CHARACTERISTICS"))
                skipLine(opt);
            else
                fail("BEGIN expected for STRINGTABLE, found '" + opt.text + "'", opt);
        }
        if (pos_ >= t_.size())
            fail("BEGIN expected for STRINGTABLE", at);
        const Token& open = next();
        while (true) {
            if (pos_ >= t_.size())
                fail("END expected for the STRINGTABLE begun here", open);
            if (atEnd()) {
                ++pos_;
                break;
            }
            // Kept from before the expression is read, so that an id out of range is reported at
            // its own place.
            const Token& idTok = *peek();
            const long long id = expr();
            if (id < 0 || id > 0xFFFF)
                fail("string id out of range", idTok);
            // Both forms are in use: IDS_A, "text" and IDS_A "text".
            optionalComma();
            const std::string text = string("the string table entry");
            // The first language given keeps an id; later copies are translations.
            out_.strings.emplace(UINT(id), text);
        }
    }

    void dialog(const Token& nameTok, bool ex) {
        DialogTemplate d;
        d.extended = ex;
        d.sourceFile = files_[size_t(nameTok.file)];
        d.sourceLine = nameTok.line;
        if (nameTok.kind == Kind::Number) {
            if (nameTok.value < 0 || nameTok.value > 0xFFFF)
                fail("dialog id out of range", nameTok);
            d.id = UINT(nameTok.value);
            // "IDD_ABOUT DIALOG" with 100 behind the name gives id 100 and name "IDD_ABOUT"; a
            // plain "100 DIALOG" leaves the name empty.
            d.name = nameTok.macro;
        } else {
            // The id stays 0, which means that the template can be found by name only.
            d.name = nameTok.text; // named by a string or an undefined symbol
        }
        skipLoadOptions();
        d.x = int(expr());
        comma("the dialog's y");
        d.y = int(expr());
        comma("the dialog's width");
        d.cx = int(expr());
        comma("the dialog's height");
        d.cy = int(expr());
        if (ex && optionalComma())
            d.helpId = DWORD(expr());
        bool styled = false, fontGiven = false;
        while (true) {
            if (pos_ >= t_.size())
                fail("BEGIN expected for the dialog", nameTok);
            if (atBegin())
                break;
            const Token& opt = next();
            // A token that is no identifier gives an empty word, which matches no statement and
            // ends in the error below.
            const std::string word = opt.kind == Kind::Ident ? upper(opt.text) : std::string();
            if (word == "STYLE") {
                // Starts from 0, so a STYLE statement replaces the default style, and a second one
                // replaces the first.
                d.style = style(0);
                styled = true;
            } else if (word == "EXSTYLE") {
                d.exStyle = style(0);
            } else if (word == "CAPTION") {
                d.caption = string("CAPTION");
            } else if (word == "FONT") {
                d.pointSize = int(expr());
                comma("the font's face");
                d.fontFace = string("FONT");
                // Weight, italic and character set may each be left out, but only from the end,
                // since each is read after the one before it.
                if (optionalComma()) {
                    d.fontWeight = int(expr());
                    if (optionalComma()) {
                        d.fontItalic = expr() != 0;
                        if (optionalComma())
                            d.fontCharset = int(expr());
                    }
                }
                fontGiven = true;
            } else if (word == "CLASS") {
                if (peek() && peek()->kind == Kind::String)
                    d.windowClass = string("CLASS");
                else
                    d.windowClass = std::to_string(expr());
            } else if (word == "MENU") {
                const Token& m = next();
                // Prefers the symbol's name: a menu given by a macro for 120 is kept under the
                // macro's name, not as "120".
                d.menu = m.macro.empty() ? m.text : m.macro;
            } else if (word == "LANGUAGE" || word == "CHARACTERISTICS" || word == "VERSION") {
                skipLine(opt);
            } else {
                fail("unexpected '" + opt.text + "' in the dialog's statements", opt);
            }
        }
        // The resource compiler's defaults: a bordered pop-up with a system menu, a caption
        // when CAPTION is given, DS_SETFONT when FONT is.
        if (!styled)
            d.style = WS_POPUP_ | WS_BORDER_ | WS_SYSMENU_;
        // Done after all statements are read, because CAPTION may stand before STYLE, and STYLE
        // assigns the whole value and would wipe out a bit set earlier.
        if (!d.caption.empty())
            d.style |= WS_CAPTION_;
        if (fontGiven)
            d.style |= DS_SETFONT_;
        const Token& open = next();
        while (true) {
            if (pos_ >= t_.size())
                fail("END expected for the dialog begun here", open);
            if (atEnd()) {
                ++pos_;
                break;
            }
            control(d);
        }
        // Added only when its END has been read, so the list holds no half-read dialog.
        out_.dialogs.push_back(std::move(d));
    }

    std::string controlText() {
        const Token* t = peek();
        if (t && t->kind == Kind::String)
            return string("the control's text");
        // An icon or bitmap named by ordinal or by name gives no text.
        if (t && t->kind == Kind::Ident && !builtins().count(t->text) && !iequals(t->text, "NOT")) {
            ++pos_;
            return std::string();
        }
        // A number here is an ordinal. It is read only to get past it.
        expr();
        return std::string();
    }

    void control(DialogTemplate& d) {
        const Token& kw = next();
        if (kw.kind != Kind::Ident)
            fail("control statement expected, found '" + kw.text + "'", kw);
        const std::string word = upper(kw.text);
        DialogItem item;
        if (word == "CONTROL") {
            // CONTROL has an order of its own: text, id, class, style, position, then the optional
            // extended style. The other statements give the position before the style.
            item.text = controlText();
            comma("the control's id");
            item.id = int(expr());
            comma("the control's class");
            const Token* c = peek();
            if (c && c->kind == Kind::String) {
                item.className = string("the control's class");
            } else if (c && c->kind == Kind::Ident) {
                item.className = c->text;
                ++pos_;
                bool known = false;
                for (const char* k : kControlClasses)
                    known = known || iequals(item.className, k);
                // A bare word has to be one of the six standard classes. Custom classes must be
                // quoted, and those are taken without a check.
                if (!known)
                    fail("unknown control class '" + item.className + "'", *c);
            } else {
                failHere("control class expected");
            }
            for (const char* k : kControlClasses)
                if (iequals(item.className, k))
                    item.className = k;
            comma("the control's style");
            // Only the child and visible bits are given; unlike PUSHBUTTON and its kin, CONTROL
            // does not add WS_TABSTOP.
            item.style = style(WS_CHILD_ | WS_VISIBLE_);
            comma("the control's x");
            position(item, true);
            if (optionalComma()) {
                item.exStyle = style(0);
                // A help id exists in DIALOGEX only. In a plain DIALOG the comma is left unread
                // and fails as the start of the next control.
                if (d.extended && optionalComma())
                    item.helpId = DWORD(expr());
            }
        } else {
            const ControlKind* kind = nullptr;
            for (const ControlKind& k : kControls)
                if (word == k.keyword)
                    kind = &k;
            if (!kind)
                fail("unknown control statement '" + kw.text + "'", kw);
            item.className = kind->className;
            if (kind->hasText) {
                item.text = controlText();
                comma("the control's id");
            }
            item.id = int(expr());
            comma("the control's x");
            const bool icon = word == "ICON";
            position(item, !icon);
            item.style = kind->style | WS_CHILD_ | WS_VISIBLE_;
            if (optionalComma()) {
                // Starts from the statement's default, so the script can add bits or take one away
                // with NOT.
                item.style = style(item.style);
                if (optionalComma()) {
                    item.exStyle = style(0);
                    if (d.extended && optionalComma())
                        item.helpId = DWORD(expr());
                }
            }
            if (icon) {
                // An icon is read to its end, creation data included, so that the next statement
                // starts at the right token; the return comes before the item is stored.
                if (atBegin())
                    skipBlock();
                return; // icons are not shown
            }
        }
        if (atBegin())
            skipBlock(); // creation data
        d.items.push_back(std::move(item));
    }

    // x, y, cx, cy; an icon may leave out its size.
    void position(DialogItem& item, bool sizeRequired) {
        item.x = int(expr());
        comma("the control's y");
        item.y = int(expr());
        if (!sizeRequired) {
            if (!isPunct(peek(), ","))
                return;
            // An icon's size is optional; a following style is not a size.
            const size_t save = pos_;
            ++pos_;
            // In "ICON 1, 2, 10, 20, SS_ICON" the name behind the comma is no number, so pos_ goes
            // back to the comma and control reads it as the start of the style.
            if (!peek() || peek()->kind != Kind::Number) {
                pos_ = save;
                return;
            }
            item.cx = int(expr());
            comma("the control's height");
            item.cy = int(expr());
            return;
        }
        comma("the control's width");
        item.cx = int(expr());
        comma("the control's height");
        item.cy = int(expr());
    }

    const std::vector<Token>& t_;
    const std::vector<std::string>& files_;
    ResourceScript& out_;
    // Index of the next unread token; equal to the size at the end of the input.
    size_t pos_ = 0;
};

void collectSymbols(const Preprocessor& pp, ResourceScript& out) {
    for (const auto& [name, m] : pp.macros) {
        // Leaves out include guards, which have no body, and macros with parameters, which have no
        // value of their own.
        if (m.function || m.body.empty())
            continue;
        // Only what evaluates to a number on its own (IDD_ABOUT 100, IDC_X (IDC_BASE + 1)).
        try {
            std::vector<Token> toks;
            // Names being flattened now, starting with the symbol itself, so a definition that
            // leads back to itself ends.
            std::set<std::string> seen{name};
            // Replaces names by the tokens they stand for and adds no parentheses, as the
            // preprocessor does: with B as 1 + 2, the symbol B * 2 is 1 + 2 * 2 = 5. It gives
            // false when something in the body cannot be part of a number.
            std::function<bool(const std::vector<Token>&, int)> flat =
                [&](const std::vector<Token>& in, int depth) {
                    if (depth > 16)
                        return false;
                    for (const Token& t : in) {
                        if (t.kind == Kind::String || t.kind == Kind::Other)
                            return false;
                        if (t.kind == Kind::Ident) {
                            auto it = pp.macros.find(t.text);
                            if (it == pp.macros.end() || it->second.function ||
                                seen.count(t.text)) {
                                // Not a macro, or one already in progress: a platform constant of
                                // that name is the last chance for a value.
                                auto b = builtins().find(t.text);
                                if (b == builtins().end())
                                    return false;
                                Token n = t;
                                n.kind = Kind::Number;
                                n.value = b->second;
                                toks.push_back(n);
                                continue;
                            }
                            seen.insert(t.text);
                            if (!flat(it->second.body, depth + 1))
                                return false;
                            // Released after use, so a name may occur twice side by side, as in A
                            // + A; only nesting is blocked.
                            seen.erase(t.text);
                            continue;
                        }
                        toks.push_back(t);
                    }
                    return true;
                };
            if (!flat(m.body, 0) || toks.empty())
                continue;
            size_t pos = 0;
            Expression e(
                toks, pos, [](const Token&) -> long long { throw ScriptError("symbol"); },
                [](const std::string& why, const Token&) { throw ScriptError(why); });
            const long long v = e.parse();
            // A body such as 10, 20 stops at the comma and is no symbol. Errors in the expression,
            // a division by zero among them, drop the one symbol and not the script.
            if (pos == toks.size())
                out.symbols[name] = long(v);
        } catch (const ScriptError&) {
        }
    }
}

// Shared by the file and text entry points, which differ only in what feed runs. The preprocessor
// lives in this block, because the parser holds references to its tokens and file names.
bool parse(const std::function<void(Preprocessor&)>& feed, const std::string& path,
           ResourceScript& script, std::string* error) {
    try {
        Preprocessor pp;
        feed(pp);
        ResourceScript result;
        result.path = path;
        Parser(pp.out, pp.files, result).run();
        // A dialog id given twice is a fault of the script, as the resource compiler says.
        std::set<UINT> ids;
        std::set<std::string> names;
        for (const DialogTemplate& d : result.dialogs) {
            // Dialogs with an id are compared by id, the others by name in any case, so the two
            // groups cannot clash with each other.
            const bool dup = d.id ? !ids.insert(d.id).second : !names.insert(upper(d.name)).second;
            if (dup)
                throw ScriptError(d.sourceFile + ":" + std::to_string(d.sourceLine) + ": dialog " +
                                  (d.id ? std::to_string(d.id) : d.name) + " is defined twice");
        }
        collectSymbols(pp, result);
        // The only write to the caller's object; on any failure before it, script keeps its old
        // content.
        script = std::move(result);
        return true;
    } catch (const ScriptError& e) {
        if (error)
            *error = e.what();
        return false;
    } catch (const std::exception& e) {
        // Other exceptions, such as running out of memory, carry no place of their own, so the
        // path is put in front. ScriptError derives from this type and therefore has to be caught
        // first.
        if (error)
            *error = path + ": " + e.what();
        return false;
    }
}

} // namespace

bool parseResourceScript(const std::string& path, ResourceScript& script, std::string* error) {
    return parse([&](Preprocessor& pp) { pp.runFile(path); }, path, script, error);
}

bool parseResourceScriptText(const std::string& text, const std::string& name,
                             ResourceScript& script, std::string* error) {
    // The text goes through decodeFile as a file would, so a byte order mark in it is handled
    // alike; name need not exist on disk.
    return parse([&](Preprocessor& pp) { pp.runText(decodeFile(text), name, 0, false); }, name,
                 script, error);
}

} // namespace ionwright
