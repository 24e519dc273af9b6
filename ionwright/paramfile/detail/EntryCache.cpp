#include <ionwright/paramfile/detail/EntryCache.h>

#include <cstring>
#include <functional>

namespace ionwright::detail {

namespace {
constexpr size_t kMinChunk = 64 * 1024;

size_t roundUpPow2(size_t n) {
    size_t c = 16;
    while (c < n) c <<= 1;
    return c;
}
} // namespace

uint64_t EntryCache::hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

void EntryCache::clear() {
    text_.clear();
    text_.shrink_to_fit();
    chunks_.clear();
    used_ = chunkSize_ = 0;
    entries_.clear();
    entries_.shrink_to_fit();
    slots_.clear();
    slots_.shrink_to_fit();
    mask_ = 0;
}

char* EntryCache::reserve(size_t n) {
    if (chunks_.empty() || used_ + n > chunkSize_) {
        chunkSize_ = std::max({n, kMinChunk, chunkSize_});
        chunks_.emplace_back(new char[chunkSize_]);
        used_ = 0;
    }
    return chunks_.back().get() + used_;
}

void EntryCache::rehash(size_t capacity) {
    slots_.assign(capacity, 0);
    mask_ = capacity - 1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const uint64_t h = hash({entries_[i].key, entries_[i].keyLen});
        size_t at = size_t(h) & mask_;
        while (slots_[at]) at = (at + 1) & mask_;
        slots_[at] = (h & 0xFFFFFFFF00000000ull) | uint64_t(i + 1);
    }
}

long long EntryCache::locate(std::string_view key, uint64_t h) const {
    if (slots_.empty()) return -1;
    const uint64_t tag = h & 0xFFFFFFFF00000000ull;
    for (size_t at = size_t(h) & mask_;; at = (at + 1) & mask_) {
        const uint64_t s = slots_[at];
        if (!s) return -1;
        if ((s & 0xFFFFFFFF00000000ull) == tag) {
            const size_t i = size_t(s & 0xFFFFFFFFull) - 1;
            const Entry& e = entries_[i];
            if (e.keyLen == key.size() && std::memcmp(e.key, key.data(), key.size()) == 0)
                return (long long)i;
        }
    }
}

void EntryCache::insert(const char* key, size_t keyLen, uint64_t h, const char* value,
                        size_t valueLen) {
    if ((entries_.size() + 1) * 4 > slots_.size() * 3) rehash(roundUpPow2((entries_.size() + 1) * 2));
    entries_.push_back({key, value, keyLen, valueLen});
    size_t at = size_t(h) & mask_;
    while (slots_[at]) at = (at + 1) & mask_;
    slots_[at] = (h & 0xFFFFFFFF00000000ull) | uint64_t(entries_.size());
}

void EntryCache::put(std::string_view key, bool keyIsStable, const char* value, size_t valueLen) {
    const uint64_t h = hash(key);
    const long long i = locate(key, h);
    if (i >= 0) {
        entries_[size_t(i)].value = value;
        entries_[size_t(i)].valueLen = valueLen;
        return;
    }
    const char* k = key.data();
    if (!keyIsStable) {
        char* copy = reserve(key.size());
        std::memcpy(copy, key.data(), key.size());
        commit(key.size());
        k = copy;
    }
    insert(k, key.size(), h, value, valueLen);
}

void EntryCache::load(std::string text) {
    clear();
    text_ = std::move(text);
    const char* p = text_.data();
    const char* const end = p + text_.size();
    size_t lines = 1;
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', size_t(end - q))));
         ++q)
        ++lines;
    rehash(roundUpPow2(lines + lines / 2 + 16));
    entries_.reserve(lines + 64);
    chunkSize_ = std::max(kMinChunk, text_.size());
    std::string_view heading;
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* lineEnd = nl ? nl : end;
        if (lineEnd > p) {
            const char* comma = static_cast<const char*>(std::memchr(p, ',', size_t(lineEnd - p)));
            if (!comma) {
                heading = std::string_view(p, size_t(lineEnd - p));
            } else {
                const std::string_view name(p, size_t(comma - p));
                const char* value = comma + 1;
                const size_t valueLen = size_t(lineEnd - value);
                put(name, true, value, valueLen);
                if (!heading.empty()) {
                    // The heading and the name side by side in the arena; kept only when new.
                    const size_t n = heading.size() + name.size();
                    char* key = reserve(n);
                    std::memcpy(key, heading.data(), heading.size());
                    std::memcpy(key + heading.size(), name.data(), name.size());
                    const uint64_t h = hash({key, n});
                    const long long i = locate({key, n}, h);
                    if (i >= 0) {
                        entries_[size_t(i)].value = value;
                        entries_[size_t(i)].valueLen = valueLen;
                    } else {
                        commit(n);
                        insert(key, n, h, value, valueLen);
                    }
                }
            }
        }
        p = lineEnd + 1;
    }
}

bool EntryCache::find(std::string_view section, std::string_view name,
                      std::string_view& value) const {
    if (entries_.empty()) return false;
    std::string_view key = name;
    if (!section.empty()) {
        scratch_.assign(section);
        scratch_.append(name);
        key = scratch_;
    }
    const long long i = locate(key, hash(key));
    if (i < 0) return false;
    value = std::string_view(entries_[size_t(i)].value, entries_[size_t(i)].valueLen);
    return true;
}

void EntryCache::set(std::string_view section, std::string_view name, std::string_view value) {
    char* v = reserve(value.size());
    std::memcpy(v, value.data(), value.size());
    commit(value.size());
    scratch_.assign(section);
    scratch_.append(name);
    put(scratch_, false, v, value.size());
}

} // namespace ionwright::detail
