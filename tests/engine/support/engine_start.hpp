#pragma once

namespace tavrine::engine {

// Starts the toolkit for an engine test program, on this thread, which is the
// main thread of every device the tests make, as the programs start it. From
// here on whatever GTK, GLib or libadwaita complains of (a style that does
// not parse, a critical) fails the test it happened in; outside any test it
// fails the program (see toolkitComplainedOutsideTests), except a complaint
// holding $TAVRINE_TEST_EXPECTED_COMPLAINT, which a run on an unusual machine
// expects. False, after saying
// why, when the tests cannot run: no session bus, no display, or a locale the
// environment asks for that the system lacks (the tests would then quietly
// run in "C").
bool startEngineToolkit();

// Whether GTK complained while no test ran (at start-up, between tests).
bool toolkitComplainedOutsideTests();

}  // namespace tavrine::engine
