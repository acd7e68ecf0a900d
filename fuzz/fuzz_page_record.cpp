// Arbitrary bytes from a web process through the page-channel reader: it
// never reads outside what it was given, and the records it delivers do not
// depend on how the socket split the bytes (the first input byte sets the
// size of the pieces).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gtk/rules/page_record.hpp"

namespace {

std::vector<std::string> readAll(std::string_view bytes, std::size_t piece) {
    std::vector<std::string> records;
    tavrine::gtk::PageRecordReader reader(
        [](std::string_view handler, std::string_view, bool) { return !handler.starts_with("x"); },
        [&](const tavrine::gtk::PageRecord& record) {
            records.push_back(std::string(record.handlerName) + '\n' + std::string(record.frameAddress) + '\n' +
                              (record.mainFrame ? "1" : "0") + std::string(record.json));
        });
    while (!bytes.empty()) {
        auto space = reader.space();
        if (space.empty()) break;
        const std::size_t count = std::min({piece, space.size(), bytes.size()});
        std::memcpy(space.data(), bytes.data(), count);
        reader.received(count);
        bytes.remove_prefix(count);
    }
    if (reader.failed()) records.push_back("failed");
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] % 31 + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (readAll(bytes, piece) != readAll(bytes, bytes.size() + 1)) std::abort();
    return 0;
}
