/*
 * Formats a string with the library's CString, prints it, and returns 0 only if it equals
 * "consumer 1".
 */
#include <ionwright/ionwright.h>

#include <cstdio>

int main() {
    CString s;
    s.Format("%s %d", "consumer", 1);
    std::printf("%s\n", s.GetString());
    return s == "consumer 1" ? 0 : 1;
}
