#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/geometry.hpp"
#include "platform/js_value.hpp"
#include "platform/load_error.hpp"
#include "platform/url_request.hpp"

namespace tavrine {

struct FrameInfo {
    bool isMainFrame = true;
    UrlRequest request;  // the frame's current request; its url may be absent
};

struct NavigationAction {
    UrlRequest request;
    std::optional<FrameInfo> targetFrame;  // none: the request targets a new window
};

enum class NavigationActionPolicy { cancel = 0, allow = 1 };
enum class PermissionDecision { prompt = 0, grant = 1, deny = 2 };
enum class MediaCaptureType { camera, microphone, cameraAndMicrophone };

struct SecurityOrigin {
    std::string protocol;
    std::string host;
    int port = 0;
};

struct ScriptMessage {
    std::string name;
    JsValue body;
    FrameInfo frameInfo;
};

// What evaluating a script produced: its value, or a failure (a script that
// threw, or one the page could not run).
struct ScriptOutcome {
    bool ok = false;
    JsValue value;
};

// Navigation delegate. Every decision handler is called exactly once.
class NavigationDelegate {
public:
    virtual ~NavigationDelegate() = default;
    virtual void decidePolicyForNavigationAction(const NavigationAction& action,
                                                 std::function<void(NavigationActionPolicy)> decisionHandler) = 0;
    virtual void didFinishNavigation() = 0;
    virtual void didFailProvisionalNavigation(const LoadError& error) = 0;
    // The engine's process for the page ended on its own (it crashed, or the
    // system ended it for its memory): the page is gone and nothing shows.
    virtual void webContentProcessDidTerminate() = 0;
};

class WebView;

// UI delegate. Every completion handler is called exactly once.
class UIDelegate {
public:
    virtual ~UIDelegate() = default;
    // Never returns a web view: the app has exactly one.
    virtual std::shared_ptr<WebView> createWebView(const NavigationAction& action) = 0;
    virtual void runJavaScriptAlertPanel(const std::string& message, const FrameInfo& frame,
                                         std::function<void()> completionHandler) = 0;
    virtual void runJavaScriptConfirmPanel(const std::string& message, const FrameInfo& frame,
                                           std::function<void(bool)> completionHandler) = 0;
    virtual void requestMediaCapturePermission(const SecurityOrigin& origin, const FrameInfo& frame,
                                               MediaCaptureType type,
                                               std::function<void(PermissionDecision)> decisionHandler) = 0;
};

// Receives the page messages posted to a named handler.
class ScriptMessageHandler {
public:
    virtual ~ScriptMessageHandler() = default;
    virtual void didReceiveScriptMessage(const ScriptMessage& message) = 0;
};

enum class UserScriptInjectionTime { atDocumentStart = 0, atDocumentEnd = 1 };

struct UserScript {
    std::string source;
    UserScriptInjectionTime injectionTime = UserScriptInjectionTime::atDocumentStart;
    bool forMainFrameOnly = true;
};

struct UserContentController {
    std::vector<UserScript> userScripts;
    std::vector<std::pair<std::string, std::weak_ptr<ScriptMessageHandler>>> scriptMessageHandlers;

    void addUserScript(UserScript script) { userScripts.push_back(std::move(script)); }
    void addScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler, std::string name) {
        scriptMessageHandlers.emplace_back(std::move(name), std::move(handler));
    }
};

struct WebViewConfiguration {
    bool allowsInlineMediaPlayback = false;
    bool allowsPictureInPictureMediaPlayback = false;
    bool mediaRequiresUserActionForPlayback = true;  // false: the empty set of media types
    std::string applicationNameForUserAgent;
    std::shared_ptr<UserContentController> userContentController;
};

enum class ContentInsetAdjustmentBehavior { automatic = 0, scrollableAxes = 1, never = 2, always = 3 };

// The one web view. Delegates are held weakly.
class WebView {
public:
    virtual ~WebView() = default;

    virtual void setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) = 0;
    virtual void setUIDelegate(std::weak_ptr<UIDelegate> delegate) = 0;
    virtual void setAllowsBackForwardNavigationGestures(bool allows) = 0;
    virtual void setOpaque(bool opaque) = 0;
    virtual void setBackgroundColor(const Color& color) = 0;
    virtual void setScrollViewBackgroundColor(const Color& color) = 0;
    virtual void setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior behavior) = 0;

    virtual void loadRequest(const UrlRequest& request) = 0;
    virtual void reload() = 0;
    // Runs script in the main frame; the completion may be empty.
    virtual void evaluateJavaScript(const std::string& script, std::function<void(ScriptOutcome)> completion) = 0;
};

}  // namespace tavrine
