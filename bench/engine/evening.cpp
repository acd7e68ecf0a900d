#include "evening.hpp"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

#include "addresses/site_constants.hpp"
#include "demo/checks/alert_window.hpp"
#include "demo/checks/app_screen.hpp"
#include "demo/checks/main_loop_wait.hpp"
#include "page_script.hpp"
#include "support/processes.hpp"

namespace tavrine::bench {
namespace {

const std::string kSite(kSiteHost);
const std::string kCompanion(kCompanionHost);
// Long enough for any step on a loaded machine; a step that takes this long
// did not happen.
constexpr double kPatience = 30;
constexpr int kSaveBytes = 1 << 20;
constexpr int kBurstMessages = 1000;
const char* const kSlugs[] = {"moon-blade", "wind-garden", "steel-cranes", "shadowless-city", "last-train", "sea-star"};

std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The page's own hash of a file (see eveningHash in evening.js).
std::uint32_t fnv1a(const std::string& bytes) {
    std::uint32_t hash = 0x811c9dc5;
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 16777619u;
    return hash;
}

// What a burst's file holds when every message arrived in order.
std::string numbered(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string digits = std::to_string(i);
        text.append(6 - std::min<std::size_t>(6, digits.size()), '0');
        text += digits;
    }
    return text;
}

std::string burstName(int number) {
    return "burst-" + std::to_string(number) + ".txt";
}

long statusKiB(const std::string& status, const char* field) {
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return 0;
}

long residentKiB(pid_t pid) {
    return statusKiB(readWhole("/proc/" + std::to_string(pid) + "/status"), "VmRSS:");
}

int entries(const char* folder) {
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::end(it);
         it.increment(error))
        ++count;
    return count;
}

// The sockets, as a descriptor's link names them ("socket:[INODE]"), of the
// TCP connections and listeners whose local end is on port, from the
// kernel's tables of this network namespace.
std::set<std::string> socketsOnPort(std::uint16_t port) {
    std::set<std::string> sockets;
    if (port == 0) return sockets;
    for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the column names
        while (std::getline(in, line)) {
            // sl local remote st tx:rx tr:when retransmits uid timeout inode ...
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
                  inode))
                continue;
            const auto colon = local.rfind(':');
            if (colon == std::string::npos) continue;
            if (std::strtoul(local.c_str() + colon + 1, nullptr, 16) == port) sockets.insert("socket:[" + inode + "]");
        }
    }
    return sockets;
}

}  // namespace

std::vector<ServedPage> eveningPages() {
    const std::filesystem::path pages = TAVRINE_EVENING_PAGES_DIR;
    std::vector<ServedPage> served = {
        {kSite, "/app/index.html", readWhole(pages / "catalogue.html")},
        {kSite, "/title/index.html", readWhole(pages / "title.html")},
        {kSite, "/evening.js", readWhole(pages / "evening.js")},
        {kSite, "/evening.css", readWhole(pages / "evening.css")},
    };
    for (const char* slug : kSlugs) {
        const std::string file = std::string(slug) + ".svg";
        served.push_back(
            {kCompanion, "/posters/" + file, readWhole(std::filesystem::path(TAVRINE_EVENING_POSTERS_DIR) / file)});
    }
    return served;
}

void EveningChooser::choose(GtkWindow*, const std::string& suggestedName,
                            std::function<void(std::optional<std::filesystem::path>)> done) {
    if (onAsked) onAsked(suggestedName);
    std::optional<std::filesystem::path> answer;
    if (suggestedName.rfind("burst-", 0) != 0) answer = folder_ / suggestedName;
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>([done = std::move(done), answer] { done(answer); }),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

Evening::Evening(EveningApp app, std::shared_ptr<EveningChooser> chooser, std::filesystem::path exports)
    : app_(app), chooser_(std::move(chooser)), exports_(std::move(exports)) {
    std::filesystem::create_directories(exports_);
    loadHandler_ = g_signal_connect(app_.view, "load-changed",
                                    G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
                                        if (event != WEBKIT_LOAD_FINISHED) return;
                                        const char* uri = webkit_web_view_get_uri(view);
                                        static_cast<Evening*>(data)->finished_.push_back(uri ? uri : "");
                                    }),
                                    this);
    // The burst's file is read while the app offers it: once declined, it is gone.
    chooser_->onAsked = [this](const std::string& name) {
        if (name.rfind("burst-", 0) == 0 && !app_.controller->exporting.empty())
            burstFile_ = readWhole(app_.controller->exporting.front());
    };
}

Evening::~Evening() {
    chooser_->onAsked = nullptr;
    g_signal_handler_disconnect(app_.view, loadHandler_);
}

std::optional<std::string> Evening::evaluate(const std::string& script) {
    return bench::evaluate(app_.view, script, kPatience);
}

bool Evening::finishedLoading(const std::string& address) {
    auto loaded = [&] {
        for (const auto& finished : finished_)
            if (finished == address) return true;
        return false;
    };
    const bool met = demo::runUntil(loaded, kPatience);
    finished_.clear();
    return met;
}

RoundFailure Evening::ready() {
    if (demo::runUntil(
            [&] {
                return evaluate(
                           "document.title === 'catalogue' && document.readyState === 'complete' "
                           "&& !!window.Deruzar") == "true";
            },
            kPatience))
        return std::nullopt;
    return "the start page did not load";
}

RoundFailure Evening::round(int number) {
    RoundFailure failed = navigate(number);
    if (!failed) failed = back();
    if (!failed) failed = save(number);
    if (!failed) failed = alert(number);
    if (!failed) failed = burst(number);
    if (failed) return "round " + std::to_string(number) + ": " + *failed;
    return std::nullopt;
}

