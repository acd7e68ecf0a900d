#include "saving/chunk_buffer.hpp"

namespace tavrine {

std::span<std::byte> ChunkBuffer::room(std::size_t size) {
    if (size > capacity_) {
        bytes_.reset();
        // Not value-initialised: the decoder writes every byte it reports.
        bytes_ = std::make_unique_for_overwrite<std::byte[]>(size);
        capacity_ = size;
    }
    return {bytes_.get(), size};
}

void ChunkBuffer::trim() {
    if (capacity_ <= kKeptCapacity) return;
    bytes_.reset();
    capacity_ = 0;
}

}  // namespace tavrine
