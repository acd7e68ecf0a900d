// The whole chunk step as the dispatcher runs it (a page message in, bytes on
// disk) against a bare loop that decodes the same chunks and write()s them.
// One iteration is one save of kChunks chunks; opening and ending the save
// (or the file) is left out of the timing on both sides.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_app.hpp"
#include "saving/base64.hpp"

namespace {

using tavrine::JsValue;
using tavrine::ScriptMessage;

constexpr std::size_t kChunks = 32;
constexpr std::size_t kChunkBytes = 3 << 18;  // 768 KiB, that is 1 MiB of Base64

const std::vector<std::string>& texts() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> list(kChunks);
        std::string bytes(kChunkBytes, '\0');
        std::uint64_t state = 0x9E3779B97F4A7C15u;
        for (auto& text : list) {
            tavrine::bench::fillRandom(bytes, state);
            tavrine::bench::encodeBase64(bytes, text);
        }
        return list;
    }();
    return all;
}

std::int64_t textBytes() {
    std::int64_t total = 0;
    for (auto& text : texts()) total += static_cast<std::int64_t>(text.size());
    return total;
}

void DispatcherChunkStep(benchmark::State& state) {
    tavrine::bench::BenchApp app;
    // The messages as the platform hands them over, made before the clock runs.
    std::vector<ScriptMessage> messages;
    for (auto& text : texts()) {
        ScriptMessage message;
        message.name = "anime";
        message.body = JsValue{{"t", "chunk"}, {"id", "s1"}, {"data", text}};
        message.frameInfo.request.url = tavrine::Url::parse("https://app.tavrine.example/app");
        messages.push_back(std::move(message));
    }
    for (auto _ : state) {
        state.PauseTiming();
        app.post({{"t", "saveStart"}, {"id", "s1"}, {"name", "bench.bin"}});
        state.ResumeTiming();
        for (auto& message : messages) app.controller->didReceiveScriptMessage(message);
        state.PauseTiming();
        app.post({{"t", "saveEnd"}, {"id", "s1"}, {"ok", false}});
        app.device.queue->drain();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * textBytes());
}

void BareDecodeAndWrite(benchmark::State& state) {
    tavrine::bench::BenchApp app;  // the same temporary folder as the app's saves
    // A folder of its own for each file, made and removed untimed, as a save's is.
    const std::string folder = (app.device.files->temporaryDirectory().value() / "bare").string();
    const std::string path = folder + "/bench.bin";
    std::vector<std::byte> buffer(tavrine::base64DecodedCapacity(texts().front().size()));
    for (auto _ : state) {
        state.PauseTiming();
        ::mkdir(folder.c_str(), 0755);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        state.ResumeTiming();
        for (auto& text : texts()) {
            auto size = tavrine::decodeBase64(text, buffer);
            if (!size || ::write(fd, buffer.data(), *size) != static_cast<ssize_t>(*size))
                state.SkipWithError("decode or write failed");
        }
        state.PauseTiming();
        ::close(fd);
        ::unlink(path.c_str());
        ::rmdir(folder.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * textBytes());
}

BENCHMARK(DispatcherChunkStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareDecodeAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
