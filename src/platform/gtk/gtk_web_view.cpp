#include "platform/gtk/gtk_web_view.hpp"

#include "platform/gtk/extension/page_message_wire.hpp"
#include "platform/gtk/page_json.hpp"
#include "platform/gtk/soup_url_session.hpp"

namespace tavrine::gtk {
namespace {

// Navigations the extension cannot attribute and that have never reached the
// main frame are forgotten after this many newer ones.
constexpr std::size_t kUnverifiedLimit = 64;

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

UrlRequest requestOf(WebKitURIRequest* request) {
    UrlRequest out;
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (uri) out.url = Url::parse(uri);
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

bool isWebScheme(const std::string& uri) {
    return g_str_has_prefix(uri.c_str(), "http:") || g_str_has_prefix(uri.c_str(), "https:");
}

// Hands a WebKit decision to the app: the app's handler may be called once;
// a second call, or none (the app gone), falls back to WebKit's refusal.
std::function<void(NavigationActionPolicy)> oneShot(WebKitPolicyDecision* decision) {
    struct Holder {
        WebKitPolicyDecision* decision;
        explicit Holder(WebKitPolicyDecision* d) : decision(WEBKIT_POLICY_DECISION(g_object_ref(d))) {}
        ~Holder() {
            if (decision) {
                webkit_policy_decision_ignore(decision);
                g_object_unref(decision);
            }
        }
    };
    auto holder = std::make_shared<Holder>(decision);
    return [holder](NavigationActionPolicy policy) {
        if (!holder->decision) return;
        if (policy == NavigationActionPolicy::allow)
            webkit_policy_decision_use(holder->decision);
        else
            webkit_policy_decision_ignore(holder->decision);
        g_object_unref(holder->decision);
        holder->decision = nullptr;
    };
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
    std::string uri(request.url->text());
    g_autoptr(WebKitURIRequest) webRequest = webkit_uri_request_new(uri.c_str());
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(webRequest)) {
        for (const auto& [name, value] : request.headers)
            soup_message_headers_replace(headers, name.c_str(), value.c_str());
    }
    appLoad_ = uri;
    webkit_web_view_load_request(view_, webRequest);
}

void GtkWebView::reload() {
    // WebKit reloads the page on screen; before any page has shown there is
    // none, and its reload would do nothing at all. Loading the address that
    // failed is what a user who asked to try again expects.
    if (!committed_ && failedAddress_) {
        UrlRequest request;
        request.url = Url::parse(*failedAddress_);
        loadRequest(request);
        return;
    }
    if (const char* uri = webkit_web_view_get_uri(view_)) appLoad_ = uri;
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
    if (const char* uri = webkit_web_view_get_uri(view_)) frame.request.url = Url::parse(uri);
    return frame;
}

// --- navigation decisions
//
// WebKitGTK 2.50 does not say whether a navigation is for the main frame or a
// sub-frame. What is known: a load the app started is the main frame's, a new
// window has no frame, and a main-frame load ends either in the main
// resource's response (which WebKit marks as the main frame's) or in a
// provisional failure naming its address, both before anything of it is
// shown. So a page-initiated web navigation is let through first and put to
// the app only once it is known to be the main frame's; if the app then
// cancels it, its response is refused (or its failure swallowed) and nothing
// of it shows. A sub-frame's first response settles it as a sub-frame's. Any
// other scheme is decided at once as a main-frame navigation, since a
// sub-frame cannot show such an address anyway.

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
    WebKitURIRequest* request = webkit_navigation_action_get_request(webAction);
    std::string uri = request && webkit_uri_request_get_uri(request) ? webkit_uri_request_get_uri(request) : "";

    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        askDelegate(navigationActionOf(webAction, std::nullopt), decision);
        return true;
    }
    bool startedByApp = appLoad_ && *appLoad_ == uri;
    if (startedByApp || !isWebScheme(uri)) {
        if (startedByApp) appLoad_.reset();
        askDelegate(navigationActionOf(webAction, FrameInfo{true, {}}), decision);
        return true;
    }
    unverified_.push_back(Unverified{uri, navigationActionOf(webAction, FrameInfo{false, {}})});
    if (unverified_.size() > kUnverifiedLimit) unverified_.pop_front();
    webkit_policy_decision_use(decision);
    return true;
}

void GtkWebView::askDelegate(const NavigationAction& action, WebKitPolicyDecision* decision) {
    auto delegate = navigation_.lock();
    // Without a navigation delegate a web view loads whatever it is asked to.
    if (!delegate) {
        webkit_policy_decision_use(decision);
        return;
    }
    delegate->decidePolicyForNavigationAction(action, oneShot(decision));
}

std::optional<NavigationActionPolicy> GtkWebView::verifyMainFrame(const std::string& uri) {
    for (auto it = unverified_.begin(); it != unverified_.end(); ++it) {
        if (it->uri != uri) continue;
        NavigationAction action = std::move(it->action);
        unverified_.erase(it);
        action.targetFrame = FrameInfo{true, {}};
        auto delegate = navigation_.lock();
        if (!delegate) return NavigationActionPolicy::allow;
        // The app decides at once; an answer that has not come by the time
        // the call returns counts as allow, since the load is under way.
        auto policy = std::make_shared<NavigationActionPolicy>(NavigationActionPolicy::allow);
        delegate->decidePolicyForNavigationAction(action, [policy](NavigationActionPolicy p) { *policy = p; });
        return *policy;
    }
    return std::nullopt;
}

