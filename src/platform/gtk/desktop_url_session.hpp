#pragma once

#include <glib.h>
#include <libsoup/soup.h>

#include <optional>
#include <thread>
#include <unordered_set>

#include "platform/gtk/network_route.hpp"
#include "platform/url_session.hpp"

namespace tavrine::gtk {

// The URL session on libsoup 3. Its session lives on a worker thread with a
// main context of its own, so every completion comes off the main thread, as
// the app expects; the worker sleeps in its loop while nothing is asked.
// Tearing the session down cancels the requests in flight: each completion
// still runs once, with the cancellation error, before the worker ends. The
// body is read in pieces and never beyond the request's bound.
class DesktopUrlSession : public UrlSession {
public:
    explicit DesktopUrlSession(std::optional<NetworkRoute> route);
    ~DesktopUrlSession() override;

    void dataTask(const UrlRequest& request, std::function<void(UrlSessionResult)> completion) override;

private:
    struct Task;
    void runWorker();
    // On the worker, as are the tasks and the set of them:
    void start(Task* task);
    void complete(Task* task, UrlSessionResult result);
    void closeWhenIdle();
    void readBody(Task* task);
    void refuseBody(Task* task);
    void fail(Task* task, GError* error);
    static void sent(GObject* source, GAsyncResult* result, gpointer task);
    static void read(GObject* source, GAsyncResult* result, gpointer task);
    static gboolean timedOut(gpointer task);
    static gboolean acceptCertificate(SoupMessage* message, GTlsCertificate* certificate, GTlsCertificateFlags errors,
                                      gpointer self);

    std::optional<NetworkRoute> route_;
    GTlsCertificate* trusted_ = nullptr;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    SoupSession* session_ = nullptr;   // made and used on the worker only
    std::unordered_set<Task*> tasks_;  // asked for and not yet completed
    bool closing_ = false;
    std::thread worker_;
};

// The network error a failed request stands for, in the app's error domain.
LoadError translateNetworkError(const GError* error, bool timedOut);

}  // namespace tavrine::gtk
