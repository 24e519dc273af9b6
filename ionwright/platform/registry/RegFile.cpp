/*
 * Converts between registry script text and registry contents, holding all text inside as
 * single-byte Windows-1252. On import, bytes go through decode to narrow text, then through parse
 * to a list of changes that each remember their line, and only a fully parsed list reaches
 * detail::regApply. On export, detail::regDumpTree supplies keys and values, and valueLine turns
 * each value into text that parse can read back. The format chosen by the header line matters to
 * the hex form of string types: Version 5 holds them as UTF-16LE, REGEDIT4 as narrow bytes. The
 * helpers come in opposite pairs (utf16le and fromUtf16le, escape and quoted, hexPayload and the
 * hex branch of parse), so a change to one side needs the same change to the other.
 */
#include <ionwright/platform/Paths.h>
#include <ionwright/platform/registry/RegFile.h>
#include <ionwright/platform/registry/detail/RegText.h>
#include <ionwright/platform/registry/detail/RegistryStore.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace ionwright {

namespace {

using detail::Hive;
using detail::RegChange;

// parse accepts a file only if its first line equals one of these two once trailing blanks are
// removed; the comparison is case-sensitive. exportRegText writes the same strings.
const char* const kHeader5 = "Windows Registry Editor Version 5.00";
const char* const kHeader4 = "REGEDIT4";

// Windows-1252 bytes 0x80-0x9F; the five the page leaves undefined map to the same code point.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80-0x9F the byte value is the code point itself, so only that range needs the table:
// 0x80 becomes U+20AC, while 0xE9 stays U+00E9.
char16_t toUnicode(unsigned char c) {
    return c >= 0x80 && c <= 0x9F ? kCp1252High[c - 0x80] : char16_t(c);
}

// The inverse of toUnicode. Code points 0x80-0x9F must not pass straight through: U+0081 is found
// in the table and maps back to byte 0x81, but U+0080 is not there and fails. On failure out is
// left as it was.
bool toNarrow(char32_t u, char& out) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        out = char(u);
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == u) {
            out = char(0x80 + i);
            return true;
        }
    return false;
}

// Each input byte gives two output bytes, low byte first, and an embedded or final NUL is widened
// like the rest: "A\0" becomes 41 00 00 00.
std::string utf16le(const std::string& narrow) {
    std::string out;
    out.reserve(narrow.size() * 2);
    for (unsigned char c : narrow) {
        char16_t u = toUnicode(c);
        out += char(u & 0xFF);
        out += char(u >> 8);
    }
    return out;
}

// UTF-16LE bytes to narrow text; false on an odd length or a character the page lacks.
bool fromUtf16le(const std::string& bytes, std::string& out) {
    if (bytes.size() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < bytes.size(); i += 2) {
        char32_t u = char32_t(static_cast<unsigned char>(bytes[i])) |
                     (char32_t(static_cast<unsigned char>(bytes[i + 1])) << 8);
        char c;
        // A surrogate half is a unit of its own here and is not in the page, so characters beyond
        // U+FFFF fail at this point.
        if (!toNarrow(u, c))
            return false;
        out += c;
    }
    return true;
}

// Decodes one sequence at a time: the lead byte gives the length n and the top bits, and each
// continuation byte adds six more. On failure bad is the byte offset of the sequence's first byte,
// which decode turns into a line number. For example, E2 82 AC gives 0x20AC, which is stored as
// byte 0x80.
bool fromUtf8(const std::string& bytes, std::string& out, size_t& bad) {
    out.clear();
    for (size_t i = 0; i < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        char32_t u;
        size_t n;
        if (c < 0x80) {
            u = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            u = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            u = c & 0x0F;
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            u = c & 0x07;
            n = 4;
        } else {
            bad = i;
            return false;
        }
        // Must come before the continuation bytes are read, since a sequence cut off by the end of
        // the input would otherwise be read past the end.
        if (i + n > bytes.size()) {
            bad = i;
            return false;
        }
        for (size_t k = 1; k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) {
                bad = i;
                return false;
            }
            u = (u << 6) | (cc & 0x3F);
        }
        char narrow;
        if (!toNarrow(u, narrow)) {
            bad = i;
            return false;
        }
        out += narrow;
        i += n;
    }
    return true;
}

int lineOf(const std::string& text, size_t pos) {
    int line = 1;
    for (size_t i = 0; i < pos && i < text.size(); ++i)
        line += text[i] == '\n';
    return line;
}

