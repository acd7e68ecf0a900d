#include "server/site_server.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "site_client.hpp"

namespace tavrine::site {
namespace {

namespace fs = std::filesystem;
using testing::Reply;
using testing::SiteClient;

constexpr char kApp[] = "https://app.tavrine.example";
constexpr char kMedia[] = "https://media.tavrine.example";
constexpr char kPage[] = "<!doctype html><title>Каталог</title>";

class SiteServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gchar* made = g_dir_make_tmp("site-server-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        scratch_ = made;
        g_free(made);
        write("app/app/index.html", kPage);
        write("app/api/app/ipa", R"({"versionCode": 58})");
        write("app/style.css", "body{}");
        write("media/poster.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
        server_ = SiteServer::start(
            {{{"App.Tavrine.Example", scratch_ / "app"}, {"media.tavrine.example", scratch_ / "media"}},
             {"Silent.example"}});
        ASSERT_NE(server_, nullptr);
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(scratch_);
    }

    void write(const fs::path& relative, const std::string& text) {
        fs::create_directories((scratch_ / relative).parent_path());
        std::ofstream(scratch_ / relative) << text;
    }
    SiteClient client(unsigned timeoutSeconds = 5) {
        return SiteClient(server_->proxyUri(), server_->certificatePem(), scratch_, timeoutSeconds);
    }

    fs::path scratch_;
    std::unique_ptr<SiteServer> server_;
};

TEST_F(SiteServerTest, ListensOnLoopbackAndHandsOutItsCertificate) {
    EXPECT_TRUE(server_->proxyUri().starts_with("http://127.0.0.1:")) << server_->proxyUri();
    EXPECT_TRUE(server_->certificatePem().starts_with("-----BEGIN CERTIFICATE-----"));
    EXPECT_EQ(server_->certificatePem().find("PRIVATE KEY"), std::string::npos);
}

TEST_F(SiteServerTest, ServesFilesOverVerifiedTlsThroughTheTunnel) {
    auto site = client();
    const Reply page = site.get(std::string(kApp) + "/app");
    ASSERT_FALSE(page.error) << page.error->message;
    EXPECT_EQ(page.status, 200u);
    EXPECT_EQ(page.body, kPage);
    EXPECT_EQ(page.header("content-type"), "text/html; charset=utf-8");
    ASSERT_TRUE(page.peerCertificate);
    GTlsCertificate* ours = g_tls_certificate_new_from_pem(server_->certificatePem().c_str(), -1, nullptr);
    EXPECT_TRUE(g_tls_certificate_is_same(page.peerCertificate.get(), ours));
    g_object_unref(ours);

    struct Case {
        std::string url;
        unsigned status;
        const char* type;
    } cases[] = {
        {std::string(kApp) + "/api/app/ipa", 200, "application/json"},
        {std::string(kApp) + "/style.css", 200, "text/css; charset=utf-8"},
        {std::string(kMedia) + "/poster.svg", 200, "image/svg+xml"},
        {std::string(kMedia) + "/style.css", 404, "text/html; charset=utf-8"},
        {std::string(kApp) + "/nothing-here", 404, "text/html; charset=utf-8"},
    };
    for (const Case& c : cases) {
        const Reply reply = site.get(c.url);
        ASSERT_FALSE(reply.error) << c.url << ": " << reply.error->message;
        EXPECT_EQ(reply.status, c.status) << c.url;
        EXPECT_EQ(reply.header("content-type"), c.type) << c.url;
    }
}

TEST_F(SiteServerTest, ServesPlainProxiedRequestsForServedHosts) {
    const Reply page = client().get("http://app.tavrine.example/app");
    ASSERT_FALSE(page.error) << page.error->message;
    EXPECT_EQ(page.status, 200u);
    EXPECT_EQ(page.body, kPage);
}

TEST_F(SiteServerTest, RefusesEveryOtherHostLikeAnUnreachableSite) {
    auto site = client();
    for (const char* url : {"https://offline.tavrine.example/app", "https://example.org/", "http://example.org/",
                            "https://app.tavrine.example:8443/app"}) {
        const Reply reply = site.get(url);
        EXPECT_TRUE(reply.error) << url << " answered " << reply.status;
    }
    // The refusal ends only that connection: the site still answers.
    EXPECT_EQ(site.get(std::string(kApp) + "/app").status, 200u);
}

TEST_F(SiteServerTest, SetCookieIsSentBackByEchoCookiesOnTheHostsItCovers) {
    struct Case {
        const char* domain;
        bool appSees;
        bool mediaSees;
    } cases[] = {{"", true, false}, {"tavrine.example", true, true}};
    for (const Case& c : cases) {
        auto site = client();
        const Reply set =
            site.get(std::string(kApp) + "/__test/set-cookie?name=anime_session&value=v42&domain=" + c.domain);
        ASSERT_FALSE(set.error) << set.error->message;
        EXPECT_EQ(set.status, 200u);
        EXPECT_EQ(set.header("content-type"), "text/html; charset=utf-8");
        EXPECT_TRUE(set.header("set-cookie").starts_with("anime_session=v42; Path=/; Secure"));

        for (auto [origin, sees] : {std::pair{kApp, c.appSees}, std::pair{kMedia, c.mediaSees}}) {
            const Reply echo = site.get(std::string(origin) + "/__test/echo-cookies");
            ASSERT_EQ(echo.status, 200u);
            EXPECT_EQ(echo.header("content-type"), "application/json");
            EXPECT_EQ(nlohmann::json::parse(echo.body)["cookie"], sees ? "anime_session=v42" : "")
                << origin << " with domain '" << c.domain << "'";
        }
    }
}

TEST_F(SiteServerTest, EchoCookiesLetsOnlyTheSitesPagesReadItWithCredentials) {
    auto site = client();
    const Reply fromSite = site.get(std::string(kMedia) + "/__test/echo-cookies", {{"Origin", kApp}});
    EXPECT_EQ(fromSite.header("access-control-allow-origin"), kApp);
    EXPECT_EQ(fromSite.header("access-control-allow-credentials"), "true");
    for (const char* origin : {"https://evil.example", "http://app.tavrine.example", "null"}) {
        const Reply foreign = site.get(std::string(kMedia) + "/__test/echo-cookies", {{"Origin", origin}});
        EXPECT_EQ(foreign.status, 200u);
        EXPECT_EQ(foreign.header("access-control-allow-origin"), "") << origin;
        EXPECT_EQ(foreign.header("access-control-allow-credentials"), "") << origin;
    }
}

TEST_F(SiteServerTest, StatusAnswersWithTheAskedCodeAndBody) {
    auto site = client();
    struct Case {
        const char* query;
        unsigned status;
        const char* body;
    } cases[] = {
        {"code=404&body=gone", 404, "gone"},
        {"code=503", 503, ""},
        {"code=200&body=%D0%B4%D0%B0", 200, "да"},
        {"code=abc", 400, "bad code"},
        {"code=99", 400, "bad code"},
        {"code=600", 400, "bad code"},
        {"", 400, "bad code"},
    };
    for (const Case& c : cases) {
        const Reply reply = site.get(std::string(kApp) + "/__test/status?" + c.query);
        ASSERT_FALSE(reply.error) << c.query;
        EXPECT_EQ(reply.status, c.status) << c.query;
        EXPECT_EQ(reply.body, c.body) << c.query;
    }
    EXPECT_EQ(site.get(std::string(kApp) + "/__test/set-cookie?name=bad%20name&value=v").status, 400u);
    EXPECT_EQ(site.get(std::string(kApp) + "/__test/nope").status, 404u);
}

TEST_F(SiteServerTest, HangNeverAnswersSoTheClientTimesOut) {
    auto site = client(1);
    const Reply reply = site.get(std::string(kApp) + "/__test/hang");
    ASSERT_TRUE(reply.error) << "answered " << reply.status;
    EXPECT_EQ(reply.error->domain, G_IO_ERROR);
    EXPECT_EQ(reply.error->code, G_IO_ERROR_TIMED_OUT) << reply.error->message;
    // Only that request waits; the server goes on answering others.
    EXPECT_EQ(site.get(std::string(kApp) + "/app").status, 200u);
}

// A reset, not an orderly close: an orderly close without an answer reads as
// G_IO_ERROR_PARTIAL_INPUT ("connection terminated unexpectedly").
TEST_F(SiteServerTest, ResetAbortsTheConnectionWithoutAnAnswer) {
    auto site = client();
    for (const char* url : {"https://app.tavrine.example/__test/reset", "http://app.tavrine.example/__test/reset"}) {
        const Reply reply = site.get(url);
        ASSERT_TRUE(reply.error) << url << " answered " << reply.status;
        EXPECT_EQ(reply.error->domain, G_IO_ERROR) << url;
        EXPECT_EQ(reply.error->code, G_IO_ERROR_CONNECTION_CLOSED) << url << ": " << reply.error->message;
    }
    EXPECT_EQ(site.get(std::string(kApp) + "/app").status, 200u);
}

TEST_F(SiteServerTest, ADivertedAddressGetsItsTestEndpointUntilTheDiversionEnds) {
    auto site = client(1);
    const std::string manifest = std::string(kApp) + "/api/app/ipa";
    server_->divert("APP.tavrine.example", "/api/app/ipa", "hang");
    const Reply hung = site.get(manifest);
    ASSERT_TRUE(hung.error) << "answered " << hung.status;
    EXPECT_EQ(hung.error->code, G_IO_ERROR_TIMED_OUT) << hung.error->message;
    EXPECT_EQ(site.get(std::string(kMedia) + "/api/app/ipa").status, 404u) << "only that host's address";
    EXPECT_EQ(site.get(manifest + "/more").status, 404u) << "only that exact path";

    server_->divert("app.tavrine.example", "/api/app/ipa", "status");
    EXPECT_EQ(site.get(manifest + "?code=503&body=busy").body, "busy") << "the query goes along";

    server_->divert("app.tavrine.example", "/api/app/ipa", "");
    const Reply served = site.get(manifest);
    EXPECT_EQ(served.status, 200u);
    EXPECT_EQ(served.body, R"({"versionCode": 58})");
}

std::string escaped(const std::string& text) {
    GCharPtr out(g_uri_escape_string(text.c_str(), nullptr, FALSE));
    return out.get();
}

TEST_F(SiteServerTest, RedirectsWithTheAskedStatusAndChainsThroughNestedTargets) {
    auto site = client();
    const std::string poster = std::string(kMedia) + "/poster.svg";
    const std::string inner = std::string(kApp) + "/__test/redirect?code=307&to=" + escaped(poster);
    const std::string outer = std::string(kApp) + "/__test/redirect?to=" + escaped(inner);
    server_->forgetSeenRequests();
    const Reply followed = site.get(outer);
    ASSERT_FALSE(followed.error) << followed.error->message;
    EXPECT_EQ(followed.status, 200u);
    EXPECT_EQ(followed.header("content-type"), "image/svg+xml");
    std::vector<std::string> hops;
    for (const SeenRequest& seen : server_->seenRequests())
        if (seen.method != "CONNECT") hops.push_back(seen.host + seen.target);
    EXPECT_EQ(hops, (std::vector<std::string>{
                        "app.tavrine.example/__test/redirect?to=" + escaped(inner),
                        "app.tavrine.example/__test/redirect?code=307&to=" + escaped(poster),
                        "media.tavrine.example/poster.svg",
                    }));

    for (const char* query : {"", "to=", "to=https%3A%2F%2Fa.example%2F&code=200", "to=x&code=abc"})
        EXPECT_EQ(site.get(std::string(kApp) + "/__test/redirect?" + query).status, 400u) << query;
}

TEST_F(SiteServerTest, RemembersEveryRequestServedOrNotWithItsBody) {
    auto site = client();
    server_->forgetSeenRequests();
    EXPECT_EQ(site.get(std::string(kApp) + "/app?q=%5B1%5D").status, 200u);
    const Reply posted = site.post(std::string(kApp) + "/__test/status?code=200", "application/x-www-form-urlencoded",
                                   "name=%D0%B4%D0%B0");
    EXPECT_EQ(posted.status, 200u);
    EXPECT_TRUE(site.get("https://Unserved.example/x").error);

    std::vector<SeenRequest> requests;
    std::set<std::string> tunnels;
    for (const SeenRequest& seen : server_->seenRequests()) {
        if (seen.method == "CONNECT")
            tunnels.insert(seen.host);
        else
            requests.push_back(seen);
    }
    // How many tunnels a client opens is its own business; which hosts it asked for is not.
    EXPECT_EQ(tunnels, (std::set<std::string>{"app.tavrine.example", "unserved.example"}));
    const std::vector<SeenRequest> expected = {
        {"app.tavrine.example", "GET", "/app?q=%5B1%5D", ""},
        {"app.tavrine.example", "POST", "/__test/status?code=200", "name=%D0%B4%D0%B0"},
    };
    EXPECT_EQ(requests, expected);
    server_->forgetSeenRequests();
    EXPECT_TRUE(server_->seenRequests().empty());
}

TEST_F(SiteServerTest, ASilentHostNeverOpensItsTunnel) {
    auto site = client(1);
    server_->forgetSeenRequests();
    const Reply reply = site.get("https://silent.example/");
    ASSERT_TRUE(reply.error) << "answered " << reply.status;
    EXPECT_EQ(reply.error->code, G_IO_ERROR_TIMED_OUT) << reply.error->message;
    EXPECT_EQ(server_->seenRequests(), (std::vector<SeenRequest>{{"silent.example", "CONNECT", "", ""}}));
    EXPECT_EQ(site.get(std::string(kApp) + "/app").status, 200u) << "only that host stays silent";
}

// A request the server still holds when it is destroyed must not keep the
// destructor waiting, and the client must learn the connection is gone.
TEST_F(SiteServerTest, DestroyingTheServerEndsRequestsItStillHolds) {
    auto site = client(30);
    GPtr<SoupMessage> message(soup_message_new(SOUP_METHOD_GET, "https://app.tavrine.example/__test/hang"));
    struct Outcome {
        bool done = false;
        Reply reply;
        SoupMessage* message;
    } outcome{false, {}, message.get()};
    soup_session_send_and_read_async(
        site.session(), message.get(), G_PRIORITY_DEFAULT, nullptr,
        [](GObject* session, GAsyncResult* result, gpointer data) {
            auto* out = static_cast<Outcome*>(data);
            GError* error = nullptr;
            GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(session), result, &error);
            out->reply = testing::replyOf(out->message, body, error);
            out->done = true;
        },
        &outcome);
    // Let the request reach the server and stall there.
    const gint64 settle = g_get_monotonic_time() + G_USEC_PER_SEC / 2;
    while (g_get_monotonic_time() < settle) g_main_context_iteration(nullptr, FALSE);
    ASSERT_FALSE(outcome.done);

