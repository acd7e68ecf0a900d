#pragma once

#include <functional>

namespace tavrine::demo {

// Runs the main context until the condition holds or the time is up; true
// when it held. The walkthrough waits on what the app shows, never on a
// guessed delay alone.
bool runUntil(const std::function<bool()>& condition, double seconds);

// Runs the main context for a while, so that what just changed gets drawn.
void runFor(double seconds);

}  // namespace tavrine::demo