// The file as narrow text, whatever its encoding.
bool decode(const std::string& bytes, std::string& text, RegFileError& error) {
    // The byte order mark alone decides the encoding; the header text is not consulted, so a file
    // of either format may come in any of the three forms.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::string body = bytes.substr(2);
        if (body.size() % 2)
            body.pop_back(); // a stray last byte cannot be a character
        text.clear();
        for (size_t i = 0; i < body.size(); i += 2) {
            char32_t u = char32_t(static_cast<unsigned char>(body[i])) |
                         (char32_t(static_cast<unsigned char>(body[i + 1])) << 8);
            char c;
            if (!toNarrow(u, c)) {
                // text holds what has been converted so far, so counting its newlines gives the
                // line of the character that failed.
                error = {lineOf(text, text.size()), "a character the narrow code page lacks"};
                return false;
            }
            text += c;
        }
        return true;
    }
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        size_t bad = 0;
        if (!fromUtf8(bytes.substr(3), text, bad)) {
            // bad is an offset into the bytes after the three-byte mark, so the count has to run
            // over the same substring.
            error = {lineOf(bytes.substr(3), bad),
                     "a character that is not UTF-8 or that the narrow code page lacks"};
            return false;
        }
        return true;
    }
    // Without a mark the bytes are taken as narrow text already, and no character can be refused.
    text = bytes;
    return true;
}

std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.pop_back();
    return s;
}

size_t skipSpace(const std::string& s, size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return i;
}

// A quoted text at s[i] (the opening quote); i ends after the closing quote.
bool quoted(const std::string& s, size_t& i, std::string& out) {
    if (i >= s.size() || s[i] != '"')
        return false;
    out.clear();
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c == '\\') {
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"'))
                return false;
            c = s[++i];
        }
        out += c;
    }
    return false;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads bytes of one or two hex digits separated by commas, with blanks allowed around each. An
// empty list is valid and gives empty data, which is what valueLine writes for a value without
// any. "a, 0B" gives 0A 0B, while "1,,2" fails because a digit must follow the first comma.
bool hexList(const std::string& s, std::string& out) {
    out.clear();
    size_t i = skipSpace(s, 0);
    if (i == s.size())
        return true;
    while (true) {
        i = skipSpace(s, i);
        int hi = i < s.size() ? hexDigit(s[i]) : -1;
        if (hi < 0)
            return false;
        int v = hi;
        ++i;
        if (i < s.size() && hexDigit(s[i]) >= 0)
            v = v * 16 + hexDigit(s[i++]);
        out += char(v);
        i = skipSpace(s, i);
        if (i == s.size())
            return true;
        if (s[i] != ',')
            return false;
        ++i;
        if (skipSpace(s, i) == s.size())
            return true; // a trailing comma
    }
}

// The caller's maxDigits is what prevents overflow: eight digits fill the 32 bits exactly. After a
// failure v may hold a partial number, so it is not to be used then.
bool hexNumber(const std::string& s, size_t maxDigits, uint32_t& v) {
    if (s.empty() || s.size() > maxDigits)
        return false;
    v = 0;
    for (char c : s) {
        int d = hexDigit(c);
        if (d < 0)
            return false;
        v = v * 16 + uint32_t(d);
    }
    return true;
}

bool isStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Only backslash and quote are escaped, so a line break would go out raw and end the line. Callers
// keep such text away: plainString sends the data to hex, and exportRegText refuses the name.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

std::string hexBytes(const std::string& data) {
    std::string out;
    char b[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(data[i]));
        if (i)
            out += ',';
        out += b;
    }
    return out;
}

// REG_SZ data that reads back the same from a quoted text: one NUL at its end, no line break.
bool plainString(const std::string& data) {
    if (data.empty() || data.back() != '\0')
        return false;
    // The last byte is left out of the check because it is the NUL that must be there. "abc\0"
    // passes and "a\0b\0" does not; data that fails is written as hex, which keeps each byte.
    for (size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] == '\0' || data[i] == '\n' || data[i] == '\r')
            return false;
    return true;
}

// The type number is written in hex, as parse reads it: REG_EXPAND_SZ gives "hex(2):". REG_BINARY
// needs no number, since parse takes a bare "hex:" as binary.
std::string hexPrefix(DWORD type) {
    if (type == REG_BINARY)
        return "hex:";
    char b[24];
    std::snprintf(b, sizeof b, "hex(%x):", unsigned(type));
    return b;
}

