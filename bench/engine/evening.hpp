#pragma once

#include <webkit/webkit.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/web_view_controller.hpp"
#include "platform/gtk/export_chooser.hpp"

namespace tavrine::bench {

// A long evening with the app: rounds of what a person does on the site, each
// of them through the real engine. The bench drives thousands of rounds and
// reads the memory of the processes; the load tests drive a few hundred and
// check that nothing the rounds open stays open.

inline constexpr const char* kEveningStart = "https://app.tavrine.example/app";

// A page the evening needs served: its host, its path below the host (a
// folder's page is ".../index.html") and its content.
struct ServedPage {
    std::string host;
    std::string path;
    std::string body;
};
// The site's catalogue (the start page), a title page, their script and style,
// and the companion host's posters.
std::vector<ServedPage> eveningPages();

// Answers the export sheet for the user: a burst's file is read when it is
// offered, then declined; every other file goes into the folder, a turn of
// the main loop later, as a real dialog answers after it was shown.
class EveningChooser : public gtk::ExportChooser {
public:
    explicit EveningChooser(std::filesystem::path folder) : folder_(std::move(folder)) {}
    void choose(GtkWindow* parent, const std::string& suggestedName,
                std::function<void(std::optional<std::filesystem::path>)> done) override;

    // Called with the suggested name before the answer is given.
    std::function<void(const std::string& name)> onAsked;

private:
    std::filesystem::path folder_;
};

// The app as the evening sees it: its web view, its window and its controller.
struct EveningApp {
    WebKitWebView* view = nullptr;
    GtkWindow* window = nullptr;
    WebViewController* controller = nullptr;
};

// What a round failed at, or nothing.
using RoundFailure = std::optional<std::string>;

class Evening {
public:
    // The chooser must be the app's; exports is its folder.
    Evening(EveningApp app, std::shared_ptr<EveningChooser> chooser, std::filesystem::path exports);
    ~Evening();
    Evening(const Evening&) = delete;
    Evening& operator=(const Evening&) = delete;

    // Waits for the start page.
    RoundFailure ready();
    // One round: to a title page and Back, a 1 MiB save exported into the
    // folder (and the exported file removed), a page alert answered, and a
    // burst of page messages. Ends with the app at rest on the start page.
    RoundFailure round(int number);

private:
    RoundFailure navigate(int number);
    RoundFailure back();
    RoundFailure save(int number);
    RoundFailure alert(int number);
    RoundFailure burst(int number);
    // Waits for the main frame to finish loading the address.
    bool finishedLoading(const std::string& address);
    std::optional<std::string> evaluate(const std::string& script);

    EveningApp app_;
    std::shared_ptr<EveningChooser> chooser_;
    std::filesystem::path exports_;
    gulong loadHandler_ = 0;
    std::vector<std::string> finished_;  // main-frame loads finished since the last look
    std::optional<std::string> burstFile_;  // what the burst's file held when it was offered
};

// The resources of this process (the app) and of its web processes. The
// loopback site server runs in this process too, on sitePort: the
// connections it accepted are left out of the app's descriptors, since the
// engine's network process keeps idle ones open, or closes them, as it sees
// fit.
struct Resources {
    long appKiB = 0;      // resident set of this process
    long webKiB = 0;      // resident sets of its web processes, added up
    int webProcesses = 0;
    int descriptors = 0;  // the app's, open in this process
    int threads = 0;      // of this process
};
Resources readResources(std::uint16_t sitePort);
// What each descriptor of the app's open in this process refers to, by
// number: the reading to compare when their count did not come back.
std::map<int, std::string> openDescriptors(std::uint16_t sitePort);
// Reads them once what the last round left in flight has ended: the main loop
// runs until the descriptors and threads have held still for a while (or the
// time is up), so that the readings compare one rest with another. GLib keeps
// a pool thread that ran a task idle for 15 s before it stops it, so "still"
// means longer than that.
Resources restingResources(std::uint16_t sitePort, double stillSeconds = 16, double atMostSeconds = 90);
// The port of a proxy address such as the site server's "http://127.0.0.1:PORT";
// 0 when it names none.
std::uint16_t portOf(const std::string& proxyUri);

}  // namespace tavrine::bench
