#pragma once
// Named global memory: a block of shared memory under a name that any process of the suite can
// map, read and write in sequence. The position is kept by the object; every result is a
// status, 1 for success and 0 for failure.
//
// A block lives on after the process that wrote it ends, so a reader started later still finds
// it; Remove deletes it.
#include <memory>
#include <string>

namespace ionwright::shm {
class Mapping;
}

class CGlobalMemory {
public:
    CGlobalMemory();
    virtual ~CGlobalMemory();
    // A copy shares the mapping and starts at the same position.
    CGlobalMemory(const CGlobalMemory& other);
    CGlobalMemory& operator=(const CGlobalMemory& other);

    // Creates the named block with room for `size` bytes (an existing block of the name is
    // opened, and grown when smaller) and maps it; the position goes to 0.
    short Create(const char* name, int size);
    // Maps an existing block; 0 when there is none. The position goes to 0.
    short Map(const char* name);
    // Unmaps the block; 0 when nothing was mapped.
    short Unmap();
    // Reads or writes `size` bytes at the position and moves past them; a transfer that would
    // pass the end of the block moves nothing and fails.
    short Read(void* buffer, int size);
    short Write(const void* data, int size);
    // Moves the position; fails outside 0 to the block size.
    short Seek(int position);

    int GetPosition() const { return m_nPosition; }
    int GetSize() const;
    bool IsMapped() const { return m_pMapping != nullptr; }
    // Deletes a named block (mappings still open keep their bytes).
    static short Remove(const char* name);

protected:
    std::shared_ptr<ionwright::shm::Mapping> m_pMapping;
    int m_nPosition = 0;
};
