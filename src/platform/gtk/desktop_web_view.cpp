#include "platform/gtk/desktop_web_view.hpp"

#include <gio/gunixfdlist.h>

#include "addresses/engine_address.hpp"
#include "platform/gtk/engine_conversions.hpp"
#include "platform/gtk/rules/page_json.hpp"
#include "platform/gtk/script_dialogs.hpp"
#include "platform/gtk/web_view_settings.hpp"
#include "platform/gtk/wire/capture_report.hpp"
#include "platform/gtk/wire/extension_setup.hpp"
#include "platform/gtk/wire/link_click.hpp"
#include "platform/gtk/wire/page_channel.hpp"

namespace tavrine::gtk {
namespace {

using Policy = WebViewDecider::Policy;

void apply(WebKitPolicyDecision* decision, Policy policy) {
    if (policy == Policy::use)
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
}

MediaCaptureType captureTypeOf(WebKitUserMediaPermissionRequest* media) {
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    return audio && video ? MediaCaptureType::cameraAndMicrophone
           : audio        ? MediaCaptureType::microphone
                          : MediaCaptureType::camera;
}

WebViewDecider::Termination terminationOf(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
        case WEBKIT_WEB_PROCESS_CRASHED:
            return WebViewDecider::Termination::crashed;
        case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
            return WebViewDecider::Termination::exceededMemory;
        case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
            break;
    }
    return WebViewDecider::Termination::requested;
}

}  // namespace

DesktopWebView::DesktopWebView(WebKitWebContext* context, WebKitNetworkSession* session,
                               const WebViewConfiguration& configuration, std::optional<RouteTrust> routeTrust,
                               std::function<void()> extensionMissing)
    : view_([&] {
          g_autoptr(WebKitUserContentManager) content = contentFor(configuration);
          g_autoptr(WebKitSettings) settings = settingsFor(configuration);
          auto* view =
              WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session", session,
                                           "user-content-manager", content, "settings", settings, nullptr));
          fitViewTransitionsToDrawing(view);
          return WEBKIT_WEB_VIEW(g_object_ref_sink(view));
      }()),
      checks_(g_cancellable_new()),
      extensionMissing_(std::move(extensionMissing)),
      commands_(std::make_unique<EngineCommands>(view_, std::move(routeTrust), [this] { decider_.timerFired(); })),
      decider_(*commands_),
      mender_(view_, [this] { reload(); }) {
    if (configuration.userContentController) handlers_ = configuration.userContentController->scriptMessageHandlers;
    g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(onTlsErrors), this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(onScriptDialog), this);
    g_signal_connect(view_, "permission-request", G_CALLBACK(onPermissionRequest), this);
    g_signal_connect(view_, "user-message-received", G_CALLBACK(onUserMessage), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
    // Sees the user's presses, touches and keys before the page does.
    input_ = gtk_event_controller_legacy_new();
    gtk_event_controller_set_propagation_phase(input_, GTK_PHASE_CAPTURE);
    g_signal_connect(input_, "event", G_CALLBACK(onInput), this);
    gtk_widget_add_controller(GTK_WIDGET(view_), input_);
}

DesktopWebView::~DesktopWebView() {
    pageChannels_.clear();
    g_cancellable_cancel(checks_);
    g_object_unref(checks_);
    gtk_widget_remove_controller(GTK_WIDGET(view_), input_);
    g_signal_handlers_disconnect_by_data(view_, this);
    commands_->stopTimer();
    g_object_unref(view_);
}

void DesktopWebView::setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) {
    decider_.setNavigationDelegate(std::move(delegate));
}

void DesktopWebView::setUIDelegate(std::weak_ptr<UIDelegate> delegate) {
    ui_ = delegate;
    decider_.setUIDelegate(std::move(delegate));
}

void DesktopWebView::setAllowsBackForwardNavigationGestures(bool allows) {
    webkit_settings_set_enable_back_forward_navigation_gestures(webkit_web_view_get_settings(view_), allows);
}

void DesktopWebView::setOpaque(bool opaque) {
    opaque_ = opaque;
    setBackgroundColor(background_);
}

