#include "platform/gtk/gtk_web_view.hpp"

#include <cmath>

#include "platform/engine_address.hpp"
#include "platform/gtk/extension/capture_wire.hpp"
#include "platform/gtk/extension/link_wire.hpp"
#include "platform/gtk/extension/page_message_wire.hpp"
#include "platform/gtk/page_json.hpp"
#include "platform/gtk/soup_url_session.hpp"

namespace tavrine::gtk {
namespace {

WebKitUserScript* userScriptOf(const UserScript& script) {
    return webkit_user_script_new(
        script.source.c_str(),
        script.forMainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        script.injectionTime == UserScriptInjectionTime::atDocumentStart ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                                                                         : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
        nullptr, nullptr);
}

// "Deruzar/57" becomes the application name "Deruzar" and version "57".
void setApplicationName(WebKitSettings* settings, const std::string& name) {
    if (name.empty()) return;
    auto slash = name.find('/');
    std::string app = name.substr(0, slash);
    std::string version = slash == std::string::npos ? std::string() : name.substr(slash + 1);
    webkit_settings_set_user_agent_with_application_details(settings, app.c_str(),
                                                            version.empty() ? nullptr : version.c_str());
}

std::string addressOf(WebKitURIRequest* request) {
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

void disableFeature(WebKitSettings* settings, std::string_view identifier) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (identifier == webkit_feature_get_identifier(feature))
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
    webkit_feature_list_unref(features);
}

UrlRequest requestOf(WebKitURIRequest* request) {
    UrlRequest out;
    if (const std::string address = addressOf(request); !address.empty()) out.url = parseEngineAddress(address);
    const char* method = request ? webkit_uri_request_get_http_method(request) : nullptr;
    if (method) out.method = method;
    if (SoupMessageHeaders* headers = request ? webkit_uri_request_get_http_headers(request) : nullptr) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, headers);
        const char *name = nullptr, *value = nullptr;
        while (soup_message_headers_iter_next(&iter, &name, &value)) out.headers.emplace_back(name, value);
    }
    return out;
}

void apply(WebKitPolicyDecision* decision, bool allowed) {
    if (allowed)
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
}

bool isCancellation(const GError* error) {
    return error && error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED;
}

}  // namespace

GtkWebView::GtkWebView(WebKitWebContext* context, WebKitNetworkSession* session,
                       const WebViewConfiguration& configuration, bool mockCaptureDevices, Retrust retrust)
    : retrust_(std::move(retrust)) {
    g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
    if (configuration.userContentController) {
        for (const UserScript& script : configuration.userContentController->userScripts) {
            WebKitUserScript* userScript = userScriptOf(script);
            webkit_user_content_manager_add_script(content, userScript);
            webkit_user_script_unref(userScript);
        }
        handlers_ = configuration.userContentController->scriptMessageHandlers;
    }
    g_autoptr(WebKitSettings) settings = webkit_settings_new();
    webkit_settings_set_media_playback_requires_user_gesture(settings,
                                                             configuration.mediaRequiresUserActionForPlayback);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_enable_mock_capture_devices(settings, mockCaptureDevices);
    setApplicationName(settings, configuration.applicationNameForUserAgent);
    // WebKit opens a connection to a clicked link's host before it asks
    // whether the link may be followed at all, so a refused foreign host
    // would still learn of every click on it.
    disableFeature(settings, "LinkPreconnect");

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session", session,
                                         "user-content-manager", content, "settings", settings, nullptr));
    g_object_ref_sink(view_);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(onTlsErrors), this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(onScriptDialog), this);
    g_signal_connect(view_, "permission-request", G_CALLBACK(onPermissionRequest), this);
    g_signal_connect(view_, "user-message-received", G_CALLBACK(onUserMessage), this);
}

GtkWebView::~GtkWebView() {
    stopTimeout();
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_unref(view_);
}

void GtkWebView::setAllowsBackForwardNavigationGestures(bool allows) {
    webkit_settings_set_enable_back_forward_navigation_gestures(webkit_web_view_get_settings(view_), allows);
}

void GtkWebView::setOpaque(bool opaque) {
    opaque_ = opaque;
    setBackgroundColor(background_);
}

void GtkWebView::setBackgroundColor(const Color& color) {
    background_ = color;
    // Until the page paints, a web view that is not opaque shows its
    // background colour; an opaque one paints white, as WebKit does.
    GdkRGBA rgba = opaque_ ? GdkRGBA{1, 1, 1, 1}
                           : GdkRGBA{static_cast<float>(color.red), static_cast<float>(color.green),
                                     static_cast<float>(color.blue), static_cast<float>(color.alpha)};
    webkit_web_view_set_background_color(view_, &rgba);
}

