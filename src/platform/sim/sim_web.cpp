/*
 * Plays the web engine in memory: no page is loaded and no script is run. What the app asks for is
 * logged and kept as data, and a test answers by calling into the delegates, message handlers and
 * completions the app supplied. Those delegates and handlers are held weakly, so once they are
 * gone the event is dropped. The engine builds one cookie store and shares it with the data store;
 * both post their completions to the main queue, while the clock decides which cookies are still
 * live.
 */
#include "platform/sim/sim_web.hpp"

#include <algorithm>

namespace tavrine::sim {

void SimWebView::setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) {
    log_.record("webView.setNavigationDelegate");
    navigation_ = std::move(delegate);
}
void SimWebView::setUIDelegate(std::weak_ptr<UIDelegate> delegate) {
    log_.record("webView.setUIDelegate");
    ui_ = std::move(delegate);
}
void SimWebView::setAllowsBackForwardNavigationGestures(bool allows) {
    // std::to_string turns a bool into 1 or 0, so the line ends in "1" when gestures are allowed.
    log_.record("webView.setAllowsBackForwardNavigationGestures " + std::to_string(allows));
    backForwardGestures = allows;
}
void SimWebView::setOpaque(bool value) {
    log_.record("webView.setOpaque " + std::to_string(value));
    opaque = value;
}
void SimWebView::setBackgroundColor(const Color& color) {
    log_.record("webView.setBackgroundColor");
    backgroundColor = color;
}
void SimWebView::setScrollViewBackgroundColor(const Color& color) {
    log_.record("webView.scrollView.setBackgroundColor");
    scrollViewBackgroundColor = color;
}
void SimWebView::setContentInsetAdjustmentBehavior(ContentInsetAdjustmentBehavior behavior) {
    log_.record("webView.scrollView.setContentInsetAdjustmentBehavior " + std::to_string(static_cast<int>(behavior)));
    insetBehavior = behavior;
}
void SimWebView::loadRequest(const UrlRequest& request) {
    log_.record("webView.loadRequest " + (request.url ? std::string(request.url->text()) : "(none)"));
    // A request without an address is kept too, logged as "(none)". No navigation callback follows
    // from a load.
    loads.push_back(request);
}
void SimWebView::terminateContentProcess() {
    // Writes no log line, since this is the engine's event and not an app call. Unanswered scripts
    // stay pending.
    if (auto delegate = navigation_.lock()) delegate->webContentProcessDidTerminate();
}

void SimWebView::reload() {
    log_.record("webView.reload");
    ++reloads;
}
void SimWebView::evaluateJavaScript(const std::string& script, std::function<void(ScriptOutcome)> completion) {
    // The log tells only whether a completion was given; the script text goes to evaluated.
    log_.record(std::string("webView.evaluateJavaScript") + (completion ? " +completion" : ""));
    evaluated.push_back(script);
    // Scripts without a completion are queued as well, so each takes its own turn in
    // completeScript().
    scripts.push_back({script, std::move(completion)});
}

void SimWebView::postMessage(const JsValue& body, std::optional<std::string> frameUrl, bool isMainFrame) {
    ScriptMessage message;
    message.name = "anime";
    message.body = body;
    message.frameInfo.isMainFrame = isMainFrame;
    if (frameUrl) message.frameInfo.request.url = Url::parse(*frameUrl);
    // Delivery is direct: a handler registered under the name above has run by the time
    // postMessage() returns.
    for (auto& [name, handler] : configuration.userContentController->scriptMessageHandlers) {
        if (name != message.name) continue;
        if (auto target = handler.lock()) target->didReceiveScriptMessage(message);
    }
}

// An empty result means no live delegate or no decision yet; two entries mean the delegate decided
// twice.
std::vector<NavigationActionPolicy> SimWebView::decide(const NavigationAction& action) {
    std::vector<NavigationActionPolicy> decisions;
    if (auto delegate = navigation_.lock()) {
        delegate->decidePolicyForNavigationAction(
            action, [&decisions](NavigationActionPolicy policy) { decisions.push_back(policy); });
    }
    return decisions;
}

