#pragma once
// The entry cache of a parameter file: every entry of the file under its bare name and under
// its heading followed by its name, built in one pass over the whole text.
//
// A key is a text; the heading and the name of an entry are kept apart and compared (and
// hashed) as the one text they make side by side, so a load copies no key. Reads of a section
// usually come in file order: a lookup first tries the entries after the previous hit.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace ionwright::detail {

class EntryCache {
public:
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    void clear();
    // Indexes a whole file text with "\n" line ends, splitting entries at the first comma; a
    // non-empty line without a comma is the heading of the lines after it. Keeps the text.
    void load(std::string text);
    // Looks up `section` immediately followed by `name`.
    bool find(std::string_view section, std::string_view name, std::string_view& value) const;
    // Stores a copy of `value` under `section` followed by `name`.
    void set(std::string_view section, std::string_view name, std::string_view value);

private:
    static constexpr uint32_t kNoHeading = 0xFFFFFFFFu;
    struct Entry {
        const char* name;
        const char* value;
        uint32_t nameLen;
        uint32_t valueLen;
        uint32_t heading; // index into headings_, or kNoHeading
    };
    // A hash of a byte stream that does not depend on how the stream is cut into pieces.
    struct Hasher {
        uint64_t h;
        uint64_t word = 0;
        uint64_t total = 0;
        unsigned pending = 0;
        void update(const char* p, size_t n);
        uint64_t finish() const;
    };

    Hasher start() const { return Hasher{seed_}; }
    uint64_t hashOf(std::string_view a, std::string_view b) const;
    std::string_view headingOf(const Entry& e) const {
        return e.heading == kNoHeading ? std::string_view() : headings_[e.heading];
    }
    bool matches(const Entry& e, std::string_view a, std::string_view b) const;
    long long locate(std::string_view a, std::string_view b, uint64_t h) const;
    void store(uint32_t heading, std::string_view name, uint64_t h, const char* value,
               uint32_t valueLen);
    void rehash(size_t capacity);
    void prefetch(uint64_t h) const;

    std::string text_;
    std::vector<std::string_view> headings_;
    std::deque<std::string> owned_; // texts stored by set()
    std::vector<Entry> entries_;
    std::vector<uint64_t> slots_; // 0 empty, else tag (high 32 bits of the hash) : index + 1
    size_t mask_ = 0;
    uint64_t seed_;
    mutable size_t lastHit_ = 0;

public:
    EntryCache();
};

} // namespace ionwright::detail
