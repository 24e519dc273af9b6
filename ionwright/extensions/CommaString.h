#pragma once
// The buffer in which an extension builds and takes apart its one-line payload: typed values
// are appended as comma-terminated text fields and read back in the same order. A comma inside
// a text field is stored as a backslash and a comma.
#include <string>

class CCommaString : public std::string {
public:
    CCommaString() = default;
    // A buffer over exported text: the text and one comma, or nothing for an empty text.
    explicit CCommaString(const std::string& exported);

    // The exported form: the content without its final comma.
    std::string Exported() const;

    // Appends a text field; with escape set, each comma of the value is escaped.
    void Append(const std::string& value, bool escape);

    CCommaString& operator<<(unsigned int value);       // "%u"
    CCommaString& operator<<(unsigned long value);      // "%lu", kept to 32 bits
    CCommaString& operator<<(int value);                // "%i"
    CCommaString& operator<<(double value);             // "%g"
    CCommaString& operator<<(bool value);               // "1" or "0"
    CCommaString& operator<<(const std::string& value); // escaped text
    CCommaString& operator<<(const char* value);        // escaped text

    // Removes and returns the first field, unescaped. Throws std::runtime_error
    // "CCommaString - No more data to extract." when no field is left.
    std::string Extract();

    CCommaString& operator>>(unsigned int& value);
    CCommaString& operator>>(unsigned long& value);
    CCommaString& operator>>(int& value);
    CCommaString& operator>>(double& value);
    CCommaString& operator>>(bool& value);
    CCommaString& operator>>(std::string& value);

    // Whether the rest holds at least one comma that no backslash escapes.
    bool HasUnescapedComma() const;
};

namespace ionwright {
// Field conversions, shared with the other readers of comma-separated numbers. They follow the
// C conversions (leading blanks skipped, the longest numeric prefix, 0 when there is none)
// in the C locale, whatever locale the host has set.
int fieldToInt(const std::string& field); // atoi, 32-bit two's complement
unsigned int fieldToUInt(const std::string& field);
double fieldToDouble(const std::string& field); // atof; "nan" and the 1.#QNAN forms give NaN
bool fieldToBool(const std::string& field);     // "0" and "false" are false, all else true
// "%g" text of a double, as every comma-string field is written; NaN is "nan".
std::string doubleToField(double value);
} // namespace ionwright