void GtkWebView::loadRequest(const UrlRequest& request) {
    if (!request.url) return;
    g_autoptr(WebKitURIRequest) webRequest = nullptr;
    // WebKitGTK cannot set a request's method or body, but the engine's own
    // request of a new-window action carries both into the load.
    if (newWindowRequest_ && parseEngineAddress(addressOf(newWindowRequest_)) == request.url) {
        webRequest = WEBKIT_URI_REQUEST(g_object_ref(newWindowRequest_));
    } else {
        webRequest = webkit_uri_request_new(std::string(request.url->text()).c_str());
        if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(webRequest)) {
            for (const auto& [name, value] : request.headers)
                soup_message_headers_replace(headers, name.c_str(), value.c_str());
        }
    }
    navigations_.appLoads(addressOf(webRequest));
    appLoadTimeout_ = request.timeoutSeconds;
    webkit_web_view_load_request(view_, webRequest);
}

// WebKitGTK has no time-out of its own for a page load: a site that accepts
// the connection and never answers would keep the view waiting for ever. The
// app's request says how long to wait for its answer, counted from when the
// engine starts it (a new web process may take a while to get there).
void GtkWebView::startTimeout(double seconds) {
    stopTimeout();
    if (!(seconds > 0)) return;
    const double milliseconds = std::min(seconds * 1000.0, static_cast<double>(G_MAXUINT));
    timeout_ = g_timeout_add(
        static_cast<guint>(std::ceil(milliseconds)),
        [](gpointer data) -> gboolean {
            auto* self = static_cast<GtkWebView*>(data);
            self->timeout_ = 0;
            self->navigations_.appLoadTimedOut();
            webkit_web_view_stop_loading(self->view_);
            return G_SOURCE_REMOVE;
        },
        this);
}

void GtkWebView::stopTimeout() {
    if (timeout_) g_source_remove(timeout_);
    timeout_ = 0;
}

void GtkWebView::reload() {
    // WebKit reloads the page on screen; before any page has shown there is
    // none, and its reload would do nothing at all. Loading the address that
    // failed is what a user who asked to try again expects.
    if (!committed_ && failedAddress_) {
        UrlRequest request;
        request.url = parseEngineAddress(*failedAddress_);
        loadRequest(request);
        return;
    }
    if (const char* uri = webkit_web_view_get_uri(view_)) navigations_.appLoads(uri);
    appLoadTimeout_ = UrlRequest().timeoutSeconds;
    webkit_web_view_reload(view_);
}

void GtkWebView::evaluateJavaScript(const std::string& script, std::function<void(ScriptOutcome)> completion) {
    if (!completion) {
        webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    auto* done = new std::function<void(ScriptOutcome)>(std::move(completion));
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(ScriptOutcome)>> done(
                static_cast<std::function<void(ScriptOutcome)>*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            ScriptOutcome outcome = scriptOutcome(value, error);
            if (value) g_object_unref(value);
            if (error) g_error_free(error);
            (*done)(std::move(outcome));
        },
        done);
}

FrameInfo GtkWebView::mainFrameInfo() const {
    FrameInfo frame;
    frame.isMainFrame = true;
    if (const char* uri = webkit_web_view_get_uri(view_)) frame.request.url = parseEngineAddress(uri);
    return frame;
}

// --- navigation decisions
//
// Who decides what, and how the frames WebKitGTK does not name are told
// apart: navigation_tracker.hpp.

gboolean GtkWebView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        self->decideResponse(decision);
        return TRUE;
    }
    return self->decideNavigation(decision, type);
}

bool GtkWebView::decideNavigation(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    WebKitNavigationAction* webAction =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string address = addressOf(webkit_navigation_action_get_request(webAction));
    const char* shown = webkit_web_view_get_uri(view_);
    const auto verdict = navigations_.navigation(
        {address, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
         static_cast<bool>(webkit_navigation_action_is_redirect(webAction)),
         webkit_navigation_action_get_navigation_type(webAction) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED,
         shown ? shown : ""});
    switch (verdict) {
        case NavigationTracker::Verdict::askAsNewWindow:
            apply(decision, askApp(navigationActionOf(webAction, std::nullopt)) == NavigationActionPolicy::allow);
            break;
        case NavigationTracker::Verdict::askAsAppLoad: {
            const bool allowed = allowedInMainFrame(address, navigationActionOf(webAction, mainFrameInfo()));
            if (allowed) startTimeout(appLoadTimeout_);
            apply(decision, allowed);
            break;
        }
        case NavigationTracker::Verdict::askAsMainFrame:
            apply(decision, allowedInMainFrame(address, navigationActionOf(webAction, mainFrameInfo())));
            break;
        case NavigationTracker::Verdict::letThrough:
            webkit_policy_decision_use(decision);
            break;
    }
    return true;
}

