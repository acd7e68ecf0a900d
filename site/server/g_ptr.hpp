#pragma once

#include <glib-object.h>

#include <memory>

namespace tavrine::site {

// Owns one GObject reference; the server's objects die with the scope that
// made them, so no early return can leak a socket or a stream.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// Owns a string that GLib allocated.
struct GFree {
    void operator()(gpointer block) const { g_free(block); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

}  // namespace tavrine::site
