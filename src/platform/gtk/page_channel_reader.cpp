#include "platform/gtk/page_channel_reader.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tavrine::gtk {
namespace {

// How much one turn of the main loop reads before it lets other work run: a
// page that keeps posting must not hold the window still.
constexpr std::size_t kBytesPerTurn = 8 * 1024 * 1024;

}  // namespace

PageChannelReader::PageChannelReader(int descriptor, PageRecordReader::Wanted wanted, PageRecordReader::Deliver deliver)
    : descriptor_(descriptor), records_(std::move(wanted), std::move(deliver)) {
    fcntl(descriptor_, F_SETFL, fcntl(descriptor_, F_GETFL) | O_NONBLOCK);
    source_ = g_unix_fd_add(descriptor_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), readable, this);
}

PageChannelReader::~PageChannelReader() {
    if (source_) g_source_remove(source_);
    close(descriptor_);
}

void PageChannelReader::drain() {
    int waiting = 0;
    if (ended_ || ioctl(descriptor_, FIONREAD, &waiting) != 0 || waiting <= 0) return;
    read(static_cast<std::size_t>(waiting));
}

gboolean PageChannelReader::readable(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<PageChannelReader*>(data);
    self->read(kBytesPerTurn);
    if (!self->ended_) return G_SOURCE_CONTINUE;
    self->source_ = 0;
    return G_SOURCE_REMOVE;
}

void PageChannelReader::read(std::size_t budget) {
    // A message handled here may lead the engine to report something, and
    // that report to drain this channel: the record in hand comes first.
    if (reading_ || ended_) return;
    reading_ = true;
    while (budget > 0) {
        auto space = records_.space();
        if (space.empty()) {
            end();
            break;
        }
        const ssize_t got = recv(descriptor_, space.data(), std::min(space.size(), budget), MSG_DONTWAIT);
        if (got > 0) {
            budget -= static_cast<std::size_t>(got);
            records_.received(static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) end();
        break;
    }
    reading_ = false;
}

void PageChannelReader::end() {
    ended_ = true;
}

}  // namespace tavrine::gtk
