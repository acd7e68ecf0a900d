#pragma once

// Page messages on their way from the web process to the app, on the page
// channel: a stream socket of their own, one per page, that the web process
// writes and the app reads. Each message is one record:
//
//   header   24 bytes: handler name length (u32), frame address length (u32),
//            body length (u64), flags (u8: bit 0 main frame), 7 zero bytes;
//            host byte order, both ends being one machine
//   handler  the handler's name
//   address  the frame's address as it was when the handler was installed
//   body     the message as JSON text, UTF-8
//
// The app never trusts the bytes: a web process may be compromised. A header
// that breaks the limits below ends the channel; the body is read only once
// the handler and frame are known to be wanted, and a body that is not wanted
// is read past into a small scratch buffer, never held.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tavrine::gtk {

inline constexpr std::size_t kPageRecordHeaderSize = 24;
// A handler's name is one the app registered; a frame's address is a URL,
// which browsers cap at 2 MiB.
inline constexpr std::size_t kMaxPageRecordHandler = 4096;
inline constexpr std::size_t kMaxPageRecordAddress = 2 * 1024 * 1024;
// Above the longest text a page can post (JavaScript strings stop short of
// 2^31 UTF-16 units, three bytes each at most in UTF-8): a longer body is
// read past, never allocated.
inline constexpr std::uint64_t kMaxPageRecordBody = std::uint64_t{8} << 30;

// The header of a record with these parts.
std::array<char, kPageRecordHeaderSize> pageRecordHeader(std::size_t handlerLength, std::size_t addressLength,
                                                         std::uint64_t bodyLength, bool mainFrame);

struct PageRecord {
    std::string_view handlerName;
    std::string_view frameAddress;
    bool mainFrame = false;
    std::string_view json;
};

// Reads records from the bytes of one channel as they come, in any pieces.
// Bytes go straight where they belong (the caller reads into space()), so a
// 1 MiB body is copied once, from the socket into its buffer.
class PageRecordReader {
public:
    // Whether a record from this handler and frame is read at all.
    using Wanted = std::function<bool(std::string_view handler, std::string_view frameAddress, bool mainFrame)>;
    using Deliver = std::function<void(const PageRecord&)>;

    PageRecordReader(Wanted wanted, Deliver deliver);

    // Where the next bytes from the channel go; empty once the channel broke
    // the record format.
    std::span<char> space();
    // `count` bytes were put at the start of space(); delivers the record
    // they complete, if any. The record's views live until the next call, and
    // `deliver` must not feed this reader itself.
    void received(std::size_t count);
    bool failed() const { return part_ == Part::failed; }

private:
    enum class Part { header, names, body, failed };

    void headerDone();
    void namesDone();
    void bodyDone();
    bool bodyBufferFor(std::uint64_t length);
    void growBody();
    bool resizeBody(std::size_t capacity, std::size_t keep);

    Wanted wanted_;
    Deliver deliver_;
    Part part_ = Part::header;
    std::size_t filled_ = 0;  // of the current part
    std::array<char, kPageRecordHeaderSize> header_{};
    std::size_t handlerLength_ = 0, addressLength_ = 0;
    std::uint64_t bodyLength_ = 0;
    bool mainFrame_ = false;
    bool keepBody_ = false;
    std::string names_;
    std::unique_ptr<char[]> body_;
    std::size_t bodyCapacity_ = 0;
    std::array<char, 64 * 1024> scratch_{};
};

}  // namespace tavrine::gtk
