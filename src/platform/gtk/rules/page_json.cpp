// The one reader of page-message text. It is our own for two reasons, each
// measured or shown by a test: nlohmann's parser reads a string a character at
// a time, too slow for a save's 1 MiB chunks, and it refuses, as simdjson
// does, a string with an unpaired surrogate escape, which a page's own
// slicing of text makes and which must arrive as the page wrote it (a save's
// id is compared). Numbers are still read by nlohmann, so that they get its
// types exactly. It keeps nothing between messages: a huge message from a
// hostile frame leaves no memory behind.
#include "platform/gtk/rules/page_json.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace tavrine::gtk {
namespace {

constexpr int kMaxDepth = 1024;

bool isHighSurrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// UTF-8 of any code point up to U+10FFFF, surrogates included (as WTF-8).
void appendCodePoint(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// How many bytes from the start of text are plain string content: printable
// ASCII other than '"' and '\\'. A save's chunk is 1 MiB of Base64, all of
// it plain, so this scan is the whole of its reading. It looks at sixteen
// bytes at a time, in the compiler's portable vectors (SSE2 on x86-64, NEON
// on ARM), and finds the exact byte only in the block that holds one.
std::size_t plainRun(const char* text, std::size_t size) {
    using Block = unsigned char __attribute__((vector_size(16)));
    std::size_t at = 0;
    for (; at + sizeof(Block) <= size; at += sizeof(Block)) {
        Block block;
        std::memcpy(&block, text + at, sizeof block);
        // Below 0x20 or 0x80 and above, in one unsigned comparison.
        const auto flagged = (block == '"') | (block == '\\') | (Block(block - 0x20) >= 0x60);
        std::uint64_t halves[2];
        std::memcpy(halves, &flagged, sizeof halves);
        if (halves[0] | halves[1]) break;
    }
    for (; at < size; ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '"' || byte == '\\' || byte < 0x20 || byte >= 0x80) break;
    }
    return at;
}

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<JsValue> document() {
        JsValue out;
        if (!value(out, 0)) return std::nullopt;
        skipSpace();
        if (at_ != text_.size()) return std::nullopt;
        return out;
    }

private:
    bool value(JsValue& out, int depth) {
        skipSpace();
        if (at_ >= text_.size() || depth > kMaxDepth) return false;
        switch (text_[at_]) {
            case '{':
                return object(out, depth + 1);
            case '[':
                return array(out, depth + 1);
            case '"': {
                std::string text;
                if (!string(text)) return false;
                out = std::move(text);
                return true;
            }
            case 't':
                return word("true", true, out);
            case 'f':
                return word("false", false, out);
            case 'n':
                return word("null", nullptr, out);
            default:
                return number(out);
        }
    }

    bool object(JsValue& out, int depth) {
        ++at_;
        out = JsValue::object();
        skipSpace();
        if (take('}')) return true;
        do {
            skipSpace();
            std::string key;
            JsValue item;
            if (!string(key)) return false;
            skipSpace();
            if (!take(':') || !value(item, depth)) return false;
            // A key given twice keeps its last value, as with nlohmann.
            out.get_ref<JsValue::object_t&>().insert_or_assign(std::move(key), std::move(item));
            skipSpace();
        } while (take(','));
        return take('}');
    }

    bool array(JsValue& out, int depth) {
        ++at_;
        out = JsValue::array();
        skipSpace();
        if (take(']')) return true;
        do {
            JsValue item;
            if (!value(item, depth)) return false;
            out.push_back(std::move(item));
            skipSpace();
        } while (take(','));
        return take(']');
    }

    // Plain bytes and well-formed UTF-8 are copied in whole runs; only an
    // escape breaks a run.
    bool string(std::string& out) {
        if (!take('"')) return false;
        std::size_t from = at_;
        while (true) {
            at_ += plainRun(text_.data() + at_, text_.size() - at_);
            if (at_ >= text_.size()) return false;
            const auto byte = static_cast<unsigned char>(text_[at_]);
            if (byte >= 0x80) {
                // Text in another script runs on in UTF-8.
                do {
                    if (!utf8Sequence()) return false;
                } while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) >= 0x80);
                continue;
            }
            out.append(text_.data() + from, at_ - from);
            if (byte == '"') {
                ++at_;
                return true;
            }
            if (byte != '\\' || !escape(out)) return false;
            from = at_;
        }
    }

    // Raw text must be well-formed UTF-8, as nlohmann demands: a surrogate
    // arrives only as an escape.
    bool utf8Sequence() {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text_.data() + at_);
        const auto length = static_cast<std::int32_t>(std::min<std::size_t>(4, text_.size() - at_));
        std::int32_t next = 0;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0) return false;
        at_ += static_cast<std::size_t>(next);
        return true;
    }

    bool escape(std::string& out) {
        ++at_;
        if (at_ >= text_.size()) return false;
        const char c = text_[at_++];
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out += c;
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                return unicodeEscape(out);
            default:
                return false;
        }
    }

    // After "\u": one UTF-16 unit, joined with the next escape when the two
    // make a pair; otherwise kept as the unit it is.
    bool unicodeEscape(std::string& out) {
        std::uint32_t unit = 0;
        if (!hex4(at_, unit)) return false;
        at_ += 4;
        std::uint32_t low = 0;
        if (isHighSurrogate(unit) && text_.substr(at_, 2) == "\\u" && hex4(at_ + 2, low) && isLowSurrogate(low)) {
            at_ += 6;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        appendCodePoint(out, unit);
        return true;
    }

    bool hex4(std::size_t from, std::uint32_t& unit) const {
        if (from + 4 > text_.size()) return false;
        unit = 0;
        for (std::size_t i = from; i < from + 4; ++i) {
            const char c = text_[i];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return false;
            unit = unit * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    // The number's extent by JSON's grammar; its value as nlohmann reads it.
    bool number(JsValue& out) {
        const std::size_t start = at_;
        take('-');
        if (!take('0') && !digits()) return false;
        if (take('.') && !digits()) return false;
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!digits()) return false;
        }
        out = JsValue::parse(text_.substr(start, at_ - start), nullptr, false);
        return !out.is_discarded();
    }

    bool digits() {
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        return at_ > start;
    }

    bool word(std::string_view spelled, JsValue meaning, JsValue& out) {
        if (text_.substr(at_, spelled.size()) != spelled) return false;
        at_ += spelled.size();
        out = std::move(meaning);
        return true;
    }

    bool take(char c) {
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }

    void skipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<JsValue> parsePageJson(std::string_view json) {
    return Reader(json).document();
}

}  // namespace tavrine::gtk
