#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tavrine::demo {

// GTK, GDK, GSK, GLib and libadwaita say what went wrong through GLib's log:
// a stylesheet that does not parse (its style is then dropped, and nothing
// on screen says so), a warning, a broken precondition (a critical). From
// this call on, each such message goes to `complained` ("Domain: message",
// on the thread that logged it) and then to the usual log writer. GLib takes
// one log writer per process: call this once, before the toolkit starts.
void watchToolkitComplaints(std::function<void(const std::string&)> complained);

// Complaints kept as they come, from any thread, for whoever looks now and
// then.
class ComplaintLog {
public:
    void add(const std::string& complaint);
    // The complaints since the last look.
    std::vector<std::string> take();

private:
    std::mutex mutex_;
    std::vector<std::string> complaints_;
};

}  // namespace tavrine::demo
