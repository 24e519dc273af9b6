#pragma once
// A block of text lines in named shared memory through which two processes pass text: the
// writer creates it for a number of lines of a given width, the reader connects by name, and
// records (an int32 byte count, then the bytes) follow the two header integers in sequence.
//
// Another process may write anything into the block, so every count read from it is checked
// against the block and the width before a byte is copied.
#include <ionwright/outside/shm/GlobalMemory.h>

class CTextArea : public CGlobalMemory {
public:
    CTextArea();
    ~CTextArea() override;
    CTextArea(const CTextArea& other);
    CTextArea& operator=(const CTextArea& other);

    // Creates the block of (width + 4) * lines + 8 bytes and writes the header.
    short Create(char* name, int lines, int width);
    // Maps an existing block and reads its header; a header that does not describe the block
    // is refused.
    short Connect(char* name);
    // Appends one record; refused when not connected, when text is null, or when the record
    // is longer than the width or than the room left in the block.
    short Write(char* text, int length);
    // Reads the next record into buffer and stores a zero byte after it; the buffer must hold
    // width + 1 bytes. 1 with nothing read when not connected or buffer is null.
    short Read(char* buffer);
    // Our own: the same with the buffer's size known, so a record that does not fit with its
    // zero byte is refused.
    short ReadLine(char* buffer, int bufferSize);
    short Disconnect();

    int GetLineCount() const { return m_nLines; }
    int GetLineWidth() const { return m_nWidth; }
    bool IsConnected() const { return m_bConnected != 0; }
    const char* GetName() const { return m_pszName; }

protected:
    int m_bConnected = 0;
    char* m_pszName = nullptr;
    int m_nLines = 0;
    int m_nWidth = 0;

private:
    short readRecord(char* buffer, long long capacity);
};
