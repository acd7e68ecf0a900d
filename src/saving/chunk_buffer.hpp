#pragma once

#include <cstddef>
#include <memory>
#include <span>

namespace tavrine {

// Room for one decoded chunk, kept from chunk to chunk: a fresh buffer per
// 1 MiB chunk cost its page faults every time, a tenth of the chunk step.
// Chunks are decoded one at a time, so one buffer serves every open save; a
// room larger than a few chunks is let go once used.
class ChunkBuffer {
public:
    std::span<std::byte> room(std::size_t size);
    // Lets the buffer go when it grew beyond what chunks need.
    void trim();

private:
    static constexpr std::size_t kKeptCapacity = 4 * 1024 * 1024;
    std::unique_ptr<std::byte[]> bytes_;
    std::size_t capacity_ = 0;
};

}  // namespace tavrine
