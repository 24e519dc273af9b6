/*
 * Reads or writes one item of the status share from the command line. Both commands first check
 * the item number; get then prints the item's text, while set settles on integer, float or text
 * and calls the matching store function. The parse helpers share one contract: they return false
 * for anything but a complete, in-range value and leave the output untouched in that case.
 */
#include "Command.h"

#include <ionwright/outside/shm/StatusShare.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>

using namespace ionwright::cli;

namespace {

bool parseItem(const std::string& text, int& item) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // The upper bound is exclusive, so the last valid item is one below the count. The tests on
    // the empty text and on the rest after the number refuse "" and "7a".
    if (text.empty() || *end || errno || v < 0 || v >= ionwright::kStatusItemCount)
        return false;
    item = int(v);
    return true;
}

bool parseInt(const std::string& text, int& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // long may be wider than int, so the 32-bit limits are tested before the cast: 2147483648 is
    // refused here rather than wrapped.
    if (text.empty() || *end || errno || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = int(v);
    return true;
}

bool parseFloat(const std::string& text, float& out) {
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(text.c_str(), &end);
    // Infinity and nan parse without error but are not accepted as numbers; an untyped "nan"
    // therefore ends up stored as text.
    if (text.empty() || *end || errno || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

int get(const Parsed& p) {
    const Args& args = p.args;
    int item = 0;
    if (!parseItem(args[0], item))
        return fail("usage: ionwright status get ITEM (0 to 255)", 2);
    char text[ionwright::kStatusTextSize];
    if (!OBStatusGetString(item, text, sizeof text))
        return fail("status item " + args[0] + " is not set");
    std::cout << text << "\n";
    return 0;
}

int set(const Parsed& p) {
    const Args& args = p.args;
    bool asInt = p.has("--int");
    bool asFloat = p.has("--float");
    bool asString = p.has("--string");
    int item = 0;
    if (!parseItem(args[0], item))
        return fail("usage: ionwright status set ITEM VALUE [--int | --float | --string] (ITEM 0 "
                    "to 255)",
                    2);
    const std::string& value = args[1];
    int i = 0;
    float f = 0;
    // Without a type the value's own form decides: integer, then float, then text.
    if (!asInt && !asFloat && !asString) {
        // The order matters, since every integer would also pass as a float. "12" becomes an
        // integer, "1.5" and "1e3" floats, "abc" text. 2147483648 is too large for an integer and
        // so becomes a float.
        if (parseInt(value, i))
            asInt = true;
        else if (parseFloat(value, f))
            asFloat = true;
        else
            asString = true;
    }
    int ok = 0;
    if (asInt) {
        // Parsed again even when the type was inferred, so that an explicit --int goes through the
        // same check: --int with 1.5 is an error, not a float.
        if (!parseInt(value, i))
            return fail("not an integer: " + value, 2);
        ok = OBStatusSetInt(item, i);
    } else if (asFloat) {
        if (!parseFloat(value, f))
            return fail("not a number: " + value, 2);
        ok = OBStatusSetFloat(item, f);
    } else {
        // One byte is kept for the terminator, so a text exactly as long as the buffer is already
        // refused.
        if (value.size() >= size_t(ionwright::kStatusTextSize))
            return fail("text longer than 259 bytes", 2);
        ok = OBStatusSetString(item, value.c_str());
    }
    if (!ok)
        return fail("cannot write the status share");
    return 0;
}

const Register reg{
    {.name = "status",
     .sub = "get",
     .args = {{"ITEM"}},
     .help = "read a status share item",
     .run = get},
    {.name = "status",
     .sub = "set",
     .args = {{"ITEM"}, {"VALUE"}},
     .options = {{"--int", "", "store VALUE as an integer"},
                 {"--float", "", "store VALUE as a float"},
                 {"--string", "", "store VALUE as text"}},
     .exclusive = {{"--int", "--float", "--string"}},
     .help = "write a status share item",
     .notes = "Without --int, --float or --string the value's own form decides (integer, float, "
              "text).",
     .run = set},
};

} // namespace
