#include "navigation/file_system_address.hpp"

#include <gtest/gtest.h>

namespace tavrine {
namespace {

TEST(FileSystemAddress, TellsFileSystemsByTheirSchemeInAnyCase) {
    const std::pair<const char*, bool> cases[] = {
        {"file:///etc/passwd", true},
        {"FILE:///etc/passwd", true},
        {"File://localhost/home/user/a.txt", true},
        {"resource:///org/gtk/libgtk/theme/Default/gtk.css", true},
        {"smb://files.example/share/episode.mkv", true},
        {"SMB://files.example/share", true},
        {"sftp://user@files.example/home/user", true},
        {"ssh://files.example/", true},
        {"ftp://files.example/pub/tavrine.ipa", true},
        {"ftps://files.example/", true},
        {"ftpis://files.example/", true},
        {"dav://files.example/remote.php/webdav", true},
        {"Davs://files.example/", true},
        {"dav+sd://files.example/", true},
        {"davs+sd://files.example/", true},
        {"nfs://files.example/export", true},
        {"afp://files.example/volume", true},
        {"afc://0123456789abcdef/", true},
        {"admin:///etc/shadow", true},
        {"trash:///", true},
        {"recent:///", true},
        {"network:///", true},
        {"computer:///", true},
        {"burn:///", true},
        {"cdda://sr0/", true},
        {"dns-sd://local/", true},
        {"archive://file%253A%252F%252F%252Ftmp%252Fa.zip/", true},
        {"mtp://Phone_123/", true},
        {"gphoto2://Camera/", true},
        {"google-drive://user@example.org/", true},
        {"localtest:///tmp", true},
        {"help:gnome-help", true},
        {"ghelp:///usr/share/help/C/gnome-help/index.page", true},
        {"man:/etc/passwd", true},
        {"info:coreutils", true},
        // An address wrapped in another is judged by what it wraps.
        {"view-source:file:///etc/passwd", true},
        {"VIEW-SOURCE:FILE:///etc/passwd", true},
        {"view-source:view-source:file:///etc/passwd", true},
        {"jar:file:///tmp/a.zip!/index.html", true},
        {"feed:smb://files.example/share", true},
        {"blob:file:///0f3a", true},
        {"x-wrapper:resource:///org/gtk/a.css", true},
        {"view-source:file%3A%2F%2F%2Fetc%2Fpasswd", true},
        {"view-source:https://app.tavrine.example/app", false},
        {"feed:https://app.tavrine.example/rss?file=/etc/passwd", false},
        {"urn:isbn:0451450523", false},
        // Everything else opens as before.
        {"https://app.tavrine.example/files/tavrine.ipa", false},
        {"http://files.example/a", false},
        {"https://files.example/file:///etc/passwd", false},
        {"mailto:help@tavrine.example", false},
        {"tel:+15550100", false},
        {"sms:+15550100", false},
        {"tg://resolve?domain=velmora_news", false},
        {"files://a/", false},
        {"smbx://a/", false},
        {"x-file://a/", false},
        {"about:blank", false},
        {"data:text/plain,a", false},
    };
    for (const auto& [text, fileSystem] : cases) {
        auto url = Url::parse(text);
        ASSERT_TRUE(url) << text;
        EXPECT_EQ(isFileSystemAddress(*url), fileSystem) << text;
    }
}

}  // namespace
}  // namespace tavrine

namespace tavrine {
namespace {

// However deep a page nests its wrappers, the file inside is found, or the
// address is refused whole.
TEST(FileSystemAddress, DeepWrappingIsRefused) {
    std::string wrapped = "https://files.example/a";
    for (int depth = 0; depth < 40; ++depth) wrapped = "view-source:" + wrapped;
    auto url = Url::parse(wrapped);
    ASSERT_TRUE(url);
    EXPECT_TRUE(isFileSystemAddress(*url));
    auto shallow = Url::parse("view-source:view-source:https://files.example/a");
    ASSERT_TRUE(shallow);
    EXPECT_FALSE(isFileSystemAddress(*shallow));
}

}  // namespace
}  // namespace tavrine
