/*
 * Builds and takes apart a flat list of fields, each ended by a comma. The << operators append at
 * the back; the >> operators take from the front through Extract, which removes what it reads, so
 * fields must be read in the order they were written. Text has its commas escaped, while numbers
 * and flags go in as they are. The conversion helpers accept bad text without an error; running
 * out of fields throws.
 */
#include <ionwright/extensions/CommaString.h>

#include <ionwright/platform/NumberFormat.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <stdexcept>

namespace ionwright {

namespace {

// Made once and kept for the whole process, so that a decimal comma in the program's own locale
// cannot change how doubles are read.
locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

// The integer prefix of a field as strtoll reads it, cut to 32 bits, so that everything
// written with "%u" or "%i" reads back as written.
uint32_t fieldTo32(const std::string& field) {
    // "4294967295" becomes 0xFFFFFFFF, which fieldToInt returns as -1, and "-3" becomes 4294967293
    // for fieldToUInt. Text that does not start with a number gives 0.
    return uint32_t(uint64_t(std::strtoll(field.c_str(), nullptr, 10)));
}

} // namespace

int fieldToInt(const std::string& field) {
    return int(int32_t(fieldTo32(field)));
}

unsigned int fieldToUInt(const std::string& field) {
    return fieldTo32(field);
}

double fieldToDouble(const std::string& field) {
    const char* s = field.c_str();
    char* end = nullptr;
    double v = strtod_l(s, &end, cLocale());
    // A NaN or infinity written by a Windows C runtime reads as a number followed by "#...".
    if (end && *end == '#' && end != s) {
        // For "-1.#INF" strtod_l stops at the '#' with -1 in v, so the sign is known and the
        // result is minus infinity.
        bool negative = v < 0;
        if (!std::strncmp(end, "#INF", 4))
            return negative ? -INFINITY : INFINITY;
        if (!std::strncmp(end, "#QNAN", 5) || !std::strncmp(end, "#SNAN", 5) ||
            !std::strncmp(end, "#IND", 4))
            return std::nan("");
    }
    return v;
}

bool fieldToBool(const std::string& field) {
    // Everything but these two exact texts counts as true, even an empty field.
    return field != "0" && field != "false";
}

std::string doubleToField(double value) {
    if (std::isnan(value))
        return "nan";
    return formatGeneral(value);
}

} // namespace ionwright

// The added comma gives the last field its end, which Extract looks for. Empty text stays empty
// and so holds no field at all.
CCommaString::CCommaString(const std::string& exported) : std::string(exported) {
    if (!empty())
        push_back(',');
}

std::string CCommaString::Exported() const {
    if (empty())
        return std::string();
    return back() == ',' ? substr(0, size() - 1) : std::string(*this);
}

void CCommaString::Append(const std::string& value, bool escape) {
    if (escape) {
        reserve(size() + value.size() + 1);
        for (char c : value) {
            if (c == ',')
                push_back('\\');
            push_back(c);
        }
    } else {
        append(value);
    }
    push_back(',');
}

CCommaString& CCommaString::operator<<(unsigned int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u", value);
    Append(buf, false);
    return *this;
}

CCommaString& CCommaString::operator<<(unsigned long value) {
    // Cut to 32 bits, which is also all that the matching >> reads: 4294967297 is written as 1.
    return *this << static_cast<unsigned int>(uint32_t(value));
}

CCommaString& CCommaString::operator<<(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%i", value);
    Append(buf, false);
    return *this;
}

CCommaString& CCommaString::operator<<(double value) {
    Append(ionwright::doubleToField(value), false);
    return *this;
}

CCommaString& CCommaString::operator<<(bool value) {
    Append(value ? "1" : "0", false);
    return *this;
}

CCommaString& CCommaString::operator<<(const std::string& value) {
    Append(value, true);
    return *this;
}

// Without this overload a string literal would convert to bool and be written as 1. A null pointer
// is written as an empty field.
CCommaString& CCommaString::operator<<(const char* value) {
    Append(value ? value : "", true);
    return *this;
}

// From "a\,b,c," the comma at 2 is passed over because a backslash precedes it, and the one at 4
// ends the field. The result is "a,b" and "c," stays in the buffer.
std::string CCommaString::Extract() {
    size_t end = find(',');
    if (end == npos)
        throw std::runtime_error("CCommaString - No more data to extract.");
    // An escaped comma belongs to the field; a comma that ends the buffer always ends it.
    while (end + 1 < size() && end > 0 && (*this)[end - 1] == '\\') {
        size_t next = find(',', end + 1);
        end = next == npos ? size() - 1 : next;
    }
    std::string field;
    field.reserve(end);
    for (size_t i = 0; i < end; ++i) {
        // Drops a backslash only when a comma of the same field follows it; other backslashes are
        // part of the text.
        if ((*this)[i] == '\\' && i + 1 < end && (*this)[i + 1] == ',')
            continue;
        field.push_back((*this)[i]);
    }
    erase(0, end + 1);
    return field;
}

CCommaString& CCommaString::operator>>(unsigned int& value) {
    value = ionwright::fieldToUInt(Extract());
    return *this;
}

CCommaString& CCommaString::operator>>(unsigned long& value) {
    value = ionwright::fieldToUInt(Extract());
    return *this;
}

CCommaString& CCommaString::operator>>(int& value) {
    value = ionwright::fieldToInt(Extract());
    return *this;
}

CCommaString& CCommaString::operator>>(double& value) {
    value = ionwright::fieldToDouble(Extract());
    return *this;
}

CCommaString& CCommaString::operator>>(bool& value) {
    value = ionwright::fieldToBool(Extract());
    return *this;
}

CCommaString& CCommaString::operator>>(std::string& value) {
    value = Extract();
    return *this;
}

// The comma that the constructor or Append puts at the end counts as well, unless a backslash
// stands right before it.
bool CCommaString::HasUnescapedComma() const {
    for (size_t i = find(','); i != npos; i = find(',', i + 1))
        if (i == 0 || (*this)[i - 1] != '\\')
            return true;
    return false;
}
