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
            const std::uint64_t left = bodyLength_ - filled_;
            if (keepBody_) return {body_.get() + filled_, static_cast<std::size_t>(left)};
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

// Room for a body of `length` bytes; false when the machine has none, and
// the body is then read past like one that is not wanted.
bool PageRecordReader::bodyBufferFor(std::uint64_t length) {
    if (length <= bodyCapacity_) return true;
    if (length > kMaxPageRecordBody || length > std::numeric_limits<std::size_t>::max() / 2) return false;
    body_.reset();
    bodyCapacity_ = 0;
    // Not value-initialised: every byte is written before it is read.
    body_.reset(new (std::nothrow) char[static_cast<std::size_t>(length)]);
    if (!body_) return false;
    bodyCapacity_ = static_cast<std::size_t>(length);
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
