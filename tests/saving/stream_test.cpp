#include <gtest/gtest.h>

#include <cstdint>

#include "saving/saving_fixture.hpp"

namespace tavrine::test {
namespace {

using Stream = SavingFixture;

TEST_F(Stream, A256MiBSaveArrivesByteForByte) {
    constexpr std::size_t kChunkBytes = 3 << 18;  // 768 KiB: 1 MiB of Base64
    constexpr std::size_t kTotal = std::size_t{256} << 20;

    start("big", "big.bin");
    Sha256 sent;
    std::string bytes(kChunkBytes, '\0');
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (std::size_t done = 0; done < kTotal; done += bytes.size()) {
        bytes.resize(std::min(kChunkBytes, kTotal - done));
        for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            std::memcpy(bytes.data() + i, &state, 8);
        }
        sent.update(bytes);
        chunk("big", base64(bytes));
    }
    end("big", true);

    ASSERT_FALSE(offered().empty());
    EXPECT_EQ(std::filesystem::file_size(offered()), kTotal);
    EXPECT_EQ(sha256OfFile(offered()), sent.hex());
}

}  // namespace
}  // namespace tavrine::test
