#include <ionwright/printing/TextArea.h>

#include <climits>
#include <cstdint>

namespace {
constexpr int kHeaderBytes = 8;
constexpr int kCountBytes = 4;

// The block size of a layout, or -1 when it does not fit an int.
long long blockBytes(long long lines, long long width) {
    if (lines < 0 || width < 0)
        return -1;
    long long size = (width + kCountBytes) * lines + kHeaderBytes;
    return size > INT_MAX ? -1 : size;
}
} // namespace

CTextArea::CTextArea() = default;
CTextArea::~CTextArea() = default;
CTextArea::CTextArea(const CTextArea& other) = default;
CTextArea& CTextArea::operator=(const CTextArea& other) = default;

short CTextArea::Create(char* name, int lines, int width) {
    m_nLines = lines;
    m_nWidth = width;
    long long size = blockBytes(lines, width);
    if (size < 0)
        return 0;
    short result = CGlobalMemory::Create(name, int(size));
    if (result != 1)
        return result;
    m_bConnected = 1;
    m_pszName = name;
    int32_t header[2] = {lines, width};
    result = CGlobalMemory::Write(&header[0], kCountBytes);
    if (result != 1)
        return result;
    return CGlobalMemory::Write(&header[1], kCountBytes);
}

short CTextArea::Connect(char* name) {
    short result = CGlobalMemory::Map(name);
    if (result != 1)
        return result;
    m_bConnected = 1;
    m_pszName = name;
    int32_t value = 0;
    result = CGlobalMemory::Read(&value, kCountBytes);
    if (result != 1)
        return result;
    m_nLines = value;
    result = CGlobalMemory::Read(&value, kCountBytes);
    if (result != 1)
        return result;
    m_nWidth = value;
    // A header claiming more than the block holds would let records be sized past it.
    long long size = blockBytes(m_nLines, m_nWidth);
    if (size < 0 || size > GetSize()) {
        CGlobalMemory::Unmap();
        m_bConnected = 0;
        m_nLines = m_nWidth = 0;
        return 0;
    }
    return result;
}

short CTextArea::Write(char* text, int length) {
    if (!m_bConnected || !text)
        return 0;
    // Check the whole record first so a refused one leaves no count without its text.
    if (length < 0 || length > m_nWidth ||
        (long long)GetPosition() + kCountBytes + length > (long long)GetSize())
        return 0;
    int32_t count = length;
    if (CGlobalMemory::Write(&count, kCountBytes) != 1)
        return 0;
    return CGlobalMemory::Write(text, length);
}

short CTextArea::Read(char* buffer) {
    if (!m_bConnected || !buffer)
        return 1;
    return readRecord(buffer, (long long)m_nWidth + 1);
}

short CTextArea::ReadLine(char* buffer, int bufferSize) {
    if (!m_bConnected || !buffer)
        return 1;
    if (bufferSize <= 0)
        return 0;
    long long capacity =
        bufferSize < (long long)m_nWidth + 1 ? bufferSize : (long long)m_nWidth + 1;
    return readRecord(buffer, capacity);
}

short CTextArea::readRecord(char* buffer, long long capacity) {
    const int start = GetPosition();
    int32_t count = 0;
    if (CGlobalMemory::Read(&count, kCountBytes) != 1)
        return 0;
    // The count comes from the other process: it must fit the buffer with its zero byte, and
    // the block (which the shared-memory read checks again).
    if (count < 0 || (long long)count + 1 > capacity ||
        (long long)GetPosition() + count > (long long)GetSize()) {
        CGlobalMemory::Seek(start);
        return 0;
    }
    if (CGlobalMemory::Read(buffer, count) != 1) {
        CGlobalMemory::Seek(start);
        return 0;
    }
    buffer[count] = '\0';
    return 1;
}

short CTextArea::Disconnect() {
    if (!m_bConnected)
        return 0;
    m_bConnected = 0;
    return CGlobalMemory::Unmap();
}