void GtkWebView::decideResponse(WebKitPolicyDecision* decision) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const char* address = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (webkit_response_policy_decision_is_main_frame_main_resource(response)) {
        if (address && verifyMainFrame(address) == NavigationActionPolicy::cancel) {
            // WebKit reports the refusal as an interrupted load; the app
            // cancelled it and hears nothing more of it.
            refused_ = address;
            webkit_policy_decision_ignore(decision);
            return;
        }
    } else {
        // The first answer of a let-through navigation that never reached the
        // main frame: it was a sub-frame's, which the app always allows.
        for (auto it = unverified_.begin(); it != unverified_.end(); ++it) {
            if (address && it->uri == address) {
                NavigationAction action = std::move(it->action);
                unverified_.erase(it);
                if (auto delegate = navigation_.lock())
                    delegate->decidePolicyForNavigationAction(action, [](NavigationActionPolicy) {});
                break;
            }
        }
    }
    // A document the engine cannot show is not turned into a download.
    if (webkit_response_policy_decision_is_mime_type_supported(response))
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
}

GtkWidget* GtkWebView::onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    if (auto delegate = self->ui_.lock()) {
        // The app never returns a second web view; a site page it loads here.
        auto made = delegate->createWebView(navigationActionOf(action, std::nullopt));
        (void)made;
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
    bool provisional = event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED;
    // A let-through navigation that fails here was the main frame's; if the
    // app would have cancelled it, it never happened as far as the app knows.
    if (provisional && failingUri && self->verifyMainFrame(failingUri) == NavigationActionPolicy::cancel) return TRUE;
    if (provisional && failingUri && self->refused_ == failingUri) {
        self->refused_.reset();
        return TRUE;
    }
    if (provisional) {
        if (failingUri) self->failedAddress_ = failingUri;
        if (auto delegate = self->navigation_.lock()) delegate->didFailProvisionalNavigation(translateLoadError(error));
    }
    // Nothing of WebKit's own error page: the app shows its own alert.
    return TRUE;
}

// WebKit's network process can lose a certificate exception: one made while
// the process of an earlier network session was still shutting down goes to
// that process and dies with it. A refusal of exactly the certificate the
// route vouches for is such a loss: the exception is made again and the page
// loaded again, once; any other refusal is an ordinary failed load.
gboolean GtkWebView::onTlsErrors(WebKitWebView*, char* failingUri, GTlsCertificate* certificate, GTlsCertificateFlags,
                                 gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    auto url = failingUri ? Url::parse(failingUri) : std::nullopt;
    auto host = url ? url->host() : std::nullopt;
    if (!self->retrust_ || !host || self->retried_.contains(failingUri) || !self->retrust_(*host, certificate))
        return FALSE;
    self->retried_.insert(failingUri);
    // WebKit still ends this load with FINISHED; it did not finish.
    self->loadFailed_ = true;
    std::erase_if(self->unverified_, [&](const Unverified& entry) { return entry.uri == failingUri; });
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

gboolean GtkWebView::onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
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
    // WebKitGTK names no requesting origin; the request is the page's, whose
    // document origin is the main frame's. Sub-frames of other origins reach
    // this only when the page delegated capture to them (allow="camera").
    SecurityOrigin origin;
    if (const char* uri = webkit_web_view_get_uri(view)) {
        if (auto url = Url::parse(uri)) {
            origin.protocol = url->scheme().value_or("");
            origin.host = url->host().value_or("");
            origin.port = url->raw().has_port() ? static_cast<int>(url->raw().port_number()) : 0;
        }
    }
    auto held = std::shared_ptr<WebKitPermissionRequest>(WEBKIT_PERMISSION_REQUEST(g_object_ref(request)),
                                                         [](WebKitPermissionRequest* r) { g_object_unref(r); });
    auto answered = std::make_shared<bool>(false);
    delegate->requestMediaCapturePermission(origin, self->mainFrameInfo(), kind,
                                            [held, answered](PermissionDecision decision) {
                                                if (*answered) return;
                                                *answered = true;
                                                if (decision == PermissionDecision::grant)
                                                    webkit_permission_request_allow(held.get());
                                                else
                                                    webkit_permission_request_deny(held.get());
                                            });
    return TRUE;
}

// --- page messages

gboolean GtkWebView::onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    auto* self = static_cast<GtkWebView*>(data);
    if (g_strcmp0(webkit_user_message_get_name(message), wire::kMessageName) != 0) return FALSE;
    wire::PageMessage page;
    if (!wire::unpack(webkit_user_message_get_parameters(message), page)) return TRUE;
    for (const auto& [name, weakHandler] : self->handlers_) {
        if (name != page.handlerName) continue;
        auto handler = weakHandler.lock();
        if (!handler) return TRUE;
        auto body = parsePageJson(page.json);
        if (!body) return TRUE;
        ScriptMessage script;
        script.name = name;
        script.body = std::move(*body);
        script.frameInfo.isMainFrame = page.mainFrame;
        script.frameInfo.request.url = Url::parse(page.frameAddress);
        handler->didReceiveScriptMessage(script);
        return TRUE;
    }
    return TRUE;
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