// Undone by the isStringType branch in parse, which tests the same format and types; if the two
// conditions differed, exported strings would come back with the wrong bytes.
std::string hexPayload(DWORD type, const std::string& data, RegFileFormat format) {
    return format == RegFileFormat::Version5 && isStringType(type) ? utf16le(data) : data;
}

// A value line, its hex data wrapped as the format's writers wrap it.
std::string valueLine(const std::string& name, DWORD type, const std::string& data,
                      RegFileFormat format) {
    // An empty name stands for the key's default value, written as @; parse leaves the name empty
    // when it meets @.
    std::string line = name.empty() ? "@=" : "\"" + escape(name) + "\"=";
    if (type == REG_SZ && plainString(data))
        return line + "\"" + escape(data.substr(0, data.size() - 1)) + "\"";
    if (type == REG_DWORD && data.size() == 4)
        return line + regValueData(type, data, format);
    line += hexPrefix(type);
    std::string payload = hexPayload(type, data, format);
    std::string out;
    char b[4];
    for (size_t i = 0; i < payload.size(); ++i) {
        std::snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(payload[i]));
        line += b;
        if (i + 1 < payload.size()) {
            line += ',';
            // The break comes after a comma, so no byte is split. A continuation line starts with
            // two blanks and grows by three characters a byte: after 25 bytes it has 77, exceeds
            // 76 and is closed with a backslash. The first line also counts the name, so a long
            // name can force a break after the first byte.
            if (line.size() > 76) {
                out += line + "\\\n";
                line = "  ";
            }
        }
    }
    return out + line;
}

// Keeps the source line beside a change, so that when regApply reports the index of a refused
// change, importRegText can name the line it came from.
struct Pending {
    RegChange change;
    int line;
};

