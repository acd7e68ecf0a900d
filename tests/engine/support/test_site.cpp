/*
 * Serves test pages from memory as an HTTP proxy on a loopback port, from a thread with its own
 * main context. Plain requests are answered directly; a CONNECT is turned into a TLS connection
 * and given to a second server, whose requests come back through the same handler. The test's
 * thread and the server thread share the pages and the request counts under mutex_. The
 * constructor returns once the port is known, and the destructor stops the loop and joins the
 * thread before freeing what it used.
 */
#include "support/test_site.hpp"

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

namespace tavrine::engine {

TestSite::TestSite() {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    // The thread borrows this promise by reference, so the constructor waits below until the port
    // is stored.
    std::promise<void> ready;
    auto started = ready.get_future();
    thread_ = std::thread([this, &ready] {
        // Pushed before the servers are made, so their sources attach to this context and the
        // handlers run on this thread.
        g_main_context_push_thread_default(context_);
        server_ = soup_server_new(nullptr, nullptr);
        soup_server_add_handler(server_, nullptr, handle, this, nullptr);
        // This server listens on no port: its connections are the ones tunnel hands it.
        tlsServer_ = soup_server_new(nullptr, nullptr);
        soup_server_add_handler(tlsServer_, nullptr, handle, this, nullptr);
        std::string tls = std::string(TAVRINE_TEST_TLS_DIR);
        certificate_ = g_tls_certificate_new_from_files((tls + "/certificate.pem").c_str(), (tls + "/key.pem").c_str(), nullptr);
        g_autoptr(GError) error = nullptr;
        // Port 0 lets the system pick a free one, which is read back from the server's URI.
        soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
        GSList* uris = soup_server_get_uris(server_);
        port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        ready.set_value();
        g_main_loop_run(loop_);
        soup_server_disconnect(server_);
        g_object_unref(server_);
        soup_server_disconnect(tlsServer_);
        g_object_unref(tlsServer_);
        g_clear_object(&certificate_);
        g_main_context_pop_thread_default(context_);
    });
    started.wait();
}

TestSite::~TestSite() {
    // The thread holds the context from its push on, so this is queued and runs inside the loop. A
    // direct quit could come before g_main_loop_run and be lost.
    g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
    }, loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

std::string TestSite::proxyUri() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string TestSite::certificatePem() {
    std::ifstream in(std::string(TAVRINE_TEST_TLS_DIR) + "/certificate.pem");
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

bool TestSite::knows(const std::string& host) const {
    std::lock_guard lock(mutex_);
    // The slash makes the match end at the host's name: "a.example" does not match
    // "a.example.org/x". One page is enough to make a host known.
    for (const auto& entry : pages_)
        if (entry.first.starts_with(host + "/")) return true;
    return false;
}

void TestSite::tunnel(SoupServerMessage* message) {
    GUri* uri = soup_server_message_get_uri(message);
    std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    {
        std::lock_guard lock(mutex_);
        // The CONNECT counts by itself, and each request inside the tunnel counts again in answer:
        // a first page over a new tunnel adds two.
        ++requests_[host];
    }
    // From here the server no longer handles this connection, so the reply is written by hand and
    // the stream must be released here.
    GIOStream* stream = soup_server_message_steal_connection(message);
    if (!knows(host)) {
        g_io_stream_close(stream, nullptr, nullptr);
        g_object_unref(stream);
        return;
    }
    static const char kEstablished[] = "HTTP/1.1 200 Connection established\r\n\r\n";
    // One byte less than the array, since its closing NUL would otherwise reach the client as the
    // start of the TLS data.
    g_output_stream_write_all(g_io_stream_get_output_stream(stream), kEstablished, sizeof kEstablished - 1, nullptr,
                              nullptr, nullptr);
    // The rest of the connection is TLS with the test certificate, and plain
    // HTTP inside it, which the second server answers.
    GIOStream* tls = g_tls_server_connection_new(stream, certificate_, nullptr);
    // The TLS connection keeps its own reference to the stream beneath it.
    g_object_unref(stream);
    if (!tls) return;
    g_autoptr(GSocketAddress) local = g_inet_socket_address_new_from_string("127.0.0.1", port_);
    g_autoptr(GSocketAddress) remote = g_inet_socket_address_new_from_string("127.0.0.1", 0);
    soup_server_accept_iostream(tlsServer_, tls, local, remote, nullptr);
    g_object_unref(tls);
}

void TestSite::page(const std::string& host, const std::string& path, const std::string& body,
                    const std::string& contentType) {
    std::lock_guard lock(mutex_);
    // The key has no scheme, so a page answers over both http and https; setting it again replaces
    // it.
    pages_[host + path] = {body, contentType};
}

void TestSite::folder(const std::string& host, const std::string& folder) {
    // Takes the files directly in the folder, not those in subfolders. Each is served under its
    // full name, so index.html answers at "/index.html" and not at "/".
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        std::string name = entry.path().filename().string();
        std::string type = name.ends_with(".html") ? "text/html; charset=utf-8"
                           : name.ends_with(".js") ? "text/javascript"
                           : name.ends_with(".json") ? "application/json"
                                                     : "application/octet-stream";
        page(host, "/" + name, content.str(), type);
    }
}

int TestSite::requests(const std::string& host) const {
    std::lock_guard lock(mutex_);
    auto found = requests_.find(host);
    // Hosts without pages are counted too, so a test can see attempts to reach them.
    return found == requests_.end() ? 0 : found->second;
}

void TestSite::handle(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self) {
    static_cast<TestSite*>(self)->answer(message);
}

void TestSite::answer(SoupServerMessage* message) {
    if (g_strcmp0(soup_server_message_get_method(message), "CONNECT") == 0) {
        tunnel(message);
        return;
    }
    GUri* uri = soup_server_message_get_uri(message);
    std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    std::string path = g_uri_get_path(uri);
    const char* query = g_uri_get_query(uri);
    // A copy taken under the lock, so the test may replace the page while this answer is being
    // made.
    std::pair<std::string, std::string> found;
    {
        std::lock_guard lock(mutex_);
        ++requests_[host];
        auto it = pages_.find(host + path);
        if (it != pages_.end()) found = it->second;
    }
    // Checked before the special paths below, so those too answer just at hosts that have a page.
    // The lock is released by now, as knows takes it itself.
    if (!knows(host)) {
        // An unknown host: the connection ends without an answer.
        GIOStream* stream = soup_server_message_steal_connection(message);
        g_io_stream_close(stream, nullptr, nullptr);
        g_object_unref(stream);
        return;
    }
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    if (path == "/__test/hang") {
        // Nothing here resumes the message, so the client is left waiting with its connection
        // open.
        soup_server_message_pause(message);
        return;
    }
    if (path == "/__test/set-cookie") {
        g_autoptr(GHashTable) form = query ? soup_form_decode(query) : nullptr;
        const char* name = form ? static_cast<const char*>(g_hash_table_lookup(form, "name")) : nullptr;
        const char* value = form ? static_cast<const char*>(g_hash_table_lookup(form, "value")) : nullptr;
        // A query of "name=a&value=b" gives "a=b; Path=/"; a missing field becomes empty text.
        std::string cookie = std::string(name ? name : "") + "=" + (value ? value : "") + "; Path=/";
        soup_message_headers_append(headers, "Set-Cookie", cookie.c_str());
        soup_server_message_set_response(message, "text/plain", SOUP_MEMORY_COPY, "ok", 2);
        soup_server_message_set_status(message, 200, nullptr);
        return;
    }
    if (path == "/__test/echo-cookies") {
        const char* cookie = soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Cookie");
        g_autofree char* escaped = g_strescape(cookie ? cookie : "", nullptr);
        std::string body = std::string("{\"cookie\":\"") + escaped + "\"}";
        const char* origin = soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Origin");
        // Browsers refuse the wildcard origin for requests with credentials, so the caller's own
        // origin is sent back.
        if (origin) {
            soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin);
            soup_message_headers_append(headers, "Access-Control-Allow-Credentials", "true");
        }
        soup_server_message_set_response(message, "application/json", SOUP_MEMORY_COPY, body.data(), body.size());
        soup_server_message_set_status(message, 200, nullptr);
        return;
    }
    // A page with an empty body still has its content type, so it is served; both are empty when
    // no page was found.
    if (found.first.empty() && found.second.empty()) {
        soup_server_message_set_status(message, 404, nullptr);
        return;
    }
    // Keeps the client from reusing a stored copy, so a repeated load reaches the server and sees
    // a replaced page.
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    // The body is copied because found ends with this call, before the answer is sent.
    soup_server_message_set_response(message, found.second.c_str(), SOUP_MEMORY_COPY, found.first.data(),
                                     found.first.size());
    soup_server_message_set_status(message, 200, nullptr);
}

}  // namespace tavrine::engine
