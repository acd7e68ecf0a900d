// Page messages on the page channel: each record arrives whole and in order
// however the socket splits the bytes, a record nobody wants is read past
// without being kept, and bytes that break the format end the channel.
#include "platform/gtk/rules/page_record.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace tavrine::gtk {
namespace {

struct Sent {
    std::string handler, address;
    bool mainFrame = false;
    std::string json;
};

std::string encode(const Sent& record) {
    const auto header =
        pageRecordHeader(record.handler.size(), record.address.size(), record.json.size(), record.mainFrame);
    return std::string(header.begin(), header.end()) + record.handler + record.address + record.json;
}

// A reader that wants what `wanted` says and notes every record it delivers.
struct Channel {
    std::vector<Sent> delivered;
    std::size_t largestSpace = 0;
    PageRecordReader reader;

    explicit Channel(PageRecordReader::Wanted wanted = [](auto, auto, bool) { return true; })
        : reader(std::move(wanted), [this](const PageRecord& record) {
              delivered.push_back({std::string(record.handlerName), std::string(record.frameAddress), record.mainFrame,
                                   std::string(record.json)});
          }) {}

    // Feeds the bytes as a socket would hand them over, at most `piece` at a time.
    void feed(std::string_view bytes, std::size_t piece) {
        while (!bytes.empty()) {
            auto space = reader.space();
            if (space.empty()) return;
            largestSpace = std::max(largestSpace, space.size());
            const std::size_t count = std::min({piece, space.size(), bytes.size()});
            std::memcpy(space.data(), bytes.data(), count);
            reader.received(count);
            bytes.remove_prefix(count);
        }
    }
};

bool operator==(const Sent& a, const Sent& b) {
    return a.handler == b.handler && a.address == b.address && a.mainFrame == b.mainFrame && a.json == b.json;
}

const std::vector<Sent> kRecords = {
    {"anime", "https://app.tavrine.example/", true, R"({"t":"insets"})"},
    {"anime", "https://app.tavrine.example/player", false,
     R"({"t":"chunk","id":"s1","data":")" + std::string(200000, 'A') + "\"}"},
    {"anime", "", false, ""},
    {"", "about:blank", false, "null"},
    {"anime", "https://app.tavrine.example/ё", true, "\"\xED\xA0\x80 \xD1\x91\""},  // WTF-8 kept as sent
};

TEST(PageRecord, RecordsArriveWholeAndInOrderHoweverTheBytesAreSplit) {
    std::string stream;
    for (const auto& record : kRecords) stream += encode(record);
    for (std::size_t piece :
         {std::size_t{1}, std::size_t{7}, kPageRecordHeaderSize, std::size_t{4096}, stream.size()}) {
        Channel channel;
        channel.feed(stream, piece);
        EXPECT_FALSE(channel.reader.failed()) << "in pieces of " << piece;
        ASSERT_EQ(channel.delivered.size(), kRecords.size()) << "in pieces of " << piece;
        for (std::size_t i = 0; i < kRecords.size(); ++i)
            EXPECT_TRUE(channel.delivered[i] == kRecords[i]) << "record " << i << " in pieces of " << piece;
    }
}

TEST(PageRecord, ARecordNobodyWantsIsReadPastThroughASmallBuffer) {
    const Sent foreign{"anime", "https://ads.example/frame", false, std::string(1 << 20, 'x')};
    const Sent own = kRecords[0];
    std::vector<std::string> asked;
    Channel channel([&](std::string_view handler, std::string_view address, bool) {
        asked.emplace_back(address);
        return handler == "anime" && address.starts_with("https://app.tavrine.example/");
    });
    channel.feed(encode(foreign) + encode(own), std::numeric_limits<std::size_t>::max());
    ASSERT_EQ(channel.delivered.size(), 1u);
    EXPECT_TRUE(channel.delivered[0] == own);
    EXPECT_EQ(asked, (std::vector<std::string>{foreign.address, own.address}));
    EXPECT_LE(channel.largestSpace, 64u * 1024) << "the foreign megabyte was held whole";
}

TEST(PageRecord, ABodyLargerThanTheMachineCanHoldIsReadPastNotAllocated) {
    const auto header = pageRecordHeader(5, 0, std::uint64_t{1} << 62, false);
    Channel channel;
    channel.feed(std::string(header.begin(), header.end()) + "anime", std::numeric_limits<std::size_t>::max());
    EXPECT_FALSE(channel.reader.failed());
    EXPECT_LE(channel.reader.space().size(), 64u * 1024);
    EXPECT_TRUE(channel.delivered.empty());
}

// A length is only what the web process says: room is taken as the bytes
// come, so a body that is announced and never sent holds a few MiB at most,
// and one that does come, however long, arrives whole.
TEST(PageRecord, RoomForABodyGrowsWithTheBytesThatCome) {
    const auto header = pageRecordHeader(5, 0, std::uint64_t{6} << 30, false);
    Channel announced;
    announced.feed(std::string(header.begin(), header.end()) + "anime" + "{\"t\":", 4096);
    EXPECT_LE(announced.largestSpace, 4u << 20);

    const Sent large{"anime", "https://app.tavrine.example/", true, std::string(9 << 20, 'B')};
    for (std::size_t piece : {std::size_t{65536}, std::size_t{3} << 20}) {
        Channel channel;
        channel.feed(encode(large) + encode(kRecords[0]), piece);
        ASSERT_EQ(channel.delivered.size(), 2u) << "in pieces of " << piece;
        EXPECT_TRUE(channel.delivered[0] == large);
        EXPECT_TRUE(channel.delivered[1] == kRecords[0]);
    }
}

TEST(PageRecord, AHeaderOutsideTheFormatEndsTheChannel) {
    struct Case {
        const char* what;
        std::array<char, kPageRecordHeaderSize> header;
    };
    auto withByte = [](std::size_t at, char value) {
        auto header = pageRecordHeader(5, 10, 2, true);
        header[at] = value;
        return header;
    };
    const Case cases[] = {
        {"a handler name longer than any registered", pageRecordHeader(kMaxPageRecordHandler + 1, 0, 0, false)},
        {"an address longer than any URL", pageRecordHeader(5, kMaxPageRecordAddress + 1, 0, false)},
        {"an unknown flag", withByte(16, 3)},
        {"padding that is not zero", withByte(23, 1)},
    };
    for (const auto& c : cases) {
        Channel channel;
        channel.feed(std::string(c.header.begin(), c.header.end()) + encode(kRecords[0]), 1);
        EXPECT_TRUE(channel.reader.failed()) << c.what;
        EXPECT_TRUE(channel.reader.space().empty()) << c.what;
        EXPECT_TRUE(channel.delivered.empty()) << c.what;
    }
}

}  // namespace
}  // namespace tavrine::gtk