void DesktopWebView::setBackgroundColor(const Color& color) {
    background_ = color;
    // Until the page paints, a web view that is not opaque shows its
    // background colour; an opaque one paints white, as WebKit does.
    GdkRGBA rgba = opaque_ ? GdkRGBA{1, 1, 1, 1}
                           : GdkRGBA{static_cast<float>(color.red), static_cast<float>(color.green),
                                     static_cast<float>(color.blue), static_cast<float>(color.alpha)};
    webkit_web_view_set_background_color(view_, &rgba);
}

void DesktopWebView::loadRequest(const UrlRequest& request) {
    decider_.appLoads(request);
}

void DesktopWebView::reload() {
    decider_.appReloads(shown());
}

void DesktopWebView::evaluateJavaScript(const std::string& script, std::function<void(ScriptOutcome)> completion) {
    // WebKit runs the app's own script as the user's gesture; it is as much
    // an input as a tap (see Taps).
    decider_.userInput();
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

std::string DesktopWebView::shown() const {
    const char* uri = webkit_web_view_get_uri(view_);
    return uri ? uri : "";
}

// --- navigations

gboolean DesktopWebView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                        gpointer data) {
    auto* self = static_cast<DesktopWebView*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        apply(decision, self->decider_.responseArrived(
                            {addressOf(webkit_response_policy_decision_get_request(response)),
                             static_cast<bool>(webkit_response_policy_decision_is_main_frame_main_resource(response)),
                             static_cast<bool>(webkit_response_policy_decision_is_mime_type_supported(response))},
                            self->shown()));
        return TRUE;
    }
    auto navigation = navigationOf(
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    apply(decision, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
                        ? self->decider_.newWindowAsked(navigation)
                        : self->decider_.navigationAsked(navigation, self->shown()));
    return TRUE;
}

GtkWidget* DesktopWebView::onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    auto* self = static_cast<DesktopWebView*>(data);
    self->decider_.newWindowRequested(navigationOf(action));
    return nullptr;
}

// --- loads

void DesktopWebView::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<DesktopWebView*>(data);
    self->drainPageChannels();
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            self->mender_.loadStarted();
            self->decider_.loadStarted();
            break;
        case WEBKIT_LOAD_COMMITTED:
            self->decider_.loadCommitted(self->shown());
            self->checkExtension();
            break;
        case WEBKIT_LOAD_FINISHED:
            self->decider_.loadFinished();
            self->mender_.loadFinished();
            break;
        case WEBKIT_LOAD_REDIRECTED:
            break;
    }
}

gboolean DesktopWebView::onLoadFailed(WebKitWebView*, WebKitLoadEvent event, char* failingUri, GError* error,
                                      gpointer data) {
    auto* self = static_cast<DesktopWebView*>(data);
    self->drainPageChannels();
    const bool provisional = event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED;
    self->decider_.loadFailed({failingUri ? failingUri : "", provisional, engineErrorOf(error)}, self->shown());
    // Nothing of WebKit's own error page: the app shows its own alert.
    return TRUE;
}

gboolean DesktopWebView::onTlsErrors(WebKitWebView*, char* failingUri, GTlsCertificate* certificate,
                                     GTlsCertificateFlags, gpointer data) {
    auto* self = static_cast<DesktopWebView*>(data);
    self->commands_->setPresentedCertificate(certificate);
    const bool takenOver = self->decider_.tlsRefused(failingUri ? failingUri : "");
    self->commands_->setPresentedCertificate(nullptr);
    return takenOver;
}

void DesktopWebView::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* self = static_cast<DesktopWebView*>(data);
    // What the process sent before it died is handled before its death.
    self->drainPageChannels();
    self->mender_.loadStarted();  // nothing of the dead page is looked at
    self->decider_.webProcessEnded(terminationOf(reason));
}

gboolean DesktopWebView::onInput(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
    switch (gdk_event_get_event_type(event)) {
        case GDK_BUTTON_PRESS:
        case GDK_TOUCH_BEGIN:
        case GDK_KEY_PRESS:
            static_cast<DesktopWebView*>(data)->decider_.userInput();
            break;
        default:
            break;
    }
    return FALSE;
}

