#include "platform/gtk/desktop_url_session.hpp"

#include <array>
#include <future>

#include "platform/gtk/engine_conversions.hpp"

namespace tavrine::gtk {
namespace {

// One read of the body: large enough that a manifest takes one, small enough
// that a bound is overshot by little.
constexpr std::size_t kReadSize = 64 * 1024;

}  // namespace

struct DesktopUrlSession::Task {
    DesktopUrlSession* owner;
    UrlRequest request;
    std::function<void(UrlSessionResult)> completion;
    GCancellable* cancellable = g_cancellable_new();
    SoupMessage* message = nullptr;
    GInputStream* stream = nullptr;  // the response body
    std::string body{};
    std::array<char, kReadSize> buffer{};
    GSource* timeout = nullptr;
    bool timedOut = false;

    ~Task() {
        if (timeout) {
            g_source_destroy(timeout);
            g_source_unref(timeout);
        }
        // A body left unread ends with its connection: the message was
        // cancelled first, so closing the stream does not read the rest.
        g_clear_object(&stream);
        g_clear_object(&message);
        g_object_unref(cancellable);
    }
};

DesktopUrlSession::DesktopUrlSession(std::optional<NetworkRoute> route) : route_(std::move(route)) {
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

DesktopUrlSession::~DesktopUrlSession() {
    // Queued after every task asked for so far, so each of them is known by
    // then, started or not.
    g_main_context_invoke(
        context_,
        [](gpointer self) -> gboolean {
            static_cast<DesktopUrlSession*>(self)->closeWhenIdle();
            return G_SOURCE_REMOVE;
        },
        this);
    worker_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    g_clear_object(&trusted_);
}

void DesktopUrlSession::closeWhenIdle() {
    closing_ = true;
    // Each cancelled request finishes in the loop, which ends after the last.
    for (Task* task : tasks_) g_cancellable_cancel(task->cancellable);
    if (tasks_.empty()) g_main_loop_quit(loop_);
}

void DesktopUrlSession::runWorker() {
    g_main_loop_run(loop_);
    g_object_unref(session_);
    g_main_context_pop_thread_default(context_);
}

void DesktopUrlSession::dataTask(const UrlRequest& request, std::function<void(UrlSessionResult)> completion) {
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

void DesktopUrlSession::start(Task* task) {
    tasks_.insert(task);
    if (closing_)
        return complete(task, UrlSessionResult{std::nullopt, 0, LoadError{kNetworkErrorDomain, kCancelledErrorCode}});
    if (task->request.url) {
        std::string uri(task->request.url->text());
        task->message = soup_message_new(task->request.method.c_str(), uri.c_str());
    }
    if (!task->message) return complete(task, UrlSessionResult{std::nullopt, 0, LoadError{kNetworkErrorDomain, kUnsupportedUrlErrorCode}});
    SoupMessageHeaders* headers = soup_message_get_request_headers(task->message);
    for (const auto& [name, value] : task->request.headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (route_) g_signal_connect(task->message, "accept-certificate", G_CALLBACK(acceptCertificate), this);

    // The whole request, connection included, must end within its time-out.
    task->timeout = g_timeout_source_new(static_cast<guint>(task->request.timeoutSeconds * 1000));
    g_source_set_callback(task->timeout, timedOut, task, nullptr);
    g_source_attach(task->timeout, context_);

    // The body is read piece by piece, so that a bound on it holds however
    // much the server sends.
    soup_session_send_async(session_, task->message, G_PRIORITY_DEFAULT, task->cancellable, sent, task);
}

gboolean DesktopUrlSession::timedOut(gpointer data) {
    auto* task = static_cast<Task*>(data);
    task->timedOut = true;
    g_cancellable_cancel(task->cancellable);
    g_source_unref(task->timeout);
    task->timeout = nullptr;
    return G_SOURCE_REMOVE;
}

void DesktopUrlSession::sent(GObject* source, GAsyncResult* result, gpointer data) {
    auto* task = static_cast<Task*>(data);
    GError* error = nullptr;
    task->stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    if (!task->stream) return task->owner->fail(task, error);
    // A body announced as too long is refused before any of it is read.
    const auto& limit = task->request.maxBodyBytes;
    SoupMessageHeaders* headers = soup_message_get_response_headers(task->message);
    if (limit && soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
        static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers)) > *limit)
        return task->owner->refuseBody(task);
    task->owner->readBody(task);
}

// Always a whole buffer: libsoup's chunked decoding cannot serve a read
// shorter than its chunk delimiter, and a body is then held to at most one
// buffer beyond its bound.
void DesktopUrlSession::readBody(Task* task) {
    g_input_stream_read_async(task->stream, task->buffer.data(), task->buffer.size(), G_PRIORITY_DEFAULT,
                              task->cancellable, read, task);
}

void DesktopUrlSession::read(GObject* source, GAsyncResult* result, gpointer data) {
    auto* task = static_cast<Task*>(data);
    GError* error = nullptr;
    const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
    if (count < 0) return task->owner->fail(task, error);
    if (count == 0) {
        UrlSessionResult outcome;
        outcome.statusCode = static_cast<int>(soup_message_get_status(task->message));
        outcome.body = std::move(task->body);
        return task->owner->complete(task, std::move(outcome));
    }
    task->body.append(task->buffer.data(), static_cast<std::size_t>(count));
    const auto& limit = task->request.maxBodyBytes;
    if (limit && task->body.size() > *limit) return task->owner->refuseBody(task);
    task->owner->readBody(task);
}

void DesktopUrlSession::refuseBody(Task* task) {
    // Cancelling the message drops its connection; the rest is never read.
    g_cancellable_cancel(task->cancellable);
    UrlSessionResult outcome;
    outcome.statusCode = static_cast<int>(soup_message_get_status(task->message));
    outcome.error = LoadError{kNetworkErrorDomain, kDataLengthExceedsMaximumErrorCode};
    complete(task, std::move(outcome));
}

void DesktopUrlSession::fail(Task* task, GError* error) {
    UrlSessionResult outcome;
    outcome.statusCode = static_cast<int>(soup_message_get_status(task->message));
    outcome.error = translateNetworkError(error, task->timedOut);
    g_error_free(error);
    complete(task, std::move(outcome));
}

void DesktopUrlSession::complete(Task* task, UrlSessionResult result) {
    tasks_.erase(task);
    auto completion = std::move(task->completion);
    delete task;
    completion(std::move(result));
    if (closing_ && tasks_.empty()) g_main_loop_quit(loop_);
}

gboolean DesktopUrlSession::acceptCertificate(SoupMessage* message, GTlsCertificate* certificate, GTlsCertificateFlags,
                                           gpointer data) {
    auto* self = static_cast<DesktopUrlSession*>(data);
    const char* host = g_uri_get_host(soup_message_get_uri(message));
    return routeAccepts(*self->route_, self->trusted_, host ? host : "", certificate);
}

LoadError translateNetworkError(const GError* error, bool timedOut) {
    return networkErrorOf(engineErrorOf(error).value_or(EngineError{}), timedOut);
}

}  // namespace tavrine::gtk