// Works line by line, with hive, path and haveKey carrying the current key on to the values below
// it. Changes are appended in file order. On failure out may already hold the earlier changes, so
// callers drop it.
bool parse(const std::string& text, std::vector<Pending>& out, RegFileError& error) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The <= makes empty text yield one empty line, which the header check then refuses. Text that
    // ends in a newline yields an empty last line, which is skipped.
    while (start <= text.size()) {
        size_t e = text.find('\n', start);
        if (e == std::string::npos)
            e = text.size();
        std::string l = text.substr(start, e - start);
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        lines.push_back(std::move(l));
        start = e + 1;
    }
    if (lines.empty() || (rtrim(lines[0]) != kHeader5 && rtrim(lines[0]) != kHeader4)) {
        error = {1, "not a registry file: the first line must be \"" + std::string(kHeader5) +
                        "\" or \"" + kHeader4 + "\""};
        return false;
    }
    RegFileFormat format =
        rtrim(lines[0]) == kHeader5 ? RegFileFormat::Version5 : RegFileFormat::Regedit4;
    bool haveKey = false;
    Hive hive = Hive::Machine;
    std::string path;
    for (size_t n = 1; n < lines.size(); ++n) {
        // Taken before a hex list can advance n, so both errors and the change itself refer to the
        // line where the value starts.
        const int lineNo = int(n) + 1;
        std::string l = rtrim(lines[n]);
        size_t i = skipSpace(l, 0);
        if (i == l.size() || l[i] == ';')
            continue;
        auto fail = [&](const std::string& message) {
            error = {lineNo, message};
            return false;
        };
        if (l[i] == '[') {
            // l has no trailing blanks, so the last character must be the bracket; a comment after
            // it is an error. Brackets inside the key name are kept, because only the last one
            // ends it. The check also guarantees two characters for the length subtraction below:
            // "[]" gives 0.
            if (l.back() != ']')
                return fail("a key line must end with ]");
            std::string inner = l.substr(i + 1, l.size() - i - 2);
            bool remove = !inner.empty() && inner[0] == '-';
            if (remove)
                inner.erase(0, 1);
            if (!detail::splitHivePath(inner, hive, path))
                return fail("unknown hive in \"" + inner + "\"");
            // Checks each part between backslashes on its own; the total length of the path is not
            // limited here.
            size_t s = 0;
            while (s <= path.size()) {
                size_t e = path.find('\\', s);
                if (e == std::string::npos)
                    e = path.size();
                if (e - s > 255)
                    return fail("a key name is longer than 255 characters");
                s = e + 1;
            }
            // Catches an empty path and one made only of backslashes, both of which name the hive
            // itself.
            if (remove && path.find_first_not_of('\\') == std::string::npos)
                return fail("a whole hive cannot be deleted");
            RegChange c;
            c.kind = remove ? RegChange::DeleteTree : RegChange::CreateKey;
            c.hive = hive;
            c.path = path;
            out.push_back({c, lineNo});
            // After a key is deleted there is no current key, so a value line that follows is an
            // error until another key line opens one.
            haveKey = !remove;
            continue;
        }
        std::string name;
        if (l[i] == '@') {
            ++i;
        } else if (l[i] == '"') {
            if (!quoted(l, i, name))
                return fail("the value name is not a properly quoted text");
        } else {
            return fail("not a key, a value or a comment");
        }
        i = skipSpace(l, i);
        if (i >= l.size() || l[i] != '=')
            return fail("= expected after the value name");
        i = skipSpace(l, i + 1);
        if (!haveKey)
            return fail("a value outside a key");
        if (name.size() > 16383)
            return fail("a value name is longer than 16383 characters");
        RegChange c;
        c.hive = hive;
        c.path = path;
        c.name = name;
        std::string data = l.substr(i);
        if (data == "-") {
            c.kind = RegChange::DeleteValue;
        } else if (!data.empty() && data[0] == '"') {
            size_t j = 0;
            std::string t;
            if (!quoted(data, j, t) || skipSpace(data, j) != data.size())
                return fail("the text is not properly quoted");
            c.kind = RegChange::SetValue;
            c.type = REG_SZ;
            // The quoted form leaves out the terminating NUL that REG_SZ data carries, so it is
            // added here; plainString requires it on the way out.
            c.data = t + '\0';
        } else if (data.rfind("dword:", 0) == 0) {
            uint32_t v;
            if (!hexNumber(data.substr(6), 8, v))
                return fail("dword: needs 1 to 8 hex digits");
            c.kind = RegChange::SetValue;
            c.type = REG_DWORD;
            // The four bytes are stored in the machine's own order, and regValueData copies them
            // back the same way. "dword:10" is 16, since the digits are hex.
            c.data.assign(reinterpret_cast<const char*>(&v), 4);
        } else if (data.rfind("hex", 0) == 0) {
            size_t colon = data.find(':');
            if (colon == std::string::npos)
                return fail("hex data needs a colon");
            // What stands between "hex" and the colon: empty for "hex:", "(7)" for "hex(7):".
            // Fewer than three characters cannot hold both brackets and a digit, so "()" is
            // refused.
            std::string typeTag = data.substr(3, colon - 3);
            uint32_t type = REG_BINARY;
            if (!typeTag.empty() &&
                (typeTag.size() < 3 || typeTag.front() != '(' || typeTag.back() != ')' ||
                 !hexNumber(typeTag.substr(1, typeTag.size() - 2), 8, type)))
                return fail("hex(type): needs a hex type number");
            std::string list = data.substr(colon + 1);
            // A trailing backslash continues the list on the next line.
            while (!list.empty() && list.back() == '\\') {
                // The backslash is dropped and the next line joined on directly; its leading
                // blanks are skipped by hexList. Advancing n here also keeps the outer loop from
                // reading the continuation as a line of its own.
                list.pop_back();
                if (++n >= lines.size())
                    return fail("the hex list continues past the end");
                list += rtrim(lines[n]);
            }
            std::string bytes;
            if (!hexList(list, bytes))
                return fail("the hex list is not comma-separated bytes");
            // Brings UTF-16 data back to the narrow form held in the store, terminators included:
            // 41,00,00,00 becomes "A\0". Other types, and REGEDIT4 files, keep their bytes
            // unchanged.
            if (format == RegFileFormat::Version5 && isStringType(type)) {
                std::string narrow;
                if (!fromUtf16le(bytes, narrow))
                    return fail("the text is not UTF-16 or has a character the narrow code page "
                                "lacks");
                bytes = narrow;
            }
            c.kind = RegChange::SetValue;
            c.type = type;
            c.data = bytes;
        } else {
            return fail("unknown value data");
        }
        out.push_back({c, lineNo});
    }
    return true;
}

} // namespace

