#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/web_view_controller.hpp"
#include "navigation/numeric_text.hpp"

namespace tavrine {
namespace {

constexpr std::array<std::string_view, 3> kTelegramHosts{"t.me", "telegram.me", "telegram.dog"};
constexpr std::array<std::string_view, 5> kStartParameterKeys{"start", "startapp", "startattach", "startgroup", "mode"};
// The unreserved characters of RFC 3986: every other byte of a piece put into
// a deep link is escaped, so no piece can add parameters of its own.
constexpr std::string_view kEncodingSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

std::string enc(std::string_view text) {
    return percentEncode(text, kEncodingSet);
}

// The listed hosts are ASCII, so ASCII lower-casing decides exactly as full
// Unicode lower-casing would.
std::string lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool isTelegramHost(std::string host) {
    host = lowered(std::move(host));
    if (host.starts_with("www.")) host.erase(0, 4);
    for (std::string_view listed : kTelegramHosts)
        if (host == listed) return true;
    return false;
}

// The first item of that name decides, even when it has no value and a later one has.
const QueryItem* firstItem(const std::vector<QueryItem>& items, std::string_view name) {
    for (const QueryItem& item : items)
        if (item.name == name) return &item;
    return nullptr;
}

std::optional<std::string> valueOf(const std::vector<QueryItem>& items, std::string_view name) {
    const QueryItem* item = firstItem(items, name);
    return item ? item->value : std::nullopt;
}

std::string shareLink(const std::vector<QueryItem>& items) {
    std::string link = "tg://msg_url?url=" + enc(valueOf(items, "url").value_or(""));
    if (auto text = valueOf(items, "text")) link += "&text=" + enc(*text);
    return link;
}

std::string publicNameLink(const std::vector<std::string>& segments, const std::vector<QueryItem>& items) {
    std::string link = "tg://resolve?domain=" + enc(segments[0]);
    if (segments.size() >= 2) {
        link += hasNonNumericCharacter(segments[1]) ? "&appname=" : "&post=";
        link += enc(segments[1]);
    }
    for (std::string_view key : kStartParameterKeys) {
        if (auto value = valueOf(items, key)) link.append("&").append(key).append("=").append(enc(*value));
    }
    return link;
}

std::string deepLinkText(const std::vector<std::string>& s, const std::vector<QueryItem>& items) {
    const std::size_t n = s.size();
    if (s[0] == "share" && n >= 2 && s[1] == "url") return shareLink(items);
    if (s[0] == "joinchat" && n >= 2) return "tg://join?invite=" + enc(s[1]);
    if (s[0].starts_with("+")) return "tg://join?invite=" + enc(std::string_view(s[0]).substr(1));
    if (s[0] == "c" && n >= 3) return "tg://privatepost?channel=" + enc(s[1]) + "&post=" + enc(s[2]);
    return publicNameLink(s, items);
}

}  // namespace

std::optional<Url> WebViewController::telegramDeepLink(const Url& url) {
    auto host = url.host();
    if (!host || !isTelegramHost(*host)) return std::nullopt;
    const std::vector<std::string> segments = url.pathSegments();
    if (segments.empty()) return std::nullopt;
    return Url::parse(deepLinkText(segments, url.queryItems()));
}

}  // namespace tavrine