NavigationActionPolicy GtkWebView::askApp(const NavigationAction& action) {
    auto delegate = navigation_.lock();
    // Without a navigation delegate a web view loads whatever it is asked to.
    if (!delegate) return NavigationActionPolicy::allow;
    auto answer = std::make_shared<std::optional<NavigationActionPolicy>>();
    delegate->decidePolicyForNavigationAction(action, [answer](NavigationActionPolicy policy) {
        if (!*answer) *answer = policy;
    });
    return answer->value_or(NavigationActionPolicy::cancel);
}

bool GtkWebView::allowedInMainFrame(const std::string& address, NavigationAction action) {
    const bool allowed = askApp(action) == NavigationActionPolicy::allow;
    navigations_.decided(address, allowed);
    return allowed;
}

NavigationAction GtkWebView::mainFrameAction(const std::string& address) const {
    NavigationAction action;
    action.request.url = parseEngineAddress(address);
    action.targetFrame = mainFrameInfo();
    return action;
}

void GtkWebView::decideResponse(WebKitPolicyDecision* decision) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_main_frame_main_resource(response)) {
        // The server answered the main frame: whatever time-out ran is over.
        stopTimeout();
        const std::string address = addressOf(webkit_response_policy_decision_get_request(response));
        const auto known = navigations_.responseDecision(address);
        if (!(known ? *known : allowedInMainFrame(address, mainFrameAction(address)))) {
            webkit_policy_decision_ignore(decision);
            return;
        }
    }
    // A document the engine cannot show is not turned into a download.
    apply(decision, webkit_response_policy_decision_is_mime_type_supported(response));
}

GtkWidget* GtkWebView::onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    if (auto delegate = self->ui_.lock()) {
        self->newWindowRequest_ = webkit_navigation_action_get_request(action);
        // The app never returns a second web view; a site page it loads here.
        auto made = delegate->createWebView(navigationActionOf(action, std::nullopt));
        (void)made;
        self->newWindowRequest_ = nullptr;
    }
    return nullptr;
}

// --- load outcome

void GtkWebView::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            self->loadFailed_ = false;
            break;
        case WEBKIT_LOAD_COMMITTED:
            self->committed_ = true;
            self->retried_.clear();
            self->stopTimeout();
            self->navigations_.committed();
            self->captures_.clear();
            break;
        case WEBKIT_LOAD_FINISHED:
            // WebKit ends a failed load with FINISHED too; the app hears only the failure.
            if (!self->loadFailed_) {
                if (auto delegate = self->navigation_.lock()) delegate->didFinishNavigation();
            }
            break;
        default:
            break;
    }
}

gboolean GtkWebView::onLoadFailed(WebKitWebView*, WebKitLoadEvent event, char* failingUri, GError* error,
                                  gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    self->loadFailed_ = true;
    const bool provisional = event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED;
    // Nothing of WebKit's own error page: the app shows its own alert. A
    // failure after the page began to arrive is not the app's concern.
    if (!provisional) return TRUE;
    self->stopTimeout();
    const std::string address = failingUri ? failingUri : "";
    auto failure = self->navigations_.loadFailed(address, isCancellation(error));
    bool allowed = true;
    if (failure.ask) allowed = self->allowedInMainFrame(*failure.ask, self->mainFrameAction(*failure.ask));
    using Outcome = NavigationTracker::Failure::Outcome;
    switch (failure.outcome) {
        case Outcome::swallow:
            return TRUE;
        case Outcome::reportIfAllowed:
            if (!allowed) return TRUE;
            break;
        case Outcome::reportTimeout:
        case Outcome::report:
            break;
    }
    if (failingUri) self->failedAddress_ = failingUri;
    self->reportFailure(failure.outcome == Outcome::reportTimeout ? LoadError{kNetworkErrorDomain, kTimedOutErrorCode}
                                                                  : translateLoadError(error));
    return TRUE;
}

