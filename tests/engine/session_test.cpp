// The session cookie and the update check of the app in the real engine: the
// cookie travels through WebKit's own store, the manifest through libsoup.
#include "support/app_launch.hpp"
#include "support/desktop.hpp"
#include "support/widgets.hpp"

namespace tavrine::engine {
namespace {

class SessionTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        if (HasFatalFailure()) return;
        servePage(kSiteHost, "/app/index.html", "<!doctype html><title>start</title>");
        forgetLaunchedAddresses();
    }
    // Loads the address from the page and waits until it has loaded: the app
    // copies the session as soon as the main frame's response is in, so the
    // test could otherwise script the next visit into a document that is
    // just being replaced, and that visit would be lost with it.
    void go(const std::string& address) {
        evaluate("location.href = '" + address + "'; true");
        waitFor([&] {
            return evaluate("location.href === '" + address + "' && document.readyState === 'complete'") ==
                   JsValue(true);
        });
    }
    std::optional<Cookie> sessionCookieOn(const std::string& host) {
        std::optional<std::vector<Cookie>> cookies;
        device->services().webEngine->defaultDataStore()->httpCookieStore()->getAllCookies([&](auto list) { cookies = list; });
        if (!waitFor([&] { return cookies.has_value(); })) return std::nullopt;
        for (const auto& cookie : *cookies)
            if (cookie.name == "anime_session" && cookie.domain == host) return cookie;
        return std::nullopt;
    }
    // The Cookie header a request from the page to the companion host carried.
    std::string companionReceives() {
        // A visit of its own each time: the previous visit's page may still show.
        std::string visit = "?";
        visit += std::to_string(++visits_);
        go("https://app.tavrine.example/companion.html" + visit);
        std::optional<JsValue> seen;
        waitFor([&] {
            seen = evaluate("location.search === '" + visit + "' ? window.companionCookie : null");
            return seen && seen->is_string();
        });
        if (seen && seen->is_string()) return seen->get<std::string>();
        auto state = evaluate("location.href + ' ' + document.readyState + ' ' + String(window.companionCookie)");
        return "(no answer; the page: " + (state ? state->dump() : address()) + ")";
    }

private:
    int visits_ = 0;
};

TEST_F(SessionTest, TheSitesSessionCookieIsCopiedToTheCompanionHostAndTravelsThere) {
    launch();
    ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    EXPECT_FALSE(sessionCookieOn(kCompanionHost).has_value());
    EXPECT_EQ(companionReceives(), "");

    // The site sets its session in a response header; the finished load copies it.
    auto before = std::chrono::system_clock::now();
    go("https://app.tavrine.example/__test/set-cookie?name=anime_session&value=s3cr3t");
    ASSERT_TRUE(waitFor([&] { return sessionCookieOn(kCompanionHost).has_value(); }));
    Cookie copy = *sessionCookieOn(kCompanionHost);
    EXPECT_EQ(copy.value, "s3cr3t");
    EXPECT_EQ(copy.path, "/");
    EXPECT_TRUE(copy.secure);
    EXPECT_TRUE(copy.httpOnly);
    ASSERT_TRUE(copy.expires.has_value()) << "the site's cookie lives for the session; the copy for 30 days";
    auto lifetime = std::chrono::duration_cast<std::chrono::hours>(*copy.expires - before).count();
    EXPECT_TRUE(lifetime >= 24 * 30 - 1 && lifetime <= 24 * 30) << lifetime << " hours";
    EXPECT_EQ(companionReceives(), "anime_session=s3cr3t");

    // A new session value from the page's own script, and the page's "sync"
    // message: the copy in WebKit's store is replaced, not doubled. The web
    // process hands a script's cookie to the store on a channel of its own,
    // so on a loaded machine a "sync" posted at once can overtake it; the
    // page syncs once the store has the value.
    evaluate("document.cookie = 'anime_session=n3w; Secure; Path=/'; true");
    ASSERT_TRUE(waitFor([&] {
        auto session = sessionCookieOn(kSiteHost);
        return session && session->value == "n3w";
    }));
    evaluate("window.Deruzar.syncSession(); true");
    ASSERT_TRUE(waitFor([&] {
        auto current = sessionCookieOn(kCompanionHost);
        return current && current->value == "n3w";
    }));
    EXPECT_EQ(companionReceives(), "anime_session=n3w");
}

TEST_F(SessionTest, ANewerBuildOnTheSiteIsOfferedAndDownloadHandsItsPackageToTheDesktop) {
    servePage(kSiteHost, "/api/app/ipa",
              R"({"versionCode": 58, "versionName": "1.1.0", "url": "/files/tavrine-1.1.0.apk"})");
    launch();
    // The silent check at start-up: the build here is 57.
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(labelTexts(alert()), (std::vector<std::string>{"Доступно обновление", "Версия 1.1.0. Скачать файл?"}));
    EXPECT_EQ(buttonTitles(alert()), (std::vector<std::string>{"Скачать", "Позже"}));
    g_signal_emit_by_name(buttonTitled(alert(), "Позже"), "clicked");
    EXPECT_EQ(alert(), nullptr);
    settle(0.5);
    EXPECT_TRUE(launchedAddresses().empty());

    // The page asks again; this time the user downloads.
    ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    evaluate("window.Deruzar.update(); true");
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    g_signal_emit_by_name(buttonTitled(alert(), "Скачать"), "clicked");
    ASSERT_TRUE(waitFor([&] { return !launchedAddresses().empty(); }, 10));
    EXPECT_EQ(launchedAddresses(), std::vector<std::string>{"https://app.tavrine.example/files/tavrine-1.1.0.apk"});
}

// A manifest is read up to 1 MiB: a larger one is a failed check, whatever it
// says, and offers nothing.
TEST_F(SessionTest, AManifestOverOneMebibyteIsAFailedCheck) {
    std::string manifest = R"({"versionCode": 58, "url": "/files/tavrine-1.1.0.apk"})";
    manifest.resize(2 << 20, ' ');
    servePage(kSiteHost, "/api/app/ipa", manifest);
    launch();
    ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    evaluate("window.Deruzar.update(); true");
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }, 10));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(toasts().front())), "  Не удалось проверить обновления  ");
    settle(0.5);
    EXPECT_EQ(alert(), nullptr) << "neither check offers the package";
}

TEST_F(SessionTest, AForcedCheckThatFindsThisBuildSaysSoInAToast) {
    servePage(kSiteHost, "/api/app/ipa", R"({"versionCode": 57, "url": "/files/tavrine-1.0.0.apk"})");
    launch();
    ASSERT_TRUE(pageLoaded("document.title === 'start'"));
    evaluate("window.Deruzar.update(); true");
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }, 10));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(toasts().front())),
                 "  Установлена последняя версия  ");
    EXPECT_EQ(alert(), nullptr);
}

}  // namespace
}  // namespace tavrine::engine
