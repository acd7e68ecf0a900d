#pragma once

#include <gtk/gtk.h>

#include "platform/view.hpp"

namespace tavrine::gtk {

// View animations: property changes made inside the animations block are
// played on GTK's frame clock after the delay, over the duration; the
// completion comes on a timer when the animation is over. Nothing ticks while
// no animation plays.
class DesktopAnimator : public Animator {
public:
    void animate(double duration, double delay, std::function<void()> animations,
                 std::function<void(bool finished)> completion) override;
};

// Sets a widget's opacity, animated when called inside an animations block.
void animateOpacity(GtkWidget* widget, double opacity);

}  // namespace tavrine::gtk
