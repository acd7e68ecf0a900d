#include "platform/gtk/soup_url_session.hpp"

#include <future>

namespace tavrine::gtk {

struct SoupUrlSession::Task {
    SoupUrlSession* owner;
    UrlRequest request;
    std::function<void(UrlSessionResult)> completion;
    GCancellable* cancellable = g_cancellable_new();
    SoupMessage* message = nullptr;
    GSource* timeout = nullptr;
    bool timedOut = false;

    ~Task() {
        if (timeout) {
            g_source_destroy(timeout);
            g_source_unref(timeout);
        }
        g_clear_object(&message);
        g_object_unref(cancellable);
    }
};

SoupUrlSession::SoupUrlSession(std::optional<NetworkRoute> route) : route_(std::move(route)) {
    if (route_) trusted_ = routeCertificate(*route_);
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    std::promise<void> ready;
    auto started = ready.get_future();
    worker_ = std::thread([this, &ready] {
        g_main_context_push_thread_default(context_);
        session_ = soup_session_new();
        if (route_) {
            g_autoptr(GProxyResolver) resolver = g_simple_proxy_resolver_new(route_->proxyUri.c_str(), nullptr);
            soup_session_set_proxy_resolver(session_, resolver);
        }
        ready.set_value();
        runWorker();
    });
    started.wait();
}

SoupUrlSession::~SoupUrlSession() {
    // Queued after every task asked for so far, so each of them is known by
    // then, started or not.
    g_main_context_invoke(
        context_,
        [](gpointer self) -> gboolean {
            static_cast<SoupUrlSession*>(self)->closeWhenIdle();
            return G_SOURCE_REMOVE;
        },
        this);
    worker_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    g_clear_object(&trusted_);
}

void SoupUrlSession::closeWhenIdle() {
    closing_ = true;
    // Each cancelled request finishes in the loop, which ends after the last.
    for (Task* task : tasks_) g_cancellable_cancel(task->cancellable);
    if (tasks_.empty()) g_main_loop_quit(loop_);
}

void SoupUrlSession::runWorker() {
    g_main_loop_run(loop_);
    g_object_unref(session_);
    g_main_context_pop_thread_default(context_);
}

void SoupUrlSession::dataTask(const UrlRequest& request, std::function<void(UrlSessionResult)> completion) {
    auto* task = new Task{this, request, std::move(completion)};
    g_main_context_invoke(
        context_,
        [](gpointer data) -> gboolean {
            auto* task = static_cast<Task*>(data);
            task->owner->start(task);
            return G_SOURCE_REMOVE;
        },
        task);
}

void SoupUrlSession::start(Task* task) {
    tasks_.insert(task);
    if (closing_)
        return complete(task, UrlSessionResult{std::nullopt, 0, LoadError{kNetworkErrorDomain, kCancelledErrorCode}});
    if (task->request.url) {
        std::string uri(task->request.url->text());
        task->message = soup_message_new(task->request.method.c_str(), uri.c_str());
    }
    if (!task->message) return complete(task, UrlSessionResult{std::nullopt, 0, LoadError{kNetworkErrorDomain, -1002}});
    SoupMessageHeaders* headers = soup_message_get_request_headers(task->message);
    for (const auto& [name, value] : task->request.headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (route_) g_signal_connect(task->message, "accept-certificate", G_CALLBACK(acceptCertificate), this);

    // The whole request, connection included, must end within its time-out.
    task->timeout = g_timeout_source_new(static_cast<guint>(task->request.timeoutSeconds * 1000));
    g_source_set_callback(task->timeout, timedOut, task, nullptr);
    g_source_attach(task->timeout, context_);

    soup_session_send_and_read_async(session_, task->message, G_PRIORITY_DEFAULT, task->cancellable, finished, task);
}

gboolean SoupUrlSession::timedOut(gpointer data) {
    auto* task = static_cast<Task*>(data);
    task->timedOut = true;
    g_cancellable_cancel(task->cancellable);
    g_source_unref(task->timeout);
    task->timeout = nullptr;
    return G_SOURCE_REMOVE;
}

void SoupUrlSession::finished(GObject* source, GAsyncResult* result, gpointer data) {
    auto* task = static_cast<Task*>(data);
    GError* error = nullptr;
    GBytes* bytes = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
    UrlSessionResult outcome;
    outcome.statusCode = static_cast<int>(soup_message_get_status(task->message));
    if (error) {
        outcome.error = translateNetworkError(error, task->timedOut);
        g_error_free(error);
    } else {
        gsize size = 0;
        const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        outcome.body = std::string(data ? data : "", size);
    }
    if (bytes) g_bytes_unref(bytes);
    task->owner->complete(task, std::move(outcome));
}

void SoupUrlSession::complete(Task* task, UrlSessionResult result) {
    tasks_.erase(task);
    auto completion = std::move(task->completion);
    delete task;
    completion(std::move(result));
    if (closing_ && tasks_.empty()) g_main_loop_quit(loop_);
}

gboolean SoupUrlSession::acceptCertificate(SoupMessage* message, GTlsCertificate* certificate, GTlsCertificateFlags,
                                           gpointer data) {
    auto* self = static_cast<SoupUrlSession*>(data);
    const char* host = g_uri_get_host(soup_message_get_uri(message));
    return routeAccepts(*self->route_, self->trusted_, host ? host : "", certificate);
}

LoadError translateNetworkError(const GError* error, bool timedOut) {
    if (timedOut) return {kNetworkErrorDomain, kTimedOutErrorCode};
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return {kNetworkErrorDomain, kCancelledErrorCode};
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return {kNetworkErrorDomain, kTimedOutErrorCode};
    if (error->domain == G_RESOLVER_ERROR) return {kNetworkErrorDomain, kCannotFindHostErrorCode};
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PROXY_FAILED))
        return {kNetworkErrorDomain, kCannotConnectErrorCode};
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE))
        return {kNetworkErrorDomain, kNotConnectedErrorCode};
    if (error->domain == G_TLS_ERROR) return {kNetworkErrorDomain, kSecureConnectionFailedErrorCode};
    return {kNetworkErrorDomain, kUnknownNetworkErrorCode};
}

}  // namespace tavrine::gtk
