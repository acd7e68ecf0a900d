#include "navigation/file_system_address.hpp"

#include <boost/url/grammar/ci_string.hpp>

#include <algorithm>
#include <string_view>

namespace tavrine {
namespace {

// "file" and GIO's "resource" name files themselves. GVfs 1.50 (Debian 12)
// gives each backend's scheme in its mount file, or its type where the file
// names no scheme: the "dav" backend answers for four schemes, and "sftp" for
// "ssh" too. The help viewer opens "help:", "ghelp:", "man:" and "info:"
// addresses, and each may name any local file.
constexpr std::string_view kFileSystemSchemes[] = {
    "file", "resource",
    // GVfs
    "admin", "afc", "afp", "archive", "burn", "cdda", "computer", "dav", "davs", "dav+sd", "davs+sd", "dns-sd",
    "ftp", "ftps", "ftpis", "google-drive", "gphoto2", "localtest", "mtp", "network", "nfs", "recent", "sftp",
    "ssh", "smb", "trash",
    // the help viewer
    "help", "ghelp", "man", "info",
};

}  // namespace

bool isFileSystemAddress(const Url& url) {
    const auto scheme = url.raw().scheme();
    return std::ranges::any_of(kFileSystemSchemes,
                               [&](std::string_view listed) { return boost::urls::grammar::ci_is_equal(scheme, listed); });
}

}  // namespace tavrine
