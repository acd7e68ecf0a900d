#include "platform/gtk/engine_commands.hpp"

#include <algorithm>
#include <cmath>

#include "platform/gtk/engine_conversions.hpp"
#include "platform/gtk/software_rendering.hpp"

namespace tavrine::gtk {

EngineCommands::EngineCommands(WebKitWebView* view, std::optional<RouteTrust> routeTrust,
                               std::function<void()> timerFired)
    : view_(view), routeTrust_(std::move(routeTrust)), timerFired_(std::move(timerFired)) {}

EngineCommands::~EngineCommands() {
    stopTimer();
    for (auto& [id, request] : permissions_) {
        webkit_permission_request_deny(request);
        g_object_unref(request);
    }
}

std::uint64_t EngineCommands::hold(WebKitPermissionRequest* request) {
    permissions_[++nextPermission_] = WEBKIT_PERMISSION_REQUEST(g_object_ref(request));
    return nextPermission_;
}

bool EngineCommands::routeVouches(const std::string& host) {
    return routeTrust_ && presented_ && routeTrust_->vouches(host, presented_);
}

std::string EngineCommands::load(const UrlRequest& request, const void* engineRequest) {
    g_autoptr(WebKitURIRequest) webRequest = nullptr;
    // WebKitGTK cannot set a request's method or body, but the engine's own
    // request of a new-window action carries both into the load.
    if (engineRequest) {
        webRequest = WEBKIT_URI_REQUEST(g_object_ref(const_cast<void*>(engineRequest)));
    } else {
        webRequest = webkit_uri_request_new(std::string(request.url->text()).c_str());
        if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(webRequest)) {
            for (const auto& [name, value] : request.headers)
                soup_message_headers_replace(headers, name.c_str(), value.c_str());
        }
    }
    std::string address = addressOf(webRequest);
    note("the app loads " + address);
    webkit_web_view_load_request(view_, webRequest);
    return address;
}

void EngineCommands::reload() {
    note("the app reloads the page");
    webkit_web_view_reload(view_);
}

void EngineCommands::stopLoading() {
    webkit_web_view_stop_loading(view_);
}

void EngineCommands::startTimer(double seconds) {
    stopTimer();
    if (!(seconds > 0)) return;
    const double milliseconds = std::min(seconds * 1000.0, static_cast<double>(G_MAXUINT));
    timer_ = g_timeout_add(
        static_cast<guint>(std::ceil(milliseconds)),
        [](gpointer data) -> gboolean {
            auto* self = static_cast<EngineCommands*>(data);
            self->timer_ = 0;
            self->timerFired_();
            return G_SOURCE_REMOVE;
        },
        this);
}

void EngineCommands::stopTimer() {
    if (timer_) g_source_remove(timer_);
    timer_ = 0;
}

void EngineCommands::trustRoute(const std::string& host) {
    if (routeTrust_) routeTrust_->trust(host);
}

void EngineCommands::answerPermission(std::uint64_t id, bool granted) {
    auto held = permissions_.find(id);
    if (held == permissions_.end()) return;
    if (granted)
        webkit_permission_request_allow(held->second);
    else
        webkit_permission_request_deny(held->second);
    g_object_unref(held->second);
    permissions_.erase(held);
}

bool EngineCommands::drawInSoftware() {
    return useSoftwareRendering();
}

void EngineCommands::note(const std::string& line) {
    g_log("tavrine", G_LOG_LEVEL_DEBUG, "%s", line.c_str());
}

}  // namespace tavrine::gtk
