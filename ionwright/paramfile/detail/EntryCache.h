#pragma once
// The entry cache of a parameter file: every entry of the file under its bare name and under
// its heading followed by its name, built in one pass over the whole text. Keys and values
// are views into the file text or into an arena, so a load costs no allocation per line.
#include <cstddef>
#include <cstdint>
#include <memory>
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
    struct Entry {
        const char* key;
        const char* value;
        size_t keyLen;
        size_t valueLen;
    };

    static uint64_t hash(std::string_view key);
    // Index of the entry with this key, or -1.
    long long locate(std::string_view key, uint64_t h) const;
    void insert(const char* key, size_t keyLen, uint64_t h, const char* value, size_t valueLen);
    void put(std::string_view key, bool keyIsStable, const char* value, size_t valueLen);
    // Room for n bytes at the end of the arena; commit(n) keeps them.
    char* reserve(size_t n);
    void commit(size_t n) { used_ += n; }
    void rehash(size_t capacity);

    std::string text_;
    std::vector<std::unique_ptr<char[]>> chunks_;
    size_t used_ = 0, chunkSize_ = 0;
    std::vector<Entry> entries_;
    std::vector<uint64_t> slots_; // 0 empty, else tag (high 32 bits of the hash) : index + 1
    size_t mask_ = 0;
    mutable std::string scratch_;
};

} // namespace ionwright::detail