    server_.reset();
    const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!outcome.done && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
    ASSERT_TRUE(outcome.done);
    EXPECT_TRUE(outcome.reply.error) << "answered " << outcome.reply.status;
}

TEST(DemoSiteTest, OffersANewerBuildWhosePackageIsServed) {
    auto server = SiteServer::start({{{TAVRINE_SITE_HOST, fs::path(TAVRINE_DEMO_SITE_DIR) / "app"},
                                      {TAVRINE_COMPANION_HOST, fs::path(TAVRINE_DEMO_SITE_DIR) / "media"}}});
    ASSERT_NE(server, nullptr);
    gchar* scratch = g_dir_make_tmp("demo-site-XXXXXX", nullptr);
    SiteClient site(server->proxyUri(), server->certificatePem(), scratch);
    const std::string origin = std::string("https://") + TAVRINE_SITE_HOST;

    const Reply start = site.get(origin + "/app");
    EXPECT_EQ(start.status, 200u);
    EXPECT_EQ(start.header("content-type"), "text/html; charset=utf-8");

    const Reply manifest = site.get(origin + "/api/app/ipa");
    ASSERT_EQ(manifest.status, 200u);
    EXPECT_EQ(manifest.header("content-type"), "application/json");
    const auto offer = nlohmann::json::parse(manifest.body);
    EXPECT_GT(offer.at("versionCode").get<long long>(), TAVRINE_BUILD_NUMBER);
    EXPECT_TRUE(offer.at("versionName").is_string());
    const std::string url = offer.at("url").get<std::string>();
    ASSERT_TRUE(url.starts_with("/"));
    const Reply package = site.get(origin + url);
    EXPECT_EQ(package.status, 200u);
    EXPECT_FALSE(package.body.empty());

    fs::remove_all(scratch);
    g_free(scratch);
}

}  // namespace
}  // namespace tavrine::site
