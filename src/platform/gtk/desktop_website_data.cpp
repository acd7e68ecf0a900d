#include "platform/gtk/desktop_website_data.hpp"

namespace tavrine::gtk {
namespace {

// A call's completion and the cancellable of the store that made it: a call
// still under way when its store goes ends without a word, since whoever
// asked the store has gone too.
template <typename Completion>
struct Pending {
    Completion completion;
    GCancellable* gone;

    Pending(Completion c, GCancellable* cancellable)
        : completion(std::move(c)), gone(G_CANCELLABLE(g_object_ref(cancellable))) {}
    ~Pending() { g_object_unref(gone); }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    bool answers() const { return completion && !g_cancellable_is_cancelled(gone); }
};

template <typename Completion>
Pending<Completion>* hold(Completion completion, GCancellable* gone) {
    return new Pending<Completion>(std::move(completion), gone);
}

WebKitWebsiteDataTypes websiteDataTypeOf(WebsiteDataType type) {
    switch (type) {
        case WebsiteDataType::diskCache:
            return WEBKIT_WEBSITE_DATA_DISK_CACHE;
        case WebsiteDataType::memoryCache:
            return WEBKIT_WEBSITE_DATA_MEMORY_CACHE;
        case WebsiteDataType::offlineWebApplicationCache:
            return WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE;
        // The Cache API's storage, which service workers and pages fill by fetch.
        case WebsiteDataType::fetchCache:
            return WEBKIT_WEBSITE_DATA_DOM_CACHE;
        case WebsiteDataType::cookies:
            return WEBKIT_WEBSITE_DATA_COOKIES;
        case WebsiteDataType::localStorage:
            return WEBKIT_WEBSITE_DATA_LOCAL_STORAGE;
        case WebsiteDataType::sessionStorage:
            return WEBKIT_WEBSITE_DATA_SESSION_STORAGE;
        case WebsiteDataType::indexedDBDatabases:
            return WEBKIT_WEBSITE_DATA_INDEXEDDB_DATABASES;
        case WebsiteDataType::serviceWorkerRegistrations:
            return WEBKIT_WEBSITE_DATA_SERVICE_WORKER_REGISTRATIONS;
    }
    return static_cast<WebKitWebsiteDataTypes>(0);
}

}  // namespace

Cookie cookieFromSoup(SoupCookie* cookie) {
    Cookie out;
    out.name = soup_cookie_get_name(cookie);
    out.value = soup_cookie_get_value(cookie);
    out.domain = soup_cookie_get_domain(cookie);
    out.path = soup_cookie_get_path(cookie) ? soup_cookie_get_path(cookie) : "/";
    if (GDateTime* expires = soup_cookie_get_expires(cookie))
        out.expires = TimePoint(std::chrono::seconds(g_date_time_to_unix(expires)) +
                                std::chrono::microseconds(g_date_time_get_microsecond(expires)));
    out.secure = soup_cookie_get_secure(cookie);
    out.httpOnly = soup_cookie_get_http_only(cookie);
    return out;
}

SoupCookie* soupFromCookie(const Cookie& cookie) {
    SoupCookie* out =
        soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(), cookie.domain.c_str(), cookie.path.c_str(), -1);
    if (cookie.expires) {
        // Cookie stores keep whole seconds.
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(cookie.expires->time_since_epoch()).count();
        g_autoptr(GDateTime) expires = g_date_time_new_from_unix_utc(seconds);
        soup_cookie_set_expires(out, expires);
    }
    soup_cookie_set_secure(out, cookie.secure);
    soup_cookie_set_http_only(out, cookie.httpOnly);
    return out;
}

WebKitWebsiteDataTypes websiteDataTypesOf(const std::set<WebsiteDataType>& types) {
    unsigned out = 0;
    for (WebsiteDataType type : types) out |= websiteDataTypeOf(type);
    return static_cast<WebKitWebsiteDataTypes>(out);
}

DesktopCookieStore::DesktopCookieStore(WebKitNetworkSession* session)
    : session_(WEBKIT_NETWORK_SESSION(g_object_ref(session))) {}
DesktopCookieStore::~DesktopCookieStore() {
    g_cancellable_cancel(gone_);
    g_object_unref(gone_);
    g_object_unref(session_);
}

void DesktopCookieStore::getAllCookies(std::function<void(std::vector<Cookie>)> completion) {
    using Done = Pending<std::function<void(std::vector<Cookie>)>>;
    webkit_cookie_manager_get_all_cookies(
        webkit_network_session_get_cookie_manager(session_), gone_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Done> done(static_cast<Done*>(data));
            GList* list = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
            std::vector<Cookie> cookies;
            for (GList* item = list; item; item = item->next)
                cookies.push_back(cookieFromSoup(static_cast<SoupCookie*>(item->data)));
            g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
            if (done->answers()) done->completion(std::move(cookies));
        },
        hold(std::move(completion), gone_));
}

void DesktopCookieStore::setCookie(const Cookie& cookie, std::function<void()> completion) {
    using Done = Pending<std::function<void()>>;
    SoupCookie* soup = soupFromCookie(cookie);
    webkit_cookie_manager_add_cookie(
        webkit_network_session_get_cookie_manager(session_), soup, gone_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Done> done(static_cast<Done*>(data));
            // A refused cookie is the store's business; the caller only waits.
            webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
            if (done->answers()) done->completion();
        },
        hold(std::move(completion), gone_));
    soup_cookie_free(soup);
}

DesktopDataStore::DesktopDataStore(WebKitNetworkSession* session)
    : session_(WEBKIT_NETWORK_SESSION(g_object_ref(session))), cookies_(std::make_shared<DesktopCookieStore>(session)) {}
DesktopDataStore::~DesktopDataStore() {
    g_cancellable_cancel(gone_);
    g_object_unref(gone_);
    g_object_unref(session_);
}

void DesktopDataStore::removeDataOfTypes(const std::set<WebsiteDataType>& types, TimePoint modifiedSince,
                                     std::function<void()> completion) {
    using Done = Pending<std::function<void()>>;
    // WebKit counts back from now; the start of the epoch means everything (0).
    GTimeSpan timespan = 0;
    if (modifiedSince.time_since_epoch().count() > 0) {
        auto age =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now() - modifiedSince);
        timespan = std::max<GTimeSpan>(1, age.count());
    }
    webkit_website_data_manager_clear(
        webkit_network_session_get_website_data_manager(session_), websiteDataTypesOf(types), timespan, gone_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Done> done(static_cast<Done*>(data));
            webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
            if (done->answers()) done->completion();
        },
        hold(std::move(completion), gone_));
}

}  // namespace tavrine::gtk