void GtkWebView::reportFailure(const LoadError& error) {
    if (auto delegate = navigation_.lock()) delegate->didFailProvisionalNavigation(error);
}

// WebKit's network process can lose a certificate exception: one made while
// the process of an earlier network session was still shutting down goes to
// that process and dies with it. A refusal of exactly the certificate the
// route vouches for is such a loss: the exception is made again and the page
// loaded again, once; any other refusal is an ordinary failed load.
gboolean GtkWebView::onTlsErrors(WebKitWebView*, char* failingUri, GTlsCertificate* certificate, GTlsCertificateFlags,
                                 gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    auto url = failingUri ? parseEngineAddress(failingUri) : std::nullopt;
    auto host = url ? url->host() : std::nullopt;
    if (!self->retrust_ || !host || self->retried_.contains(failingUri) || !self->retrust_(*host, certificate))
        return FALSE;
    self->retried_.insert(failingUri);
    // WebKit still ends this load with FINISHED; it did not finish.
    self->loadFailed_ = true;
    UrlRequest request;
    request.url = url;
    self->loadRequest(request);
    return TRUE;
}

// --- page dialogs and media

gboolean GtkWebView::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    auto delegate = self->ui_.lock();
    WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    if (!delegate || (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM)) return FALSE;

    // The page waits until the dialog is closed; the app closes it when its
    // completion runs, once.
    struct Held {
        WebKitScriptDialog* dialog;
        explicit Held(WebKitScriptDialog* d) : dialog(webkit_script_dialog_ref(d)) {}
        void close(std::optional<bool> confirmed) {
            if (!dialog) return;
            if (confirmed) webkit_script_dialog_confirm_set_confirmed(dialog, *confirmed);
            webkit_script_dialog_close(dialog);
            webkit_script_dialog_unref(dialog);
            dialog = nullptr;
        }
        ~Held() { close(std::nullopt); }
    };
    auto held = std::make_shared<Held>(dialog);
    std::string message = webkit_script_dialog_get_message(dialog);
    if (type == WEBKIT_SCRIPT_DIALOG_ALERT) {
        delegate->runJavaScriptAlertPanel(message, self->mainFrameInfo(), [held] { held->close(std::nullopt); });
    } else {
        delegate->runJavaScriptConfirmPanel(message, self->mainFrameInfo(),
                                            [held](bool confirmed) { held->close(confirmed); });
    }
    return TRUE;
}

// WebKitGTK names no origin for a capture request. It comes from one of the
// frames that reported asking (capture_requests.hpp), so it is granted only
// when the app would grant every one of them: a foreign frame asking at the
// same moment as the site makes both wait for another try. When no frame
// reported asking, the request comes from nowhere the app can vouch for and
// is refused.
gboolean GtkWebView::onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE;
    auto delegate = self->ui_.lock();
    if (!delegate) return FALSE;
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    bool audio = webkit_user_media_permission_is_for_audio_device(media);
    bool video = webkit_user_media_permission_is_for_video_device(media);
    MediaCaptureType kind = audio && video ? MediaCaptureType::cameraAndMicrophone
                            : audio        ? MediaCaptureType::microphone
                                           : MediaCaptureType::camera;
    const auto askers = self->captures_.possibleAskers();
    if (askers.empty()) {
        webkit_permission_request_deny(request);
        return TRUE;
    }
    // Answers the engine once every frame's answer is in; if the app drops
    // an answer, the request is refused when the last hold on it goes.
    struct Answer {
        WebKitPermissionRequest* request;
        std::size_t waiting;
        bool granted = true;
        Answer(WebKitPermissionRequest* r, std::size_t n)
            : request(WEBKIT_PERMISSION_REQUEST(g_object_ref(r))), waiting(n) {}
        Answer(const Answer&) = delete;
        Answer& operator=(const Answer&) = delete;
        ~Answer() {
            if (waiting > 0) webkit_permission_request_deny(request);
            g_object_unref(request);
        }
    };
    auto answer = std::make_shared<Answer>(request, askers.size());
    for (const auto& asker : askers) {
        FrameInfo frame;
        frame.isMainFrame = asker.mainFrame;
        frame.request.url = parseEngineAddress(asker.frameAddress);
        SecurityOrigin origin;
        if (frame.request.url) {
            origin.protocol = frame.request.url->scheme().value_or("");
            origin.host = frame.request.url->host().value_or("");
            origin.port =
                frame.request.url->raw().has_port() ? static_cast<int>(frame.request.url->raw().port_number()) : 0;
        }
        auto once = std::make_shared<bool>(false);
        delegate->requestMediaCapturePermission(origin, frame, kind, [answer, once](PermissionDecision decision) {
            if (std::exchange(*once, true) || answer->waiting == 0) return;
            answer->granted = answer->granted && decision == PermissionDecision::grant;
            if (--answer->waiting > 0) return;
            if (answer->granted)
                webkit_permission_request_allow(answer->request);
            else
                webkit_permission_request_deny(answer->request);
        });
    }
    return TRUE;
}