// A tap on one of the catalogue's cards, as the page's own link click.
RoundFailure Evening::navigate(int number) {
    const std::string slug = kSlugs[number % std::size(kSlugs)];
    finished_.clear();
    if (evaluate("document.querySelectorAll('.card')[" + std::to_string(number % std::size(kSlugs)) +
                 "].click(); true") != "true")
        return "the catalogue has no cards";
    if (!finishedLoading("https://app.tavrine.example/title/?slug=" + slug)) return "the title page did not load";
    if (evaluate("document.title") != "title") return "the title page is not shown";
    return std::nullopt;
}

// What the back gesture does.
RoundFailure Evening::back() {
    finished_.clear();
    webkit_web_view_go_back(app_.view);
    if (!finishedLoading(kEveningStart)) return "Back did not bring the catalogue";
    if (evaluate("document.title") != "catalogue") return "the catalogue is not shown after Back";
    return std::nullopt;
}

RoundFailure Evening::save(int number) {
    const std::string name = "evening-" + std::to_string(number) + ".bin";
    const auto hash = evaluate("eveningSave('" + name + "', " + std::to_string(number + 1) + ")");
    if (!hash) return "the page could not save";
    const auto exported = exports_ / name;
    WebViewController& controller = *app_.controller;
    if (!demo::runUntil(
            [&] {
                return controller.saves.empty() && controller.pendingExports.empty() && controller.exporting.empty() &&
                       std::filesystem::exists(exported);
            },
            kPatience))
        return "the save was not exported";
    const std::string bytes = readWhole(exported);
    std::filesystem::remove(exported);
    if (bytes.size() != kSaveBytes || std::to_string(fnv1a(bytes)) != *hash)
        return "the exported file is not the page's (" + std::to_string(bytes.size()) + " bytes)";
    return std::nullopt;
}

RoundFailure Evening::alert(int number) {
    const std::string message = "Серия " + std::to_string(number) + " сохранена";
    auto outcome = bench::run(app_.view, "alert('" + message + "'); 'answered'");
    GtkWidget* shown = nullptr;
    if (!demo::runUntil([&] { return (shown = demo::shownAlert(app_.window)) != nullptr; }, kPatience))
        return "the page's alert did not show";
    if (demo::alertText(shown).find(message) == std::string::npos) return "the alert says " + demo::alertText(shown);
    if (!demo::tapAlertButton(shown, "OK")) return "the alert has no OK button";
    if (!demo::runUntil([&] { return outcome->done && !demo::shownAlert(app_.window); }, kPatience))
        return "the alert stayed or the page never heard back";
    if (outcome->value != "answered") return "the page's script did not go on after the alert";
    return std::nullopt;
}

RoundFailure Evening::burst(int number) {
    burstFile_.reset();
    if (evaluate("eveningBurst('" + burstName(number) + "', " + std::to_string(kBurstMessages) + ")") !=
        std::to_string(kBurstMessages))
        return "the page could not post its burst";
    WebViewController& controller = *app_.controller;
    if (!demo::runUntil(
            [&] {
                return burstFile_ && controller.saves.empty() && controller.pendingExports.empty() &&
                       controller.exporting.empty();
            },
            kPatience))
        return "the burst's save was never offered";
    if (*burstFile_ != numbered(kBurstMessages)) return "the burst's file misses messages";
    return std::nullopt;
}

Resources readResources(std::uint16_t sitePort) {
    Resources read;
    read.appKiB = residentKiB(getpid());
    for (pid_t web : engine::descendantsRunning("WebKitWebProcess")) {
        read.webKiB += residentKiB(web);
        ++read.webProcesses;
    }
    read.descriptors = static_cast<int>(openDescriptors(sitePort).size());
    read.threads = entries("/proc/self/task");
    return read;
}

std::map<int, std::string> openDescriptors(std::uint16_t sitePort) {
    const std::set<std::string> site = socketsOnPort(sitePort);
    std::map<int, std::string> open;
    std::error_code error;
    const std::string listing = "/proc/" + std::to_string(getpid()) + "/fd";
    for (auto it = std::filesystem::directory_iterator(listing, error); !error && it != std::filesystem::end(it);
         it.increment(error)) {
        std::error_code unreadable;
        const auto target = std::filesystem::read_symlink(it->path(), unreadable);
        // The listing's own descriptor is not the app's, nor are the site's.
        if (target == listing || site.contains(target.string())) continue;
        open[std::stoi(it->path().filename())] = unreadable ? "?" : target.string();
    }
    return open;
}

std::uint16_t portOf(const std::string& proxyUri) {
    g_autoptr(GUri) uri = g_uri_parse(proxyUri.c_str(), G_URI_FLAGS_NONE, nullptr);
    const int port = uri ? g_uri_get_port(uri) : -1;
    return port > 0 && port <= 0xffff ? static_cast<std::uint16_t>(port) : 0;
}

Resources restingResources(std::uint16_t sitePort, double stillSeconds, double atMostSeconds) {
    const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(atMostSeconds * G_USEC_PER_SEC);
    Resources last = readResources(sitePort);
    gint64 stillSince = g_get_monotonic_time();
    while (g_get_monotonic_time() < deadline) {
        demo::runFor(0.25);
        Resources now = readResources(sitePort);
        if (now.descriptors != last.descriptors || now.threads != last.threads) stillSince = g_get_monotonic_time();
        last = now;
        if (g_get_monotonic_time() - stillSince >= static_cast<gint64>(stillSeconds * G_USEC_PER_SEC)) break;
    }
    return last;
}

}  // namespace tavrine::bench
