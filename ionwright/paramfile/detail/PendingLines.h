#pragma once
// The output lines of a parameter file waiting for Close(true): one text in a few large
// chunks, each line written in place and never split across chunks, so collecting hundreds of
// thousands of lines costs neither reallocation nor a copy per line.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ionwright::detail {

class PendingLines {
public:
    // Room for n more bytes in one piece; write there, then commit the end of what was written.
    char* reserve(size_t n) {
        if (chunks_.empty() || chunks_.back().size - chunks_.back().used < n)
            grow(n);
        return chunks_.back().data.get() + chunks_.back().used;
    }
    void commit(const char* end) {
        Chunk& c = chunks_.back();
        c.used = size_t(end - c.data.get());
        ++lines_;
    }
    void commitLines(const char* end, uint32_t lines) {
        chunks_.back().used = size_t(end - chunks_.back().data.get());
        lines_ += lines;
    }
    uint32_t lines() const { return lines_; }
    bool empty() const { return lines_ == 0; }
    void clear() {
        chunks_.clear();
        lines_ = 0;
    }
    template <class F> void forEachPiece(F&& f) const {
        for (const Chunk& c : chunks_)
            if (c.used)
                f(std::string_view(c.data.get(), c.used));
    }

private:
    struct Chunk {
        std::unique_ptr<char[]> data;
        size_t size;
        size_t used;
    };
    void grow(size_t n) {
        // Chunks double from 64 KiB to 8 MiB: small files stay small, large ones take few.
        size_t size = chunks_.empty() ? size_t(64) << 10 : chunks_.back().size * 2;
        if (size > (size_t(8) << 20))
            size = size_t(8) << 20;
        if (size < n)
            size = n;
        chunks_.push_back({std::unique_ptr<char[]>(new char[size]), size, 0});
    }
    std::vector<Chunk> chunks_;
    uint32_t lines_ = 0;
};

} // namespace ionwright::detail
