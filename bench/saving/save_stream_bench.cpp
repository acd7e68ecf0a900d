// Streams a 1 GiB save in 1 MiB chunks through the dispatcher and reports how
// far the process's peak resident memory grew while it ran.
// Usage: bench_save_stream [file MiB, default 1024] [file bytes per chunk, default 1048576]
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_app.hpp"

namespace {

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t totalMiB = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    const std::size_t totalBytes = totalMiB << 20;
    const std::size_t chunkBytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : std::size_t{1} << 20;
    if (totalBytes == 0 || chunkBytes == 0) return 2;

    tavrine::bench::BenchApp app;
    std::string bytes(chunkBytes, '\0');
    std::string text;
    std::uint64_t seed = 0x9E3779B97F4A7C15u;
    const long before = peakResidentKiB();

    app.post({{"t", "saveStart"}, {"id", "big"}, {"name", "big.bin"}});
    const auto file = app.controller->saves.at("big")->url;
    std::size_t chunks = 0;
    const auto started = std::chrono::steady_clock::now();
    for (std::size_t done = 0; done < totalBytes; done += bytes.size(), ++chunks) {
        bytes.resize(std::min(chunkBytes, totalBytes - done));
        tavrine::bench::fillRandom(bytes, seed);
        tavrine::bench::encodeBase64(bytes, text);
        // The message is made the way the platform makes it: a fresh page
        // value for each chunk, handed over and dropped.
        app.post({{"t", "chunk"}, {"id", "big"}, {"data", text}});
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto written = std::filesystem::file_size(file);
    app.post({{"t", "saveEnd"}, {"id", "big"}, {"ok", false}});
    app.device.queue->drain();
    const long after = peakResidentKiB();

    std::printf("file bytes written:      %zu of %zu (%zu chunks of %zu bytes, %zu Base64 characters)\n",
                static_cast<std::size_t>(written), totalBytes, chunks, chunkBytes, (chunkBytes + 2) / 3 * 4);
    std::printf("time (encode + chunk step): %.2f s\n", seconds);
    std::printf("peak RSS before stream:  %ld KiB\n", before);
    std::printf("peak RSS after stream:   %ld KiB\n", after);
    std::printf("peak growth:             %.2f MiB (limit 32 MiB)\n", static_cast<double>(after - before) / 1024.0);
    return written == totalBytes && after - before <= 32 * 1024 ? 0 : 1;
}
