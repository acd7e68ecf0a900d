#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/call_log.hpp"
#include "platform/sim/sim_clock.hpp"
#include "platform/sim/sim_main_queue.hpp"
#include "platform/web_engine.hpp"

namespace tavrine::sim {

struct PendingScript {
    std::string script;
    std::function<void(ScriptOutcome)> completion;  // empty when none was given
};

// The simulated web view: records what the app asks of it and lets a test play
// the engine's side (navigations, page messages, dialogs, script results).
class SimWebView : public WebView {
public:
    explicit SimWebView(CallLog& log, WebViewConfiguration configuration)
        : configuration(std::move(configuration)), log_(log) {}

    void setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) override;
    void setUIDelegate(std::weak_ptr<UIDelegate> delegate) override;
    void setAllowsBackForwardNavigationGestures(bool allows) override;
    void setOpaque(bool opaque) override;
    void setBackgroundColor(const Color& color) override;
    void setScrollViewBackgroundColor(const Color& color) override;
    void setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior behavior) override;
    void loadRequest(const UrlRequest& request) override;
    void reload() override;
    void evaluateJavaScript(const std::string& script, std::function<void(ScriptOutcome)> completion) override;

    // --- the engine's side, driven by tests
    // Posts a page message to the handler "anime" from a frame showing frameUrl.
    void postMessage(const JsValue& body, std::optional<std::string> frameUrl, bool isMainFrame = true);
    // Asks for a navigation decision; returns every decision given before the call returned.
    std::vector<NavigationActionPolicy> decide(const NavigationAction& action);
    // The page's engine process dies on its own.
    void terminateContentProcess();
    // Answers the oldest unanswered script evaluation (in evaluation order).
    void completeScript(ScriptOutcome outcome);
    std::size_t pendingScripts() const { return scripts.size(); }

    NavigationDelegate* navigationDelegate() const { return navigation_.lock().get(); }
    UIDelegate* uiDelegate() const { return ui_.lock().get(); }

    WebViewConfiguration configuration;
    std::vector<UrlRequest> loads;
    int reloads = 0;
    std::vector<PendingScript> scripts;  // unanswered, oldest first
    std::vector<std::string> evaluated;  // every script text, in order
    bool opaque = true;
    Color backgroundColor;
    Color scrollViewBackgroundColor;
    bool backForwardGestures = false;
    ContentInsetAdjustmentBehavior insetBehavior = ContentInsetAdjustmentBehavior::automatic;

private:
    CallLog& log_;
    std::weak_ptr<NavigationDelegate> navigation_;
    std::weak_ptr<UIDelegate> ui_;
};

// A cookie store in memory that keeps insertion order, replaces by name,
// domain and path (RFC 6265 section 5.3), drops expired cookies, and answers
// on the main queue.
class SimCookieStore : public HttpCookieStore {
public:
    SimCookieStore(CallLog& log, SimMainQueue& queue, SimClock& clock) : log_(log), queue_(queue), clock_(clock) {}

    void getAllCookies(std::function<void(std::vector<Cookie>)> completion) override;
    void setCookie(const Cookie& cookie, std::function<void()> completion) override;

    // Stores a cookie the way the site would (no record of an app call).
    void seed(const Cookie& cookie);
    std::vector<Cookie> cookies() const;  // the live ones, in order

private:
    void store(const Cookie& cookie);
    CallLog& log_;
    SimMainQueue& queue_;
    SimClock& clock_;
    std::vector<Cookie> cookies_;
};

class SimDataStore : public WebsiteDataStore {
public:
    SimDataStore(CallLog& log, SimMainQueue& queue, std::shared_ptr<SimCookieStore> cookies)
        : log_(log), queue_(queue), cookies_(std::move(cookies)) {}

    void removeDataOfTypes(const std::set<WebsiteDataType>& types, TimePoint modifiedSince,
                           std::function<void()> completion) override;
    std::shared_ptr<HttpCookieStore> httpCookieStore() override;

    struct Removal {
        std::set<WebsiteDataType> types;
        TimePoint since;
    };
    std::vector<Removal> removals;

private:
    CallLog& log_;
    SimMainQueue& queue_;
    std::shared_ptr<SimCookieStore> cookies_;
};

class SimWebEngine : public WebEngine {
public:
    SimWebEngine(CallLog& log, SimMainQueue& queue, SimClock& clock);

    std::shared_ptr<WebView> makeWebView(const WebViewConfiguration& configuration) override;
    std::shared_ptr<WebsiteDataStore> defaultDataStore() override;

    std::shared_ptr<SimWebView> webView;  // the last one made
    std::shared_ptr<SimCookieStore> cookieStore;
    std::shared_ptr<SimDataStore> dataStore;

private:
    CallLog& log_;
};

}  // namespace tavrine::sim
