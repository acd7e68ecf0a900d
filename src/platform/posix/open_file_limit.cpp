// Every open save holds a file descriptor until the page ends it, and a page
// may keep any number of saves open. Desktop sessions start programs with a
// soft limit of 1024 descriptors (kept low only for programs that use
// select()) under a far higher hard limit, and GTK and WebKit already hold
// some forty. Left at 1024, a page with a thousand saves open would see the
// last ones fail, and GLib aborts when it cannot make a descriptor it needs.
// The app polls through GLib and never calls select(), so it takes the whole
// hard limit, which any process may do without privileges.
#include "platform/posix/open_file_limit.hpp"

#include <sys/resource.h>

namespace tavrine {

bool raiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur == limit.rlim_max) return true;
    limit.rlim_cur = limit.rlim_max;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

}  // namespace tavrine
