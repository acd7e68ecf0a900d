#include "site_client.hpp"

#include <glib.h>

#include <algorithm>
#include <fstream>

namespace tavrine::site::testing {

std::string Reply::header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string{} : found->second;
}

SiteClient::SiteClient(const std::string& proxyUri, const std::string& certificatePem,
                       const std::filesystem::path& scratch, unsigned timeoutSeconds) {
    const std::filesystem::path anchors = scratch / "site.pem";
    std::ofstream(anchors) << certificatePem;
    GPtr<GTlsDatabase> database(g_tls_file_database_new(anchors.c_str(), nullptr));
    GPtr<GProxyResolver> proxy(g_simple_proxy_resolver_new(proxyUri.c_str(), nullptr));
    session_.reset(soup_session_new_with_options("proxy-resolver", proxy.get(), "tls-database", database.get(),
                                                 "timeout", timeoutSeconds, nullptr));
    soup_session_add_feature_by_type(session_.get(), SOUP_TYPE_COOKIE_JAR);
}

Reply SiteClient::get(const std::string& url, const std::map<std::string, std::string>& headers) {
    GPtr<SoupMessage> message(soup_message_new(SOUP_METHOD_GET, url.c_str()));
    for (const auto& [name, value] : headers)
        soup_message_headers_append(soup_message_get_request_headers(message.get()), name.c_str(), value.c_str());
    GError* error = nullptr;
    GBytes* body = soup_session_send_and_read(session_.get(), message.get(), nullptr, &error);
    return replyOf(message.get(), body, error);
}

Reply SiteClient::post(const std::string& url, const std::string& contentType, const std::string& body) {
    GPtr<SoupMessage> message(soup_message_new(SOUP_METHOD_POST, url.c_str()));
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    soup_message_set_request_body_from_bytes(message.get(), contentType.c_str(), bytes);
    g_bytes_unref(bytes);
    GError* error = nullptr;
    GBytes* answer = soup_session_send_and_read(session_.get(), message.get(), nullptr, &error);
    return replyOf(message.get(), answer, error);
}

Reply replyOf(SoupMessage* message, GBytes* body, GError* error) {
    Reply reply;
    if (error) {
        reply.error = Reply::Failure{error->domain, error->code, error->message};
        g_error_free(error);
        return reply;
    }
    reply.status = soup_message_get_status(message);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(body, &size));
    reply.body.assign(data ? data : "", size);
    g_bytes_unref(body);
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_message_get_response_headers(message));
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
        reply.headers[key] = value;
    }
    if (GTlsCertificate* peer = soup_message_get_tls_peer_certificate(message))
        reply.peerCertificate.reset(G_TLS_CERTIFICATE(g_object_ref(peer)));
    return reply;
}

}  // namespace tavrine::site::testing
