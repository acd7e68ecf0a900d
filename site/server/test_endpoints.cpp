#include "server/test_endpoints.hpp"

#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/answer.hpp"
#include "server/connection_drop.hpp"
#include "server/cookie_header.hpp"
#include "server/g_ptr.hpp"

namespace tavrine::site {
namespace {

constexpr std::string_view kHtml = "text/html; charset=utf-8";
constexpr std::string_view kText = "text/plain; charset=utf-8";

std::string_view param(GHashTable* query, const char* key) {
    const auto* value = query ? static_cast<const char*>(g_hash_table_lookup(query, key)) : nullptr;
    return value ? value : "";
}

SoupMessageHeaders* responseHeaders(SoupServerMessage* message) {
    return soup_server_message_get_response_headers(message);
}

std::string escapedHtml(std::string_view text) {
    GCharPtr escaped(g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
    return escaped.get();
}

void setCookie(SoupServerMessage* message, GHashTable* query) {
    const std::string_view name = param(query, "name");
    const auto header = setCookieValue(name, param(query, "value"), param(query, "domain"));
    if (!header) {
        answer(message, SOUP_STATUS_BAD_REQUEST, kText, "bad cookie");
        return;
    }
    soup_message_headers_append(responseHeaders(message), "Set-Cookie", header->c_str());
    answer(message, SOUP_STATUS_OK, kHtml,
           "<!doctype html><meta charset=utf-8><title>Cookie</title><p>Cookie " + escapedHtml(name) + " set.</p>");
}

// The Origin header when it is the https origin of a served host: only the
// site's own pages may read the echo with their credentials.
std::string servedOrigin(SoupServerMessage* message, const HostTable& hosts) {
    const char* origin = soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Origin");
    if (!origin) return {};
    GUri* uri = g_uri_parse(origin, G_URI_FLAGS_NONE, nullptr);
    if (!uri) return {};
    const bool served = g_strcmp0(g_uri_get_scheme(uri), "https") == 0 && g_uri_get_host(uri) &&
                        hosts.rootFor(g_uri_get_host(uri)) && g_uri_get_port(uri) == -1 &&
                        g_strcmp0(g_uri_get_path(uri), "") == 0;
    g_uri_unref(uri);
    return served ? origin : std::string{};
}

void echoCookies(SoupServerMessage* message, const HostTable& hosts) {
    const char* cookie = soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Cookie");
    const std::string origin = servedOrigin(message, hosts);
    SoupMessageHeaders* headers = responseHeaders(message);
    soup_message_headers_append(headers, "Vary", "Origin");
    if (!origin.empty()) {
        soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin.c_str());
        soup_message_headers_append(headers, "Access-Control-Allow-Credentials", "true");
    }
    answer(message, SOUP_STATUS_OK, "application/json", nlohmann::json{{"cookie", cookie ? cookie : ""}}.dump());
}

void status(SoupServerMessage* message, GHashTable* query) {
    const std::string_view code = param(query, "code");
    unsigned value = 0;
    const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
    if (error != std::errc{} || end != code.data() + code.size() || value < 200 || value > 599) {
        answer(message, SOUP_STATUS_BAD_REQUEST, kText, "bad code");
        return;
    }
    answer(message, value, kText, param(query, "body"));
}

// A redirect status, 302 unless another redirect status is asked for.
std::optional<unsigned> redirectStatus(std::string_view code) {
    if (code.empty()) return SOUP_STATUS_FOUND;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
    if (error != std::errc{} || end != code.data() + code.size()) return std::nullopt;
    switch (value) {
        case 301:
        case 302:
        case 303:
        case 307:
        case 308:
            return value;
        default:
            return std::nullopt;
    }
}

void redirect(SoupServerMessage* message, GHashTable* query) {
    const std::string_view to = param(query, "to");
    const auto code = redirectStatus(param(query, "code"));
    if (to.empty() || !code) {
        answer(message, SOUP_STATUS_BAD_REQUEST, kText, "bad redirect");
        return;
    }
    soup_message_headers_replace(responseHeaders(message), "Location", std::string(to).c_str());
    answer(message, *code, kText, "");
}

}  // namespace

void answerTestEndpoint(SoupServerMessage* message, std::string_view name, GHashTable* query, const HostTable& hosts) {
    soup_message_headers_replace(responseHeaders(message), "Cache-Control", "no-store");
    if (name == "set-cookie") {
        setCookie(message, query);
    } else if (name == "echo-cookies") {
        echoCookies(message, hosts);
    } else if (name == "hang") {
        soup_server_message_pause(message);
    } else if (name == "reset") {
        resetConnection(message);
    } else if (name == "redirect") {
        redirect(message, query);
    } else if (name == "status") {
        status(message, query);
    } else {
        answer(message, SOUP_STATUS_NOT_FOUND, kText, "no such test endpoint");
    }
}

}  // namespace tavrine::site