void SimWebView::completeScript(ScriptOutcome outcome) {
    if (scripts.empty()) return;
    auto pending = std::move(scripts.front());
    // Taken off the list before its completion runs, so a completion that evaluates another script
    // can append safely to the list. With A and B pending, the first call answers A and the next
    // B.
    scripts.erase(scripts.begin());
    if (pending.completion) pending.completion(std::move(outcome));
}

namespace {
// Domains compare without regard to case, names and paths exactly: "Example.com" matches
// "example.com", but ".example.com" does not, as a leading dot is kept.
bool sameSlot(const Cookie& a, const Cookie& b) {
    auto lower = [](std::string s) {
        // Taken as unsigned char because std::tolower is undefined for negative values other than
        // EOF.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    return a.name == b.name && lower(a.domain) == lower(b.domain) && a.path == b.path;
}
}  // namespace

// A match is overwritten where it stands, so a replaced cookie keeps its place in the order.
// Storing an already expired cookie over a live one hides it from cookies().
void SimCookieStore::store(const Cookie& cookie) {
    auto it = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) { return sameSlot(c, cookie); });
    if (it != cookies_.end()) {
        *it = cookie;
    } else {
        cookies_.push_back(cookie);
    }
}

void SimCookieStore::seed(const Cookie& cookie) {
    store(cookie);
}

// Expired entries are skipped on reading, not erased. A cookie without an expiry stays live, and
// one that expires exactly now is already gone.
std::vector<Cookie> SimCookieStore::cookies() const {
    std::vector<Cookie> live;
    for (const Cookie& c : cookies_)
        if (!c.expires || *c.expires > clock_.now()) live.push_back(c);
    return live;
}

void SimCookieStore::getAllCookies(std::function<void(std::vector<Cookie>)> completion) {
    log_.record("cookieStore.getAllCookies");
    // The snapshot is taken at the call, so a cookie set before the queue runs this block is
    // missing from the answer. The completion must not be empty, as it is called without a check.
    queue_.post([snapshot = cookies(), completion = std::move(completion)] { completion(snapshot); });
}

void SimCookieStore::setCookie(const Cookie& cookie, std::function<void()> completion) {
    log_.record("cookieStore.setCookie " + cookie.name + "@" + cookie.domain + (completion ? " +completion" : ""));
    // The cookie is visible to cookies() at once; only the completion waits for the queue.
    store(cookie);
    if (completion) queue_.post(std::move(completion));
}

void SimDataStore::removeDataOfTypes(const std::set<WebsiteDataType>& types, TimePoint since,
                                     std::function<void()> completion) {
    log_.record("dataStore.removeDataOfTypes");
    // Only notes what was asked for. Cookies in the shared store stay as they are.
    removals.push_back({types, since});
    if (completion) queue_.post(std::move(completion));
}

std::shared_ptr<HttpCookieStore> SimDataStore::httpCookieStore() {
    log_.record("dataStore.httpCookieStore");
    return cookies_;
}

// Members are built in the order the class declares them, so cookieStore must stay declared before
// dataStore, which receives it. The stores take the log parameter because log_ is bound last.
SimWebEngine::SimWebEngine(CallLog& log, SimMainQueue& queue, SimClock& clock)
    : cookieStore(std::make_shared<SimCookieStore>(log, queue, clock)),
      dataStore(std::make_shared<SimDataStore>(log, queue, cookieStore)),
      log_(log) {}

std::shared_ptr<WebView> SimWebEngine::makeWebView(const WebViewConfiguration& configuration) {
    log_.record("webEngine.makeWebView");
    // A second call replaces this pointer, and the earlier view then lives only as long as others
    // hold it.
    webView = std::make_shared<SimWebView>(log_, configuration);
    return webView;
}

std::shared_ptr<WebsiteDataStore> SimWebEngine::defaultDataStore() {
    log_.record("webEngine.defaultDataStore");
    return dataStore;
}

}  // namespace tavrine::sim
