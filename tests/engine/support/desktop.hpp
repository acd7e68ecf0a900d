#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavrine::engine {

// The desktop the engine tests run on: XDG folders of their own, in which one
// recording program is the default handler of https, http and "tavrinetest"
// addresses, and nothing claims any other scheme (tg:// among them). So an
// address the app hands to the system is really launched by GIO, and lands in
// a log instead of a browser. Installed once per test program, before GTK and
// GIO look anything up, and removed at exit.
void installRecordingDesktop();

// Every address the recording handler was started with, oldest first.
std::vector<std::string> launchedAddresses();
// The startup notification id (X11) or activation token (Wayland) each of
// those launches came with, empty for none; the handler takes them.
std::vector<std::string> launchStartupIds();
// The xdg-activation token each launch came with in $XDG_ACTIVATION_TOKEN,
// where Wayland apps look for it; empty for none.
std::vector<std::string> launchActivationTokens();
// Forgets the launches so far.
void forgetLaunchedAddresses();

}  // namespace tavrine::engine
