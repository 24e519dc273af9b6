/*
 * Indexes a parameter text in an open-addressing hash table whose key is section and name read as
 * one text, so "AB" + "C" and "A" + "BC" are the same key. load() cuts the text into lines and
 * passes them to store(), which appends to entries_ and puts a tag and an index into slots_.
 * find() and set() look keys up through locate(), and set() adds copied texts by way of store().
 * Entries hold bare pointers into text_ or owned_, so those bytes must stay in place until clear()
 * drops them together with the entries.
 */
#include <ionwright/paramfile/detail/EntryCache.h>

#include <cstring>
#include <random>

namespace ionwright::detail {

namespace {
constexpr uint64_t kP1 = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kP2 = 0xC2B2AE3D27D4EB4Full;
// Slot positions come from the low bits of a hash and tags from the high 32, so entries that
// compete for one slot usually still differ in their tag.
constexpr uint64_t kTagMask = 0xFFFFFFFF00000000ull;

// r must lie between 1 and 63, because shifting a 64-bit value by 64 is undefined.
inline uint64_t rotl(uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}
inline uint64_t mix(uint64_t h, uint64_t w) {
    return rotl(h ^ (w * kP1), 31) * kP2;
}
// The copy allows p to have any alignment.
inline uint64_t load64(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The table size must be a power of two because mask_ = capacity - 1 replaces a division; 17 gives
// 32, and anything up to 16 gives 16.
size_t roundUpPow2(size_t n) {
    size_t c = 16;
    while (c < n)
        c <<= 1;
    return c;
}
} // namespace

EntryCache::EntryCache() {
    // A seed of its own per process keeps crafted files from piling keys onto one slot.
    static const uint64_t seed = (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
    seed_ = seed;
}

// Bytes that do not fill a word wait in `word`, first byte lowest, which is how load64 reads them
// on a little-endian machine. "abc" followed by "defgh" therefore mixes the same single word as
// "abcdefgh".
void EntryCache::Hasher::update(const char* p, size_t n) {
    total += n;
    while (pending && n) {
        word |= uint64_t(static_cast<unsigned char>(*p++)) << (8 * pending);
        --n;
        if (++pending == 8) {
            h = mix(h, word);
            word = 0;
            pending = 0;
        }
    }
    // Here either no byte is waiting or the input is used up, so whole words can be read directly.
    for (; n >= 8; p += 8, n -= 8)
        h = mix(h, load64(p));
    for (; n; --n, ++pending)
        word |= uint64_t(static_cast<unsigned char>(*p++)) << (8 * pending);
}

// At most seven bytes wait in `word`, which leaves its top byte free for the low byte of the
// length. The state is not changed, so a hasher can be finished and still be continued.
uint64_t EntryCache::Hasher::finish() const {
    uint64_t x = mix(h, word ^ (total << 56)) ^ total;
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
}

uint64_t EntryCache::hashOf(std::string_view a, std::string_view b) const {
    Hasher s = start();
    s.update(a.data(), a.size());
    s.update(b.data(), b.size());
    return s.finish();
}

// Views and pointers into text_ and owned_ go in the same call as the texts, so no entry outlives
// its bytes.
void EntryCache::clear() {
    text_ = std::string();
    headings_ = {};
    owned_.clear();
    entries_ = {};
    slots_ = {};
    mask_ = 0;
    lastHit_ = 0;
}

// With heading "AB" and name "C" against "A" and "BC", the steps compare one byte each: A, B, then
// C. The side whose piece is used up moves on to its next piece, and an empty piece is passed over
// with n = 0.
bool EntryCache::matches(const Entry& e, std::string_view a, std::string_view b) const {
    const std::string_view h = headingOf(e);
    if (h.size() + e.nameLen != a.size() + b.size())
        return false;
    // Compare the two texts side by side, piece against piece.
    std::string_view x[2] = {h, std::string_view(e.name, e.nameLen)};
    std::string_view y[2] = {a, b};
    int i = 0, j = 0;
    size_t xi = 0, yj = 0;
    while (i < 2 && j < 2) {
        const size_t n = std::min(x[i].size() - xi, y[j].size() - yj);
        if (n && std::memcmp(x[i].data() + xi, y[j].data() + yj, n) != 0)
            return false;
        xi += n;
        yj += n;
        if (xi == x[i].size())
            ++i, xi = 0;
        if (yj == y[j].size())
            ++j, yj = 0;
    }
    return true;
}

// Returns the entry index or -1. Probing ends at the first empty slot, so the table must never be
// full; store() sees to that.
long long EntryCache::locate(std::string_view a, std::string_view b, uint64_t h) const {
    if (slots_.empty())
        return -1;
    const uint64_t tag = h & kTagMask;
    for (size_t at = size_t(h) & mask_;; at = (at + 1) & mask_) {
        const uint64_t s = slots_[at];
        if (!s)
            return -1;
        // The tag spares most visits to entries_, but equal tags prove nothing, so the texts
        // decide.
        if ((s & kTagMask) == tag) {
            const size_t i = size_t(s & 0xFFFFFFFFull) - 1;
            if (matches(entries_[i], a, b))
                return (long long)i;
        }
    }
}

// Keys in entries_ are unique, so each one takes the next free slot without a comparison. The
// hashes are computed again because a slot keeps only their upper half.
void EntryCache::rehash(size_t capacity) {
    slots_.assign(capacity, 0);
    mask_ = capacity - 1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const uint64_t h = hashOf(headingOf(e), {e.name, e.nameLen});
        size_t at = size_t(h) & mask_;
        while (slots_[at])
            at = (at + 1) & mask_;
        slots_[at] = (h & kTagMask) | uint64_t(i + 1);
    }
}

void EntryCache::prefetch(uint64_t h) const {
    if (!slots_.empty())
        __builtin_prefetch(&slots_[size_t(h) & mask_]);
}

// `h` must be the hash of heading followed by name, and `name` and `value` must point to bytes
// that the cache keeps. A known key keeps its place and takes the new value, so the last of
// several equal entries wins; for a bare name that holds across all headings.
void EntryCache::store(uint32_t heading, std::string_view name, uint64_t h, const char* value,
                       uint32_t valueLen) {
    const std::string_view hv =
        heading == kNoHeading ? std::string_view() : std::string_view(headings_[heading]);
    const long long i = locate(hv, name, h);
    if (i >= 0) {
        entries_[size_t(i)].value = value;
        entries_[size_t(i)].valueLen = valueLen;
        return;
    }
    // Keeps the table at most three quarters full: 16 slots take 12 entries, and the 13th grows
    // the table to 32. This comes before the append, since rehash() would otherwise slot the new
    // entry a second time.
    if ((entries_.size() + 1) * 4 > slots_.size() * 3)
        rehash(roundUpPow2((entries_.size() + 1) * 2));
    entries_.push_back({name.data(), value, uint32_t(name.size()), valueLen, heading});
    size_t at = size_t(h) & mask_;
    while (slots_[at])
        at = (at + 1) & mask_;
    slots_[at] = (h & kTagMask) | uint64_t(entries_.size());
}

void EntryCache::load(std::string text) {
    clear();
    text_ = std::move(text);
    // Pointers are taken only after the move, because a short string may change its address when
    // moved.
    const char* p = text_.data();
    const char* const end = p + text_.size();
    size_t lines = 1;
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', size_t(end - q))));
         ++q)
        ++lines;
    // A line under a heading can add two entries, so this is a starting size, and store() grows
    // the table when it runs short.
    rehash(roundUpPow2(lines + lines / 2 + 16));
    entries_.reserve(lines + 64);

