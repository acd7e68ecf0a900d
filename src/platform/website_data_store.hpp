#pragma once

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/clock.hpp"
#include "platform/cookie.hpp"

namespace tavrine {

enum class WebsiteDataType {
    diskCache,
    memoryCache,
    offlineWebApplicationCache,
    fetchCache,
    cookies,
    localStorage,
    sessionStorage,
    indexedDBDatabases,
    serviceWorkerRegistrations,
};

// The web view's cookie store. Completions come on the main thread.
class HttpCookieStore {
public:
    virtual ~HttpCookieStore() = default;
    // The whole list, in the store's order, delivered later.
    virtual void getAllCookies(std::function<void(std::vector<Cookie>)> completion) = 0;
    // Replaces a stored cookie with the same name, domain and path. The
    // completion may be empty.
    virtual void setCookie(const Cookie& cookie, std::function<void()> completion) = 0;
};

// The persistent store the web view uses.
class WebsiteDataStore {
public:
    virtual ~WebsiteDataStore() = default;
    virtual void removeDataOfTypes(const std::set<WebsiteDataType>& types, TimePoint modifiedSince,
                                   std::function<void()> completion) = 0;
    virtual std::shared_ptr<HttpCookieStore> httpCookieStore() = 0;
};

}  // namespace tavrine
