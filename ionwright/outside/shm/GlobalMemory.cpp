/*
 * Gives a caller a file-like cursor over one named block of shared memory. Create and Map turn the
 * caller's name into an object name of kind gm, get a mapping for it and set the position to 0;
 * Read, Write and Seek then work on that mapping. A failed Create or Map leaves the earlier
 * mapping and position as they were. Nothing here takes a lock, so processes that share a block
 * must agree on their order of access.
 */
#include <ionwright/outside/shm/GlobalMemory.h>
#include <ionwright/outside/shm/detail/SharedMemory.h>

#include <climits>
#include <cstring>

using namespace ionwright;

namespace {
std::string blockName(const char* name) {
    return shm::objectName("gm", name);
}
} // namespace

CGlobalMemory::CGlobalMemory() = default;
CGlobalMemory::~CGlobalMemory() = default;
CGlobalMemory::CGlobalMemory(const CGlobalMemory& other) = default;
CGlobalMemory& CGlobalMemory::operator=(const CGlobalMemory& other) = default;

short CGlobalMemory::Create(const char* name, int size) {
    if (!name || !*name || size <= 0)
        return 0;
    std::string error;
    auto m = shm::createPlain(blockName(name), size_t(size), error);
    // Positions and sizes are ints in this interface, so a block beyond INT_MAX is refused; an
    // existing block may be larger than the size asked for.
    if (!m || m->size() > size_t(INT_MAX))
        return 0;
    m_pMapping = std::move(m);
    m_nPosition = 0;
    return 1;
}

short CGlobalMemory::Map(const char* name) {
    if (!name || !*name)
        return 0;
    std::string error;
    auto m = shm::openPlain(blockName(name), error);
    if (!m || m->size() > size_t(INT_MAX))
        return 0;
    m_pMapping = std::move(m);
    m_nPosition = 0;
    return 1;
}

short CGlobalMemory::Unmap() {
    if (!m_pMapping)
        return 0;
    m_pMapping.reset();
    m_nPosition = 0;
    return 1;
}

int CGlobalMemory::GetSize() const {
    return m_pMapping ? int(m_pMapping->size()) : 0;
}

short CGlobalMemory::Read(void* buffer, int size) {
    if (!m_pMapping || !buffer || size < 0)
        return 0;
    // A block another process cut short would end this process at the first byte past its end.
    if (!m_pMapping->contains(uint64_t(m_nPosition), uint64_t(size)) || !m_pMapping->intact())
        return 0;
    std::memcpy(buffer, m_pMapping->base() + m_nPosition, size_t(size));
    m_nPosition += size;
    return 1;
}

short CGlobalMemory::Write(const void* data, int size) {
    if (!m_pMapping || !data || size < 0)
        return 0;
    // In a 100-byte block at position 90, 10 bytes fit and 11 are refused whole.
    if (!m_pMapping->contains(uint64_t(m_nPosition), uint64_t(size)) || !m_pMapping->intact())
        return 0;
    std::memcpy(m_pMapping->base() + m_nPosition, data, size_t(size));
    m_nPosition += size;
    return 1;
}

short CGlobalMemory::Seek(int position) {
    // The end itself is a valid position: Seek(100) in a 100-byte block succeeds.
    if (!m_pMapping || position < 0 || size_t(position) > m_pMapping->size())
        return 0;
    m_nPosition = position;
    return 1;
}

short CGlobalMemory::Remove(const char* name) {
    if (!name || !*name)
        return 0;
    return shm::unlinkObject(blockName(name)) ? 1 : 0;
}
