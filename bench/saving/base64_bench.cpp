// Strict Base64 decoding against GLib's lenient decoder, on the same 1 MiB
// texts in the same run.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "saving/base64.hpp"

namespace {

constexpr std::size_t kTextBytes = 1 << 20;

// 1 MiB of Base64 text (768 KiB of random bytes), the size the site sends.
const std::string& input() {
    static const std::string text = [] {
        std::string bytes(kTextBytes / 4 * 3, '\0');
        std::uint64_t state = 0x2545F4914F6CDD1Du;
        for (std::size_t i = 0; i < bytes.size(); i += 8) {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            std::memcpy(bytes.data() + i, &state, 8);
        }
        gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
        std::string result(encoded);
        g_free(encoded);
        return result;
    }();
    return text;
}

void StrictDecode(benchmark::State& state) {
    const std::string& text = input();
    std::vector<std::byte> out(tavrine::base64DecodedCapacity(text.size()));
    for (auto _ : state) {
        auto size = tavrine::decodeBase64(text, out);
        benchmark::DoNotOptimize(size);
        benchmark::DoNotOptimize(out.data());
        if (!size) state.SkipWithError("undecodable");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// GLib's one-call decoder: it copies the text and allocates the output.
void GlibDecode(benchmark::State& state) {
    const std::string& text = input();
    for (auto _ : state) {
        gsize size = 0;
        guchar* out = g_base64_decode(text.c_str(), &size);
        benchmark::DoNotOptimize(out);
        g_free(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// GLib's step decoder into a buffer made once: its decoding loop alone.
void GlibDecodeStep(benchmark::State& state) {
    const std::string& text = input();
    std::vector<guchar> out(text.size() / 4 * 3 + 3);
    for (auto _ : state) {
        gint step = 0;
        guint save = 0;
        gsize size = g_base64_decode_step(text.data(), text.size(), out.data(), &step, &save);
        benchmark::DoNotOptimize(size);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(StrictDecode);
BENCHMARK(GlibDecode);
BENCHMARK(GlibDecodeStep);

}  // namespace

BENCHMARK_MAIN();
