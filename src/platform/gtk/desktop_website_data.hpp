#pragma once

#include <webkit/webkit.h>

#include "platform/website_data_store.hpp"

namespace tavrine::gtk {

// The web view's cookie store: the network session's WebKitCookieManager.
class DesktopCookieStore : public HttpCookieStore {
public:
    explicit DesktopCookieStore(WebKitNetworkSession* session);
    ~DesktopCookieStore() override;
    DesktopCookieStore(const DesktopCookieStore&) = delete;
    DesktopCookieStore& operator=(const DesktopCookieStore&) = delete;
    void getAllCookies(std::function<void(std::vector<Cookie>)> completion) override;
    void setCookie(const Cookie& cookie, std::function<void()> completion) override;

private:
    WebKitNetworkSession* session_;
    GCancellable* gone_ = g_cancellable_new();  // cancelled when the store goes
};

// The network session's website data, cleared through WebKitWebsiteDataManager.
class DesktopDataStore : public WebsiteDataStore {
public:
    explicit DesktopDataStore(WebKitNetworkSession* session);
    ~DesktopDataStore() override;
    DesktopDataStore(const DesktopDataStore&) = delete;
    DesktopDataStore& operator=(const DesktopDataStore&) = delete;
    void removeDataOfTypes(const std::set<WebsiteDataType>& types, TimePoint modifiedSince,
                           std::function<void()> completion) override;
    std::shared_ptr<HttpCookieStore> httpCookieStore() override { return cookies_; }

private:
    WebKitNetworkSession* session_;
    GCancellable* gone_ = g_cancellable_new();  // cancelled when the store goes
    std::shared_ptr<DesktopCookieStore> cookies_;
};

Cookie cookieFromSoup(SoupCookie* cookie);
SoupCookie* soupFromCookie(const Cookie& cookie);
WebKitWebsiteDataTypes websiteDataTypesOf(const std::set<WebsiteDataType>& types);

}  // namespace tavrine::gtk
