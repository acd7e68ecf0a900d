/*
 * Runs an HTTP proxy on a thread of its own and shuts it down in order. start() makes the
 * certificate, builds a LoopbackSite and calls begin(), which launches run() and waits on a
 * promise for the proxy address. The SoupServer lives inside run(), on the server's thread; the
 * public methods touch just the locked or atomic parts of routes_ and strings fixed by then. The
 * destructor has the loop quit and joins the thread before releasing the loop and context.
 */
#include "server/site_server.hpp"

#include <libsoup/soup.h>

#include <future>
#include <thread>

#include "server/certificate.hpp"
#include "server/request_router.hpp"

namespace tavrine::site {
namespace {

GPtr<GTlsCertificate> tlsCertificate(const Certificate& certificate) {
    // Certificate and key go into one PEM text, from which GLib reads both; -1 says it is
    // NUL-terminated.
    const std::string pem = certificate.certificatePem + certificate.privateKeyPem;
    return GPtr<GTlsCertificate>(g_tls_certificate_new_from_pem(pem.c_str(), -1, nullptr));
}

// "http://127.0.0.1:PORT" of a server listening on loopback, or empty.
std::string listenOnLoopback(SoupServer* server) {
    // Port 0 lets the system pick a free port, which is then read back from the server's URI.
    if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr)) return {};
    GSList* uris = soup_server_get_uris(server);
    std::string proxy;
    if (uris) proxy = "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    return proxy;
}

std::set<std::string> lowerCaseHosts(const std::set<std::string>& hosts) {
    std::set<std::string> lowered;
    for (const auto& host : hosts) lowered.insert(lowerCaseHost(host));
    return lowered;
}

gboolean quitLoop(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

class LoopbackSite final : public SiteServer {
public:
    LoopbackSite(const SiteServerOptions& options, std::string certificatePem, GPtr<GTlsCertificate> certificate)
        : routes_{HostTable(options.hostRoots),
                  lowerCaseHosts(options.silentHosts),
                  std::move(certificate),
                  GPtr<GCancellable>(g_cancellable_new()),
                  0,
                  {},
                  {},
                  {0}},
          certificatePem_(std::move(certificatePem)),
          context_(g_main_context_new()),
          loop_(g_main_loop_new(context_, FALSE)) {}

    // After a failed begin() the thread is already joined, so just the loop and context are left
    // to release.
    ~LoopbackSite() override {
        if (thread_.joinable()) {
            // Quit from inside the loop: a quit sent before the loop runs would be lost.
            GSource* quit = g_idle_source_new();
            g_source_set_callback(quit, quitLoop, loop_, nullptr);
            g_source_attach(quit, context_);
            g_source_unref(quit);
            thread_.join();
        }
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    // Starts the server thread; false when the server could not listen.
    bool begin() {
        std::promise<std::string> listening;
        auto proxy = listening.get_future();
        thread_ = std::thread([this, promise = std::move(listening)]() mutable { run(promise); });
        // Blocks until run() has tried to listen. An empty address means failure; run() then skips
        // the loop and ends, so the join below returns.
        proxyUri_ = proxy.get();
        if (!proxyUri_.empty()) return true;
        thread_.join();
        return false;
    }

    std::string proxyUri() const override { return proxyUri_; }
    std::string certificatePem() const override { return certificatePem_; }
    void divert(const std::string& host, const std::string& path, const std::string& endpoint) override {
        routes_.diversions.divert(host, path, endpoint);
    }
    std::vector<SeenRequest> seenRequests() const override { return routes_.seen.list(); }
    void forgetSeenRequests() override { routes_.seen.forget(); }
    std::uint64_t streamedBytes() const override { return routes_.streamed; }

private:
    void run(std::promise<std::string>& listening) {
        // Pushed before the server is made, so that its sources attach to context_, the one this
        // thread iterates.
        g_main_context_push_thread_default(context_);
        GPtr<SoupServer> server(SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, nullptr)));
        soup_server_add_handler(server.get(), nullptr, routeRequest, &routes_, nullptr);
        const std::string proxy = listenOnLoopback(server.get());
        // Must come before the loop runs: begin() is waiting for it, and the loop does not return
        // until it is told to quit.
        listening.set_value(proxy);
        if (!proxy.empty()) g_main_loop_run(loop_);
        stop(server.get());
        server.reset();
        // Runs what the shutdown left queued, without blocking, before the context is popped.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
    }

    // Closes every connection and waits for handshakes under way to give up,
    // so nothing is left running on a context nobody iterates any more.
    void stop(SoupServer* server) {
        // Cancelled first so that handshakes under way end; the loop below then blocks in the
        // context until their count reaches 0.
        g_cancellable_cancel(routes_.stop.get());
        soup_server_disconnect(server);
        while (routes_.pendingHandshakes > 0) g_main_context_iteration(context_, TRUE);
    }

    SiteRoutes routes_;
    std::string certificatePem_;
    std::string proxyUri_;
    // Declared before loop_ because members are initialised in this order and loop_ is made from
    // context_.
    GMainContext* context_;
    GMainLoop* loop_;
    std::thread thread_;
};

std::vector<std::string> hostNames(const SiteServerOptions& options) {
    return HostTable(options.hostRoots).hosts();
}

}  // namespace

std::unique_ptr<SiteServer> SiteServer::start(const SiteServerOptions& options) {
    if (!g_tls_backend_supports_tls(g_tls_backend_get_default())) return nullptr;
    auto certificate = makeCertificate(hostNames(options));
    if (!certificate) return nullptr;
    auto tls = tlsCertificate(*certificate);
    if (!tls) return nullptr;
    auto site = std::make_unique<LoopbackSite>(options, certificate->certificatePem, std::move(tls));
    if (!site->begin()) return nullptr;
    return site;
}

}  // namespace tavrine::site
