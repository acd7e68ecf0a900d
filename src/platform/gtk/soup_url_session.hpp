#pragma once

#include <glib.h>
#include <libsoup/soup.h>

#include <optional>
#include <thread>

#include "platform/gtk/network_route.hpp"
#include "platform/url_session.hpp"

namespace tavrine::gtk {

// The URL session on libsoup 3. Its session lives on a worker thread with a
// main context of its own, so every completion comes off the main thread, as
// the app expects; the worker sleeps in its loop while nothing is asked.
class SoupUrlSession : public UrlSession {
public:
    explicit SoupUrlSession(std::optional<NetworkRoute> route);
    ~SoupUrlSession() override;

    void dataTask(const UrlRequest& request, std::function<void(UrlSessionResult)> completion) override;

private:
    struct Task;
    void runWorker();
    void start(Task* task);  // on the worker
    static void finished(GObject* source, GAsyncResult* result, gpointer task);
    static gboolean timedOut(gpointer task);
    static gboolean acceptCertificate(SoupMessage* message, GTlsCertificate* certificate, GTlsCertificateFlags errors,
                                      gpointer self);

    std::optional<NetworkRoute> route_;
    GTlsCertificate* trusted_ = nullptr;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    SoupSession* session_ = nullptr;  // made and used on the worker only
    std::thread worker_;
};

// The network error a failed request stands for, in the app's error domain.
LoadError translateNetworkError(const GError* error, bool timedOut);

}  // namespace tavrine::gtk
