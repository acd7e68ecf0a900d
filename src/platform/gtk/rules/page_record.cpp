#include "platform/gtk/rules/page_record.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace tavrine::gtk {
namespace {

// A body buffer up to this size is kept for the next record: saves come in
// chunks of about 1 MiB, and a fresh buffer each time costs its page faults.
// A larger one goes with its record, so one huge message leaves nothing.
constexpr std::size_t kKeptBodyCapacity = 4 * 1024 * 1024;

constexpr std::uint8_t kMainFrameFlag = 1;

template <class T>
T fieldAt(const std::array<char, kPageRecordHeaderSize>& header, std::size_t offset) {
    T value;
    std::memcpy(&value, header.data() + offset, sizeof value);
    return value;
}

template <class T>
void putAt(std::array<char, kPageRecordHeaderSize>& header, std::size_t offset, T value) {
    std::memcpy(header.data() + offset, &value, sizeof value);
}

}  // namespace

std::array<char, kPageRecordHeaderSize> pageRecordHeader(std::size_t handlerLength, std::size_t addressLength,
                                                         std::uint64_t bodyLength, bool mainFrame) {
    std::array<char, kPageRecordHeaderSize> header{};
    putAt(header, 0, static_cast<std::uint32_t>(handlerLength));
    putAt(header, 4, static_cast<std::uint32_t>(addressLength));
    putAt(header, 8, bodyLength);
    putAt(header, 16, static_cast<std::uint8_t>(mainFrame ? kMainFrameFlag : 0));
    return header;
}

PageRecordReader::PageRecordReader(Wanted wanted, Deliver deliver)
    : wanted_(std::move(wanted)), deliver_(std::move(deliver)) {}

std::span<char> PageRecordReader::space() {
    switch (part_) {
        case Part::header:
            return std::span(header_).subspan(filled_);
        case Part::names:
            return std::span(names_).subspan(filled_);
        case Part::body: {
            if (keepBody_ && filled_ == bodyCapacity_) growBody();
            if (keepBody_) return {body_.get() + filled_, std::min<std::size_t>(bodyCapacity_, bodyLength_) - filled_};
            const std::uint64_t left = bodyLength_ - filled_;
            return std::span(scratch_).first(static_cast<std::size_t>(std::min<std::uint64_t>(left, scratch_.size())));
        }
        case Part::failed:
            break;
    }
    return {};
}

void PageRecordReader::received(std::size_t count) {
    if (part_ == Part::failed) return;
    filled_ += count;
    switch (part_) {
        case Part::header:
            if (filled_ == header_.size()) headerDone();
            break;
        case Part::names:
            if (filled_ == names_.size()) namesDone();
            break;
        case Part::body:
            if (filled_ == bodyLength_) bodyDone();
            break;
        case Part::failed:
            break;
    }
}

void PageRecordReader::headerDone() {
    handlerLength_ = fieldAt<std::uint32_t>(header_, 0);
    addressLength_ = fieldAt<std::uint32_t>(header_, 4);
    bodyLength_ = fieldAt<std::uint64_t>(header_, 8);
    const auto flags = fieldAt<std::uint8_t>(header_, 16);
    const bool padded = std::all_of(header_.begin() + 17, header_.end(), [](char c) { return c == 0; });
    if (handlerLength_ > kMaxPageRecordHandler || addressLength_ > kMaxPageRecordAddress ||
        (flags & ~kMainFrameFlag) != 0 || !padded) {
        part_ = Part::failed;
        return;
    }
    mainFrame_ = (flags & kMainFrameFlag) != 0;
    filled_ = 0;
    names_.resize(handlerLength_ + addressLength_);
    part_ = Part::names;
    if (names_.empty()) namesDone();
}

void PageRecordReader::namesDone() {
    const std::string_view names(names_);
    keepBody_ = wanted_(names.substr(0, handlerLength_), names.substr(handlerLength_), mainFrame_) &&
                bodyBufferFor(bodyLength_);
    filled_ = 0;
    part_ = Part::body;
    if (bodyLength_ == 0) bodyDone();
}

// Room for the first bytes of a body of `length` bytes: all of it up to the
// size a kept buffer may have, beyond that only as the bytes arrive
// (growBody), so that a length the web process merely announces reserves no
// memory. False for a body longer than any a page can post, or when the
// machine has no room; the body is then read past like one that is not wanted.
bool PageRecordReader::bodyBufferFor(std::uint64_t length) {
    if (length > kMaxPageRecordBody || length > std::numeric_limits<std::size_t>::max() / 2) return false;
    const auto first = static_cast<std::size_t>(std::min<std::uint64_t>(length, kKeptBodyCapacity));
    if (first <= bodyCapacity_) return true;
    return resizeBody(first, 0);
}

// Twice the room, up to the whole body, keeping what arrived; a body the
// machine has no room for is read past from here on.
void PageRecordReader::growBody() {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(bodyLength_, 2 * bodyCapacity_));
    if (!resizeBody(size, filled_)) keepBody_ = false;
}

bool PageRecordReader::resizeBody(std::size_t capacity, std::size_t keep) {
    // Not value-initialised: every byte is written before it is read.
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[capacity]);
    if (!bytes) return false;
    if (keep > 0) std::memcpy(bytes.get(), body_.get(), keep);
    body_ = std::move(bytes);
    bodyCapacity_ = capacity;
    return true;
}

void PageRecordReader::bodyDone() {
    part_ = Part::header;
    filled_ = 0;
    if (!keepBody_) return;
    const std::string_view names(names_);
    deliver_({names.substr(0, handlerLength_), names.substr(handlerLength_), mainFrame_,
              std::string_view(body_.get(), static_cast<std::size_t>(bodyLength_))});
    if (bodyCapacity_ > kKeptBodyCapacity) {
        body_.reset();
        bodyCapacity_ = 0;
    }
    if (names_.capacity() > kKeptBodyCapacity) names_ = std::string();
}

}  // namespace tavrine::gtk
