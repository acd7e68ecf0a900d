// A page posting a hundred thousand messages in one burst through the real
// engine: every one reaches the app, in the order the page posted it.
#include <string>

#include "support/app_launch.hpp"
#include "support/pick_folder.hpp"

namespace tavrine::engine {
namespace {

// The numbers 0 to count - 1, six digits each, padded to six digits, as the burst page saves them.
std::string numbered(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string digits = std::to_string(i);
        if (digits.size() < 6) text.append(6 - digits.size(), '0');
        text += digits;
    }
    return text;
}

class BurstTest : public AppTest {};

TEST_F(BurstTest, AHundredThousandMessagesArriveAllAndInOrder) {
    constexpr int kCount = 100000;
    servePage(kSiteHost, "/app/index.html", readFile(TAVRINE_LOAD_PAGES_DIR "/burst.html"));
    auto chosen = folder / "chosen";
    std::filesystem::create_directories(chosen);
    auto options = deviceOptions();
    options.exportChooser = std::make_shared<PickFolder>(chosen);
    launch(options);
    ASSERT_TRUE(pageLoaded("document.title === 'burst'"));

    // Started from a timer, so the script that starts it returns at once.
    evaluate("setTimeout(function () { burst(" + std::to_string(kCount) + "); }); true");
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }, 180)) << "the save never ended";

    const std::string expected = numbered(kCount);
    const std::string saved = readFile(chosen / "burst.txt");
    if (saved == expected) return;
    std::size_t at = 0;
    while (at < saved.size() && at < expected.size() && saved[at] == expected[at]) ++at;
    FAIL() << saved.size() / 6 << " of " << kCount << " messages saved; the first wrong one is message " << at / 6
           << ": \"" << saved.substr(at / 6 * 6, 6) << "\"";
}

}  // namespace
}  // namespace tavrine::engine
