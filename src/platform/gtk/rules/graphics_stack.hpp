#pragma once

namespace tavrine::gtk {

// What the web engine will draw with, as far as the app can tell before a
// page draws: WebKit's own switches from the environment, and whether the
// toolkit draws with GL through EGL, which WebKit shows accelerated pages
// through.
struct GraphicsStack {
    bool dmabufRendererOff = false;  // WEBKIT_DISABLE_DMABUF_RENDERER
    bool compositingOff = false;     // WEBKIT_DISABLE_COMPOSITING_MODE
    bool toolkitDrawsWithEgl = true;
    // The web view's hardware-acceleration policy: the app draws without
    // acceleration after a page stayed blank on the screen the other way.
    bool webViewAccelerated = true;
};

// WebKit takes one of its switches as on when the variable is set to
// anything but "0", the empty value included.
bool engineSwitchOn(const char* value);

// Whether pages may start view transitions. WebKitGTK 2.50 ends the app's
// own process with a segmentation fault when a page calls
// document.startViewTransition() while the engine draws without its DMA-BUF
// renderer, without compositing, or into a toolkit without EGL (no GL, or
// GLX on X11); in a web view drawing without acceleration it leaves the page
// blank on the screen, and WebKitGTK 2.52 and later end the page's web
// process there at every load. No page may take the app down or blank it, so
// there the feature is off and the page finds no startViewTransition, as in
// a browser without it. The shared-memory path of the DMA-BUF renderer draws
// them, so that keeps them.
bool viewTransitionsDraw(const GraphicsStack& stack);

}  // namespace tavrine::gtk
