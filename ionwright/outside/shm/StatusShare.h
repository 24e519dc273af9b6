#pragma once
// The status share: numbered items (integer, float or text) and one scan information record,
// kept in shared memory for every process of the suite. The block is made on first use.
#include <cstdint>

// The scan information record. Its first byte is the status; the rest is passed through.
struct OBScanInfo {
    uint8_t byStatus;
    uint8_t byReserved[3];
    int32_t nScan;
    int32_t nFunction;
    float fRetentionTime;
    double dLowMass;
    double dHighMass;
    char szText[32];
};
static_assert(sizeof(OBScanInfo) == 64);

extern "C" {
// Setters return non-zero on success, 0 for an item outside the share or no share.
int OBStatusSetInt(int item, int value);
int OBStatusSetFloat(int item, float value);
// Texts are kept to 259 bytes and a NUL; a longer text is cut.
int OBStatusSetString(int item, const char* text);
// Fills at most `size` bytes, always ending the text with a NUL. An integer or float item
// reads as its text form. Returns 1, or 0 (buffer emptied) for an item never set.
int OBStatusGetString(int item, char* buffer, int size);
int OBStatusGetScanInfo(OBScanInfo* info);
int OBStatusSetScanInfo(const OBScanInfo* info);
}

namespace ionwright {

constexpr int kStatusItemCount = 256; // items 0 to 255
constexpr int kStatusTextSize = 260;  // bytes of a text item including its NUL

enum class StatusKind { Unset = 0, Int = 1, Float = 2, Text = 3 };
StatusKind statusItemKind(int item);
// 1 when the item holds a number (a float is truncated for the integer form), else 0.
int statusGetInt(int item, int& value);
int statusGetFloat(int item, float& value);
// Removes this prefix's status share.
void removeStatusShare();

} // namespace ionwright
