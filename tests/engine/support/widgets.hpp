#pragma once

#include "demo/checks/alert_window.hpp"

namespace tavrine::engine {

// An alert read as a person reads it, from what is on screen only: the texts
// of its labels and the titles of its buttons in widget order, and the first
// button with a title (tap it with g_signal_emit_by_name(button, "clicked")).
using demo::buttonTitled;
using demo::buttonTitles;
using demo::labelTexts;

}  // namespace tavrine::engine