    // Lines go in batches: hash a batch and prefetch its slots, then store it.
    struct Pending {
        std::string_view name;
        const char* value;
        uint32_t valueLen;
        uint32_t heading;
        uint64_t bare, keyed;
    };
    constexpr size_t kBatch = 16;
    Pending batch[kBatch];
    uint32_t heading = kNoHeading;
    Hasher headingState = start();
    while (p < end) {
        size_t n = 0;
        while (n < kBatch && p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* lineEnd = nl ? nl : end;
            const char* line = p;
            const size_t len = size_t(lineEnd - line);
            const char* comma =
                len ? static_cast<const char*>(std::memchr(line, ',', len)) : nullptr;
            // A new heading applies to the lines after it: store the batch before it first.
            if (len && !comma && n)
                break;
            // A heading that ended the batch has not moved p, so the next batch reads it again
            // with n = 0. Without a final line feed p ends beyond `end`, which still stops both
            // loops.
            p = lineEnd + 1;
            // Entry lengths are 32 bits wide, so a longer line is skipped.
            if (len == 0 || len > 0xFFFFFFFFu)
                continue;
            if (!comma) {
                heading = uint32_t(headings_.size());
                headings_.emplace_back(line, len);
                headingState = start();
                headingState.update(line, len);
                continue;
            }
            Pending& e = batch[n++];
            // Only the first comma splits: "Gain,1,2" gives the name "Gain" and the value "1,2".
            e.name = std::string_view(line, size_t(comma - line));
            e.value = comma + 1;
            e.valueLen = uint32_t(lineEnd - e.value);
            e.heading = heading;
            Hasher bare = start();
            bare.update(e.name.data(), e.name.size());
            e.bare = bare.finish();
            // Continues from a copy of the heading's state, so a long heading is hashed once and
            // not for each of its lines.
            Hasher keyed = headingState;
            keyed.update(e.name.data(), e.name.size());
            e.keyed = heading == kNoHeading ? e.bare : keyed.finish();
            prefetch(e.keyed);
        }
        for (size_t i = 0; i < n; ++i) {
            const Pending& e = batch[i];
            store(kNoHeading, e.name, e.bare, e.value, e.valueLen);
            if (e.heading != kNoHeading)
                store(e.heading, e.name, e.keyed, e.value, e.valueLen);
        }
    }
}

// The returned view stays valid until clear() or load(); a later set() of the same key leaves the
// old bytes in owned_.
bool EntryCache::find(std::string_view section, std::string_view name,
                      std::string_view& value) const {
    if (entries_.empty())
        return false;
    // Reads in file order find their entry right after the previous one.
    for (size_t i = lastHit_ + 1; i < entries_.size() && i <= lastHit_ + 3; ++i) {
        // Under a heading, a line adds its bare entry, if that name is new, and then its keyed
        // one. The keyed entry of the next line is thus usually one or two places on, inside this
        // window of three.
        if (matches(entries_[i], section, name)) {
            lastHit_ = i;
            value = std::string_view(entries_[i].value, entries_[i].valueLen);
            return true;
        }
    }
    const long long i = locate(section, name, hashOf(section, name));
    if (i < 0)
        return false;
    lastHit_ = size_t(i);
    value = std::string_view(entries_[size_t(i)].value, entries_[size_t(i)].valueLen);
    return true;
}

void EntryCache::set(std::string_view section, std::string_view name, std::string_view value) {
    // Copies of the texts live in the deque, which keeps them in place as it grows. Reading the
    // same entry again stores nothing new.
    const uint64_t h = hashOf(section, name);
    const long long i = locate(section, name, h);
    if (i >= 0) {
        Entry& e = entries_[size_t(i)];
        if (std::string_view(e.value, e.valueLen) != value) {
            const std::string& v = owned_.emplace_back(value);
            e.value = v.data();
            e.valueLen = uint32_t(v.size());
        }
        return;
    }
    const std::string& v = owned_.emplace_back(value);
    const std::string& n = owned_.emplace_back(name);
    uint32_t heading = kNoHeading;
    if (!section.empty()) {
        // Only the latest heading is checked for reuse; a repeated heading text does no harm,
        // since keys are compared by text and not by heading index.
        if (headings_.empty() || headings_.back() != section)
            headings_.emplace_back(owned_.emplace_back(section));
        heading = uint32_t(headings_.size() - 1);
    }
    store(heading, n, h, v.data(), uint32_t(v.size()));
}

} // namespace ionwright::detail