// --- page messages

gboolean GtkWebView::onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    const char* name = webkit_user_message_get_name(message);
    if (g_strcmp0(name, wire::kMessageName) == 0) {
        self->receivePageMessage(message);
        return TRUE;
    }
    if (g_strcmp0(name, wire::kCaptureMessageName) == 0) {
        self->receiveCaptureReport(message);
        return TRUE;
    }
    if (g_strcmp0(name, wire::kLinkMessageName) == 0) {
        wire::LinkReport link;
        if (wire::unpackLink(webkit_user_message_get_parameters(message), link))
            self->navigations_.linkClicked(std::string(link.address), link.mainFrame, link.target);
        return TRUE;
    }
    return FALSE;
}

void GtkWebView::receiveCaptureReport(WebKitUserMessage* message) {
    wire::CaptureReport report;
    if (!wire::unpackCapture(webkit_user_message_get_parameters(message), report)) return;
    if (report.started)
        captures_.started(report.token, {std::string(report.frameAddress), report.mainFrame});
    else
        captures_.settled(report.token);
}

void GtkWebView::receivePageMessage(WebKitUserMessage* message) {
    wire::PageMessage page;
    if (!wire::unpack(webkit_user_message_get_parameters(message), page)) return;
    for (const auto& [name, weakHandler] : handlers_) {
        if (name != page.handlerName) continue;
        auto handler = weakHandler.lock();
        if (!handler) return;
        auto body = parsePageJson(page.json);
        if (!body) return;
        ScriptMessage script;
        script.name = name;
        script.body = std::move(*body);
        script.frameInfo.isMainFrame = page.mainFrame;
        script.frameInfo.request.url = parseEngineAddress(page.frameAddress);
        handler->didReceiveScriptMessage(script);
        return;
    }
}

// --- conversions

NavigationAction navigationActionOf(WebKitNavigationAction* action, std::optional<FrameInfo> target) {
    NavigationAction out;
    out.request = requestOf(webkit_navigation_action_get_request(action));
    out.targetFrame = std::move(target);
    return out;
}

LoadError translateLoadError(const GError* error) {
    if (!error) return {kNetworkErrorDomain, kUnknownNetworkErrorCode};
    if (error->domain == WEBKIT_NETWORK_ERROR) {
        switch (error->code) {
            case WEBKIT_NETWORK_ERROR_CANCELLED:
                return {kNetworkErrorDomain, kCancelledErrorCode};
            case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
                return {kNetworkErrorDomain, -1002};
            case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
                return {kNetworkErrorDomain, -1100};
            case WEBKIT_NETWORK_ERROR_TRANSPORT:
                return {kNetworkErrorDomain, kCannotConnectErrorCode};
            default:
                return {kNetworkErrorDomain, kUnknownNetworkErrorCode};
        }
    }
    // WebKit's own refusals keep WebKit's domain and codes (a policy change
    // interrupting a load is 102 on every WebKit port).
    if (error->domain == WEBKIT_POLICY_ERROR) return {"WebKitErrorDomain", error->code};
    if (error->domain == WEBKIT_MEDIA_ERROR || error->domain == WEBKIT_DOWNLOAD_ERROR)
        return {"WebKitErrorDomain", error->code};
    return translateNetworkError(error, false);
}

ScriptOutcome scriptOutcome(JSCValue* value, const GError* error) {
    if (error || !value) return ScriptOutcome{false, nullptr};
    if (jsc_value_is_undefined(value)) return ScriptOutcome{true, nullptr};
    g_autofree char* json = jsc_value_to_json(value, 0);
    if (!json) return ScriptOutcome{false, nullptr};
    JsValue parsed = JsValue::parse(json, nullptr, false);
    if (parsed.is_discarded()) return ScriptOutcome{false, nullptr};
    return ScriptOutcome{true, std::move(parsed)};
}

}  // namespace tavrine::gtk
