/*
 * Answers requests with behaviour chosen by name: cookies, redirects, statuses, downloads,
 * silence, resets and long bodies. answerTestEndpoint dispatches to functions that read their
 * parameters through param() and answer 400 when these do not pass their checks. Streaming is the
 * one that outlasts its call: it queues a first piece, then continues from the "wrote-chunk"
 * signal, with its state owned by that signal connection. The bytes written are added to a counter
 * shared by all streams.
 */
#include "server/test_endpoints.hpp"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "server/answer.hpp"
#include "server/connection_drop.hpp"
#include "server/cookie_header.hpp"
#include "server/g_ptr.hpp"

namespace tavrine::site {
namespace {

constexpr std::string_view kHtml = "text/html; charset=utf-8";
constexpr std::string_view kText = "text/plain; charset=utf-8";

// A missing table, a missing key and an empty value all come back as "". The view points into the
// table, so it must not be used after the table is released.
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
    const auto header = setCookieValue(name, param(query, "value"), param(query, "domain"), param(query, "max-age"));
    if (!header) {
        answer(message, SOUP_STATUS_BAD_REQUEST, kText, "bad cookie");
        return;
    }
    soup_message_headers_append(responseHeaders(message), "Set-Cookie", header->c_str());
    // A cookie name that passed the token check may still contain '&', so it is escaped for the
    // page.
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
    // Added whether or not the origin is accepted, since the headers differ by Origin and a cache
    // must not reuse one origin's answer for another.
    soup_message_headers_append(headers, "Vary", "Origin");
    if (!origin.empty()) {
        // The exact origin is named because browsers refuse "*" for requests with credentials.
        soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin.c_str());
        soup_message_headers_append(headers, "Access-Control-Allow-Credentials", "true");
    }
    answer(message, SOUP_STATUS_OK, "application/json", nlohmann::json{{"cookie", cookie ? cookie : ""}}.dump());
}

void status(SoupServerMessage* message, GHashTable* query) {
    const std::string_view code = param(query, "code");
    unsigned value = 0;
    const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
    // The whole text must be a number: "404" passes, "" is an error, and "404x" fails because end
    // stops before the x. Values below 200 are turned away too, as a 1xx status is not a final
    // answer.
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
    // A number outside this list yields nothing, so "304" makes redirect() answer 400, whereas an
    // empty code has already become 302.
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
    // Copied into a std::string because the header call needs NUL-terminated text.
    soup_message_headers_replace(responseHeaders(message), "Location", std::string(to).c_str());
    answer(message, *code, kText, "");
}

// A file meant to be saved rather than shown. The name is kept to characters
// that cannot leave the header's quotes.
void attachment(SoupServerMessage* message, GHashTable* query) {
    const std::string_view name = param(query, "name");
    // Emptiness is tested separately, since the character search finds nothing wrong in an empty
    // name.
    const bool plain = !name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                                "0123456789._-") == std::string_view::npos;
    if (!plain) {
        answer(message, SOUP_STATUS_BAD_REQUEST, kText, "bad name");
        return;
    }
    const std::string disposition = "attachment; filename=\"" + std::string(name) + "\"";
    soup_message_headers_replace(responseHeaders(message), "Content-Disposition", disposition.c_str());
    answer(message, SOUP_STATUS_OK, kText, "attached");
}

// The most body bytes handed to libsoup at a time.
constexpr std::uint64_t kStreamPiece = 64 * 1024;

// Progress of one streamed body, kept from chunk to chunk. start shrinks as it is sent, left
// counts the bytes not yet handed over, and streamed points to the shared counter, which must
// outlive the message.
struct Stream {
    std::string start;
    std::uint64_t left;
    std::uint64_t pending = 0;  // handed over, not yet gone out
    std::atomic<std::uint64_t>* streamed;
};

// The next piece of the body, or its end.
void streamNext(SoupServerMessage* message, Stream& stream) {
    SoupMessageBody* body = soup_server_message_get_response_body(message);
    // A size of 0 arrives here on the first call and gives an empty body.
    if (stream.left == 0) {
        soup_message_body_complete(body);
    } else {
        // The piece takes what remains of start and is then padded with spaces to its full length.
        // With bytes=100000 the pieces are 65536 and 34464 bytes long; with bytes=3 and
        // start=hello the body is "hel".
        std::string piece = stream.start.substr(0, static_cast<std::size_t>(std::min(stream.left, kStreamPiece)));
        stream.start.erase(0, piece.size());
        piece.resize(static_cast<std::size_t>(std::min(stream.left, kStreamPiece)), ' ');
        stream.left -= piece.size();
        stream.pending = piece.size();
        soup_message_body_append(body, SOUP_MEMORY_COPY, piece.data(), piece.size());
    }
    // libsoup pauses a chunked answer that has no further chunk ready, so the message is resumed
    // after each append and after the completion.
    soup_server_message_unpause(message);
}

// Runs once libsoup has written a chunk: counts it, then queues the next, so a slow client holds
// the stream back. The exchange clears pending, so the same bytes cannot be counted twice.
void streamWrote(SoupServerMessage* message, gpointer data) {
    auto& stream = *static_cast<Stream*>(data);
    *stream.streamed += std::exchange(stream.pending, 0);
    streamNext(message, stream);
}

void stream(SoupServerMessage* message, GHashTable* query, std::atomic<std::uint64_t>& streamed) {
    const std::string_view bytes = param(query, "bytes");
    std::uint64_t size = 0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), size);
    if (error != std::errc{} || end != bytes.data() + bytes.size()) {
        answer(message, SOUP_STATUS_BAD_REQUEST, kText, "bad size");
        return;
    }
    // start is copied into the state because the query table may be released as soon as the
    // handler returns, long before the last piece goes out.
    auto* state = new Stream{std::string(param(query, "start")), size, 0, &streamed};
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_message_headers_set_encoding(responseHeaders(message), SOUP_ENCODING_CHUNKED);
    soup_message_headers_replace(responseHeaders(message), "Content-Type", "application/json");
    // What went out is dropped: a long stream costs the server one piece.
    soup_message_body_set_accumulate(soup_server_message_get_response_body(message), FALSE);
    // The destroy notify deletes the state when the handler is disconnected, at the latest with
    // the message itself, so a transfer the client breaks off frees it too.
    g_signal_connect_data(message, "wrote-chunk", G_CALLBACK(streamWrote), state,
                          [](gpointer data, GClosure*) { delete static_cast<Stream*>(data); }, GConnectFlags{});
    streamNext(message, *state);
}

}  // namespace

void answerTestEndpoint(SoupServerMessage* message, std::string_view name, GHashTable* query, const HostTable& hosts,
                        std::atomic<std::uint64_t>& streamed) {
    // Set before the dispatch so that it covers the error answers as well.
    soup_message_headers_replace(responseHeaders(message), "Cache-Control", "no-store");
    if (name == "set-cookie") {
        setCookie(message, query);
    } else if (name == "echo-cookies") {
        echoCookies(message, hosts);
    } else if (name == "hang") {
        // Nothing here resumes the message, so the client is left waiting.
        soup_server_message_pause(message);
    } else if (name == "reset") {
        resetConnection(message);
    } else if (name == "redirect") {
        redirect(message, query);
    } else if (name == "attachment") {
        attachment(message, query);
    } else if (name == "status") {
        status(message, query);
    } else if (name == "stream") {
        stream(message, query, streamed);
    } else {
        answer(message, SOUP_STATUS_NOT_FOUND, kText, "no such test endpoint");
    }
}

}  // namespace tavrine::site
