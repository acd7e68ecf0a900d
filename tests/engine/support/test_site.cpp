#include "support/test_site.hpp"

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

namespace tavrine::engine {

TestSite::TestSite() {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    std::promise<void> ready;
    auto started = ready.get_future();
    thread_ = std::thread([this, &ready] {
        g_main_context_push_thread_default(context_);
        server_ = soup_server_new(nullptr, nullptr);
        soup_server_add_handler(server_, nullptr, handle, this, nullptr);
        g_autoptr(GError) error = nullptr;
        soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
        GSList* uris = soup_server_get_uris(server_);
        port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        ready.set_value();
        g_main_loop_run(loop_);
        soup_server_disconnect(server_);
        g_object_unref(server_);
        g_main_context_pop_thread_default(context_);
    });
    started.wait();
}

TestSite::~TestSite() {
    g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
    }, loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

std::string TestSite::proxyUri() const { return "http://127.0.0.1:" + std::to_string(port_); }

void TestSite::page(const std::string& host, const std::string& path, const std::string& body,
                    const std::string& contentType) {
    std::lock_guard lock(mutex_);
    pages_[host + path] = {body, contentType};
}

void TestSite::folder(const std::string& host, const std::string& folder) {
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
    return found == requests_.end() ? 0 : found->second;
}

void TestSite::handle(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self) {
    static_cast<TestSite*>(self)->answer(message);
}

void TestSite::answer(SoupServerMessage* message) {
    GUri* uri = soup_server_message_get_uri(message);
    std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    std::string path = g_uri_get_path(uri);
    const char* query = g_uri_get_query(uri);
    std::pair<std::string, std::string> found;
    bool known = false;
    {
        std::lock_guard lock(mutex_);
        ++requests_[host];
        for (const auto& [key, value] : pages_) {
            if (key.starts_with(host + "/")) known = true;
        }
        auto it = pages_.find(host + path);
        if (it != pages_.end()) found = it->second;
    }
    if (!known) {
        // An unknown host: the connection ends without an answer.
        GIOStream* stream = soup_server_message_steal_connection(message);
        g_io_stream_close(stream, nullptr, nullptr);
        g_object_unref(stream);
        return;
    }
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    if (path == "/__test/hang") {
        soup_server_message_pause(message);
        return;
    }
    if (path == "/__test/set-cookie") {
        g_autoptr(GHashTable) form = query ? soup_form_decode(query) : nullptr;
        const char* name = form ? static_cast<const char*>(g_hash_table_lookup(form, "name")) : nullptr;
        const char* value = form ? static_cast<const char*>(g_hash_table_lookup(form, "value")) : nullptr;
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
        if (origin) {
            soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin);
            soup_message_headers_append(headers, "Access-Control-Allow-Credentials", "true");
        }
        soup_server_message_set_response(message, "application/json", SOUP_MEMORY_COPY, body.data(), body.size());
        soup_server_message_set_status(message, 200, nullptr);
        return;
    }
    if (found.first.empty() && found.second.empty()) {
        soup_server_message_set_status(message, 404, nullptr);
        return;
    }
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    soup_server_message_set_response(message, found.second.c_str(), SOUP_MEMORY_COPY, found.first.data(),
                                     found.first.size());
    soup_server_message_set_status(message, 200, nullptr);
}

}  // namespace tavrine::engine
