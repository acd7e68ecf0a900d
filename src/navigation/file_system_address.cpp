#include "navigation/file_system_address.hpp"

#include <boost/url/grammar/ci_string.hpp>

#include <algorithm>
#include <string_view>
#include <vector>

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

// Wrappers inside wrappers are taken apart this deep; an address nested
// deeper is no link anyone means and is refused whole.
constexpr int kMaxWrapping = 8;

bool hasFileSystemScheme(const Url& url) {
    const auto scheme = url.raw().scheme();
    return std::ranges::any_of(kFileSystemSchemes,
                               [&](std::string_view listed) { return boost::urls::grammar::ci_is_equal(scheme, listed); });
}

// The addresses an address without an authority may stand for: what follows
// its scheme as written, and the same with its escapes decoded, as the
// program that gets it may read it either way.
std::vector<Url> wrappedAddresses(const Url& url) {
    std::vector<Url> inner;
    if (url.raw().has_authority()) return inner;
    const std::string_view rest = url.text().substr(url.raw().scheme().size() + 1);
    if (auto written = Url::parse(rest)) inner.push_back(std::move(*written));
    const std::string decoded = url.raw().path();
    if (decoded != rest) {
        if (auto read = Url::parse(decoded)) inner.push_back(std::move(*read));
    }
    return inner;
}

bool namesFileSystem(const Url& url, int depth) {
    if (hasFileSystemScheme(url)) return true;
    const auto inner = wrappedAddresses(url);
    if (inner.empty()) return false;
    if (depth >= kMaxWrapping) return true;
    return std::ranges::any_of(inner, [&](const Url& wrapped) { return namesFileSystem(wrapped, depth + 1); });
}

}  // namespace

bool isFileSystemAddress(const Url& url) {
    return namesFileSystem(url, 0);
}

}  // namespace tavrine