std::string RegFileError::text() const {
    return line > 0 ? "line " + std::to_string(line) + ": " + message : message;
}

// Parses without touching the registry. changes is emptied first and filled only after the whole
// text has parsed, so it is empty after a failure.
bool readRegText(const std::string& bytes, std::vector<RegChange>& changes, RegFileError& error) {
    changes.clear();
    std::string text;
    if (!decode(bytes, text, error))
        return false;
    std::vector<Pending> pending;
    if (!parse(text, pending, error))
        return false;
    for (auto& p : pending)
        changes.push_back(std::move(p.change));
    return true;
}

// The whole text is parsed before regApply is called, so a syntax error on the last line still
// leaves the registry untouched. All changes go over in one call, in file order.
bool importRegText(const std::string& bytes, RegFileError& error) {
    std::string text;
    if (!decode(bytes, text, error))
        return false;
    std::vector<Pending> pending;
    if (!parse(text, pending, error))
        return false;
    std::vector<RegChange> changes;
    changes.reserve(pending.size());
    for (auto& p : pending)
        changes.push_back(p.change);
    size_t failed = 0;
    LONG rc = detail::regApply(changes, &failed);
    if (rc != ERROR_SUCCESS) {
        error.line = failed < pending.size() ? pending[failed].line : 0;
        error.message = "the registry refused the change (error " + std::to_string(rc) +
                        "); nothing was applied";
        return false;
    }
    return true;
}

bool importRegFile(const std::string& path, RegFileError& error) {
    // Binary mode keeps each byte as it is in the file, which UTF-16 text depends on. An empty
    // file opens normally and fails later at the header check.
    std::ifstream in(mapPath(path), std::ios::binary);
    if (!in) {
        error = {0, "cannot read " + path};
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return importRegText(ss.str(), error);
}

// Gives the data part on one line, without a name or wrapping; valueLine wraps long hex itself. A
// REG_DWORD whose size is not four bytes falls through to the hex form, so its bytes are kept.
std::string regValueData(DWORD type, const std::string& data, RegFileFormat format) {
    if (type == REG_SZ && plainString(data))
        return "\"" + escape(data.substr(0, data.size() - 1)) + "\"";
    if (type == REG_DWORD && data.size() == 4) {
        uint32_t v;
        std::memcpy(&v, data.data(), 4);
        char b[20];
        std::snprintf(b, sizeof b, "dword:%08x", unsigned(v));
        return b;
    }
    return hexPrefix(type) + hexBytes(hexPayload(type, data, format));
}

// Writes narrow text with plain newlines and no byte order mark, which decode takes as it stands.
// out is replaced once the keys have been read; a name refused after that leaves it partly filled,
// so it counts only when the result is true.
bool exportRegText(const std::string& key, RegFileFormat format, std::string& out,
                   RegFileError& error) {
    Hive hive;
    std::string path;
    if (!detail::splitHivePath(key, hive, path)) {
        error = {0, "unknown hive in \"" + key + "\""};
        return false;
    }
    std::vector<detail::RegKeyDump> keys;
    LONG rc = detail::regDumpTree(hive, path, keys);
    if (rc == ERROR_FILE_NOT_FOUND) {
        error = {0, "no such key: " + key};
        return false;
    }
    if (rc != ERROR_SUCCESS) {
        error = {0, "the registry cannot be read (error " + std::to_string(rc) + ")"};
        return false;
    }
    out = std::string(format == RegFileFormat::Version5 ? kHeader5 : kHeader4) + "\n\n";
    for (const auto& k : keys) {
        // Names have no hex form to fall back on, unlike data, and a raw line break would split
        // the line and make the text unreadable for parse. The export stops instead of skipping
        // the key.
        if (k.path.find_first_of("\r\n") != std::string::npos) {
            error = {0, "a key name holds a line break and cannot be written: " + k.path};
            return false;
        }
        // The hive's own key has an empty path and is written without a trailing backslash.
        out += "[" + std::string(detail::hiveName(hive)) + (k.path.empty() ? "" : "\\") + k.path +
               "]\n";
        for (const auto& v : k.values) {
            if (v.name.find_first_of("\r\n") != std::string::npos) {
                error = {0, "a value name holds a line break and cannot be written: " + v.name};
                return false;
            }
            out += valueLine(v.name, v.type, v.data, format) + "\n";
        }
        out += "\n";
    }
    return true;
}

} // namespace ionwright
