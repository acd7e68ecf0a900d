#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/capture_requests.hpp"
#include "platform/gtk/navigation_tracker.hpp"
#include "platform/web_view.hpp"

namespace tavrine::gtk {

// The one web view, a WebKitWebView. Its signals become the app's delegate
// calls; page messages arrive from the web-process extension as user messages.
class GtkWebView : public WebView {
public:
    // Trusts a certificate a host presented once more, when the route it came
    // by vouches for it; true when it did.
    using Retrust = std::function<bool(const std::string& host, GTlsCertificate* certificate)>;

    GtkWebView(WebKitWebContext* context, WebKitNetworkSession* session, const WebViewConfiguration& configuration,
               bool mockCaptureDevices, Retrust retrust = nullptr);
    ~GtkWebView() override;

    WebKitWebView* widget() const { return view_; }

    void setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) override {
        navigation_ = std::move(delegate);
    }
    void setUIDelegate(std::weak_ptr<UIDelegate> delegate) override { ui_ = std::move(delegate); }
    void setAllowsBackForwardNavigationGestures(bool allows) override;
    void setOpaque(bool opaque) override;
    void setBackgroundColor(const Color& color) override;
    void setScrollViewBackgroundColor(const Color&) override {}
    void setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior) override {}

    void loadRequest(const UrlRequest& request) override;
    void reload() override;
    void evaluateJavaScript(const std::string& script, std::function<void(ScriptOutcome)> completion) override;

private:
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
    static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent, gpointer);
    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, char*, GError*, gpointer);
    static gboolean onTlsErrors(WebKitWebView*, char*, GTlsCertificate*, GTlsCertificateFlags, gpointer);
    static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer);
    static gboolean onPermissionRequest(WebKitWebView*, WebKitPermissionRequest*, gpointer);
    static gboolean onUserMessage(WebKitWebView*, WebKitUserMessage*, gpointer);
    void receivePageMessage(WebKitUserMessage* message);
    void receiveCaptureReport(WebKitUserMessage* message);

    bool decideNavigation(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void decideResponse(WebKitPolicyDecision* decision);
    void reportFailure(const LoadError& error);
    // The app's answer, given before it returns; none counts as a refusal.
    NavigationActionPolicy askApp(const NavigationAction& action);
    // Asks the app about a main-frame navigation and remembers its answer.
    bool allowedInMainFrame(const std::string& address, NavigationAction action);
    NavigationAction mainFrameAction(const std::string& address) const;
    FrameInfo mainFrameInfo() const;
    void startTimeout(double seconds);
    void stopTimeout();

    WebKitWebView* view_ = nullptr;
    std::weak_ptr<NavigationDelegate> navigation_;
    std::weak_ptr<UIDelegate> ui_;
    std::vector<std::pair<std::string, std::weak_ptr<ScriptMessageHandler>>> handlers_;
    Color background_;
    bool opaque_ = true;
    bool loadFailed_ = false;
    Retrust retrust_;
    std::set<std::string> retried_;             // addresses loaded again after a TLS refusal
    bool committed_ = false;                    // a page has been shown
    std::optional<std::string> failedAddress_;  // the last main-frame load that failed
    NavigationTracker navigations_;
    // The engine's own request of a new-window action while the app decides
    // it: loading it keeps its method, headers and body.
    WebKitURIRequest* newWindowRequest_ = nullptr;
    double appLoadTimeout_ = 0;  // seconds the app's own load may wait for its answer
    guint timeout_ = 0;          // the running time-out of the app's own load
    CaptureRequests captures_;
};

// The frame-independent parts of a navigation request.
NavigationAction navigationActionOf(WebKitNavigationAction* action, std::optional<FrameInfo> target);
// A load failure in the app's error domains: network failures in the network
// error domain (cancellation -999), WebKit's own refusals in WebKit's domain.
LoadError translateLoadError(const GError* error);
// A script's value as the app reads it.
ScriptOutcome scriptOutcome(JSCValue* value, const GError* error);

}  // namespace tavrine::gtk
