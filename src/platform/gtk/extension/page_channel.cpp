#include "platform/gtk/extension/page_channel.hpp"

#include <gio/gunixfdlist.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/gtk/rules/page_record.hpp"
#include "platform/gtk/wire/page_channel.hpp"

namespace tavrine::gtk {
namespace {

// How much the socket holds before a sender waits: about two 1 MiB chunks
// (the kernel doubles what is asked), so the page prepares the next chunk
// while the app writes the last one.
constexpr int kSendBuffer = 1024 * 1024;

iovec part(const void* data, std::size_t size) {
    return {const_cast<void*>(data), size};
}

}  // namespace

std::unique_ptr<PageChannel> PageChannel::open(WebKitWebPage* page) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        g_warning("No channel for page messages: %s", g_strerror(errno));
        return nullptr;
    }
    setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
    g_autoptr(GUnixFDList) descriptors = g_unix_fd_list_new_from_array(&ends[1], 1);  // takes the app's end
    webkit_web_page_send_message_to_view(
        page, webkit_user_message_new_with_fd_list(wire::PageChannel::kName, wire::PageChannel{0}.pack(), descriptors),
        nullptr, nullptr, nullptr);
    return std::unique_ptr<PageChannel>(new PageChannel(ends[0]));
}

PageChannel::~PageChannel() {
    if (descriptor_ >= 0) close(descriptor_);
}

void PageChannel::send(std::string_view handler, std::string_view frameAddress, bool mainFrame,
                       std::span<const char> body) {
    if (descriptor_ < 0 || handler.size() > kMaxPageRecordHandler) return;
    // An address longer than any URL a browser keeps names no frame the app
    // listens to; it goes as none, and the app drops the message unread.
    if (frameAddress.size() > kMaxPageRecordAddress) {
        frameAddress = {};
        mainFrame = false;
    }
    const auto header = pageRecordHeader(handler.size(), frameAddress.size(), body.size(), mainFrame);
    std::array<iovec, 4> parts{part(header.data(), header.size()), part(handler.data(), handler.size()),
                               part(frameAddress.data(), frameAddress.size()), part(body.data(), body.size())};
    msghdr message{};
    message.msg_iov = parts.data();
    message.msg_iovlen = parts.size();
    while (message.msg_iovlen > 0) {
        // Blocks while the socket is full: the app has not read enough yet.
        const ssize_t sent = sendmsg(descriptor_, &message, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            // The app's end is gone (its view closed): nothing reads any more.
            close(descriptor_);
            descriptor_ = -1;
            return;
        }
        auto left = static_cast<std::size_t>(sent);
        while (message.msg_iovlen > 0 && left >= message.msg_iov->iov_len) {
            left -= message.msg_iov->iov_len;
            ++message.msg_iov;
            --message.msg_iovlen;
        }
        if (message.msg_iovlen > 0) {
            message.msg_iov->iov_base = static_cast<char*>(message.msg_iov->iov_base) + left;
            message.msg_iov->iov_len -= left;
        }
    }
}

}  // namespace tavrine::gtk
