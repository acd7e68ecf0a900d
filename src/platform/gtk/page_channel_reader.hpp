#pragma once

#include <glib.h>

#include "platform/gtk/rules/page_record.hpp"

namespace tavrine::gtk {

// The app's end of one page's channel for page messages: reads the records
// on the main loop as they arrive and hands on each one that is wanted.
// What the web process sends waits in the socket, never here, until the app
// reads it, so a page that posts faster than the app reads is held back in
// its own process.
class PageChannelReader {
public:
    // Takes the socket.
    PageChannelReader(int descriptor, PageRecordReader::Wanted wanted, PageRecordReader::Deliver deliver);
    ~PageChannelReader();
    PageChannelReader(const PageChannelReader&) = delete;
    PageChannelReader& operator=(const PageChannelReader&) = delete;

    // Reads, now, every whole record the web process had sent before this
    // call, so that they are handled before what the engine reports next.
    void drain();
    // The web process closed its end (or broke the format): nothing more comes.
    bool ended() const { return ended_; }

private:
    static gboolean readable(gint descriptor, GIOCondition condition, gpointer self);
    // Reads up to `budget` bytes; a record still arriving is kept for later.
    void read(std::size_t budget);
    void end();

    int descriptor_;
    guint source_ = 0;
    PageRecordReader records_;
    bool ended_ = false;
    bool reading_ = false;
};

}  // namespace tavrine::gtk
