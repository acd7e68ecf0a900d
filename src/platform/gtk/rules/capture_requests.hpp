#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tavrine::gtk {

// The frames that have asked for capture devices and not yet had their
// answer, as the web-process extension reports them. WebKitGTK's permission
// request does not say which frame it is for; it is for one of these, since
// every frame reports before its request reaches the engine and again only
// once the request is settled.
class CaptureRequests {
public:
    struct Asker {
        std::string frameAddress;  // as the engine wrote it
        bool mainFrame = false;
        friend bool operator==(const Asker&, const Asker&) = default;
    };

    void started(std::uint64_t token, Asker asker);
    void settled(std::uint64_t token);
    // Each frame that may be behind a permission request now, once.
    std::vector<Asker> possibleAskers() const;
    // A new page: the old page's frames ask no more.
    void clear();

    // Puts a permission request to the app through ask, once for each frame
    // that may be behind it, and answers it through answer, once: granted
    // only when every one of those frames was granted. With no frame asking,
    // the request comes from nowhere the app can vouch for and is refused at
    // once; an answer that never comes refuses it when the last hold on the
    // question goes, and a frame's second answer counts for nothing.
    using Reply = std::function<void(bool granted)>;
    void askEach(const std::function<void(const Asker&, Reply)>& ask, std::function<void(bool granted)> answer) const;

private:
    std::map<std::uint64_t, Asker> open_;
};

}  // namespace tavrine::gtk