// A web process without the extension shows the site with no bridge and, worse,
// no main-frame gate (a sandbox that cannot reach the extension's folder
// loads none, and says nothing). Each page shown is checked in the process
// that shows it; a page from such a process is taken away at once.
void DesktopWebView::checkExtension() {
    webkit_web_view_send_message_to_page(
        view_, webkit_user_message_new(wire::ExtensionSetup::kPresenceCheck, nullptr), checks_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            g_autoptr(GError) error = nullptr;
            g_autoptr(WebKitUserMessage) reply =
                webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
            // Cancelled: the view is gone. Any other failure (the process
            // died meanwhile) says nothing of the extension.
            if (!g_error_matches(error, WEBKIT_USER_MESSAGE_ERROR, WEBKIT_USER_MESSAGE_UNHANDLED_MESSAGE)) return;
            auto* self = static_cast<DesktopWebView*>(data);
            webkit_web_view_terminate_web_process(self->view_);
            if (self->extensionMissing_) self->extensionMissing_();
        },
        this);
}

// --- page dialogs and media

gboolean DesktopWebView::onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* self = static_cast<DesktopWebView*>(data);
    auto delegate = self->ui_.lock();
    return delegate && askAppAboutDialog(dialog, *delegate, WebViewDecider::mainFrame(self->shown()));
}

gboolean DesktopWebView::onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
    auto* self = static_cast<DesktopWebView*>(data);
    if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return FALSE;
    const MediaCaptureType type = captureTypeOf(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request));
    const std::uint64_t id = self->commands_->hold(request);
    // With no app to ask, nothing is granted.
    if (!self->decider_.permissionRequested(id, type)) self->commands_->answerPermission(id, false);
    return TRUE;
}

// --- what the web process reports

gboolean DesktopWebView::onUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    auto* self = static_cast<DesktopWebView*>(data);
    const char* name = webkit_user_message_get_name(message);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (auto channel = wire::read<wire::PageChannel>(name, parameters)) {
        GUnixFDList* descriptors = webkit_user_message_get_fd_list(message);
        const int descriptor = descriptors ? g_unix_fd_list_get(descriptors, channel->descriptor, nullptr) : -1;
        if (descriptor >= 0) self->openPageChannel(descriptor);
    } else if (auto capture = wire::read<wire::CaptureReport>(name, parameters)) {
        if (capture->started)
            self->decider_.captureStarted(capture->token, {std::string(capture->frameAddress), capture->mainFrame});
        else
            self->decider_.captureSettled(capture->token);
    } else if (auto click = wire::read<wire::LinkClick>(name, parameters)) {
        self->decider_.linkClicked(
            {std::string(click->address), std::string(click->target), click->mainFrame, click->trusted});
    } else {
        return FALSE;
    }
    return TRUE;
}

// Each page of each web process the view has had sends on a channel of its
// own; one whose process is gone is let go once it has been read to its end.
void DesktopWebView::openPageChannel(int descriptor) {
    std::erase_if(pageChannels_, [](const auto& channel) { return channel->ended(); });
    pageChannels_.push_back(std::make_unique<PageChannelReader>(
        descriptor,
        [this](std::string_view handler, std::string_view frameAddress, bool mainFrame) {
            return wantsPageMessage(handler, frameAddress, mainFrame);
        },
        [this](const PageRecord& record) { deliver(record); }));
}

void DesktopWebView::drainPageChannels() {
    for (std::size_t i = 0; i < pageChannels_.size(); ++i) pageChannels_[i]->drain();
}

std::shared_ptr<ScriptMessageHandler> DesktopWebView::handlerNamed(std::string_view name) const {
    for (const auto& [handlerName, handler] : handlers_) {
        if (handlerName == name) return handler.lock();
    }
    return nullptr;
}

// A message for no handler, or from a frame that is not the site's, is
// dropped before a byte of it is read: a hostile frame's text costs nothing.
bool DesktopWebView::wantsPageMessage(std::string_view handler, std::string_view frameAddress, bool mainFrame) {
    pageMessageFrame_ = WebViewDecider::pageMessageFrame(frameAddress, mainFrame);
    return pageMessageFrame_ && handlerNamed(handler);
}

void DesktopWebView::deliver(const PageRecord& record) {
    auto handler = handlerNamed(record.handlerName);
    auto frame = std::exchange(pageMessageFrame_, std::nullopt);
    if (!handler || !frame) return;
    auto body = parsePageJson(record.json);
    if (!body) return;
    handler->didReceiveScriptMessage(
        ScriptMessage{std::string(record.handlerName), std::move(*body), std::move(*frame)});
}

}  // namespace tavrine::gtk
