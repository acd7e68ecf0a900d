// The readers of page-message text on the two messages that matter: a save's
// 1 MiB chunk and a small control message. parsePageJson is the app's reader;
// simdjson (reading from a padded copy kept between messages, then making the
// same values) and nlohmann's own parser are the yardsticks.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gtk/rules/page_json.hpp"

namespace {

using tavrine::JsValue;

// A chunk as saving.js sends it: 768 KiB of file as 1 MiB of Base64.
const std::string& chunkMessage() {
    static const std::string text = [] {
        static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string data(1 << 20, 'A');
        std::uint64_t state = 0x2545F4914F6CDD1Du;
        for (char& c : data) {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            c = kAlphabet[state % 64];
        }
        return R"({"t":"chunk","id":"sk2j4h5g6f71719936000000","data":")" + data + "\"}";
    }();
    return text;
}

const std::string& smallMessage() {
    static const std::string text =
        R"({"t":"saveStart","id":"sk2j4h5g6f71719936000000","name":"Сезон 2, серия 7.mp4","mime":"video/mp4"})";
    return text;
}

const std::string& message(const benchmark::State& state) {
    return state.range(0) == 0 ? chunkMessage() : smallMessage();
}

void PageJson(benchmark::State& state) {
    const std::string& text = message(state);
    for (auto _ : state) {
        auto value = tavrine::gtk::parsePageJson(text);
        if (!value) state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

JsValue converted(simdjson::dom::element element) {
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
        case Type::ARRAY: {
            JsValue list = JsValue::array();
            for (simdjson::dom::element item : simdjson::dom::array(element)) list.push_back(converted(item));
            return list;
        }
        case Type::OBJECT: {
            JsValue object = JsValue::object();
            for (simdjson::dom::key_value_pair field : simdjson::dom::object(element))
                object[std::string(field.key)] = converted(field.value);
            return object;
        }
        case Type::INT64: {
            const auto value = std::int64_t(element);
            return value >= 0 ? JsValue(static_cast<std::uint64_t>(value)) : JsValue(value);
        }
        case Type::UINT64:
            return JsValue(std::uint64_t(element));
        case Type::DOUBLE:
            return JsValue(double(element));
        case Type::STRING:
            return JsValue(std::string(std::string_view(element)));
        case Type::BOOL:
            return JsValue(bool(element));
        case Type::NULL_VALUE:
            break;
    }
    return JsValue(nullptr);
}

// simdjson as the app used it: a padded copy and a parser kept between
// messages, and the same values made of what it read.
void Simdjson(benchmark::State& state) {
    const std::string& text = message(state);
    simdjson::dom::parser parser;
    std::vector<char> padded;
    for (auto _ : state) {
        if (padded.size() < text.size() + simdjson::SIMDJSON_PADDING)
            padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
        std::memcpy(padded.data(), text.data(), text.size());
        std::memset(padded.data() + text.size(), 0, simdjson::SIMDJSON_PADDING);
        simdjson::dom::element document;
        if (parser.parse(padded.data(), text.size(), false).get(document) != simdjson::SUCCESS)
            state.SkipWithError("unreadable");
        JsValue value = converted(document);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Nlohmann(benchmark::State& state) {
    const std::string& text = message(state);
    for (auto _ : state) {
        JsValue value = JsValue::parse(text, nullptr, false);
        if (value.is_discarded()) state.SkipWithError("unreadable");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// 0: the 1 MiB chunk; 1: the small message.
BENCHMARK(PageJson)->ArgName("small")->Arg(0)->Arg(1);
BENCHMARK(Simdjson)->ArgName("small")->Arg(0)->Arg(1);
BENCHMARK(Nlohmann)->ArgName("small")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
