/*
 * Fades a widget's opacity on GTK's frame clock. While an animations block runs, animate publishes
 * its timing in gCurrent, and animateOpacity reads it there to schedule a Fade: begin fires after
 * the delay, then step sets the opacity frame by frame. Outside a block gCurrent is null and the
 * opacity changes at once. The completion has a timer of its own and waits for no fade.
 */
#include "platform/gtk/desktop_animator.hpp"

#include <cmath>
#include <memory>

namespace tavrine::gtk {
namespace {

struct Timing {
    double duration;
    double delay;
};
thread_local const Timing* gCurrent = nullptr;

struct Fade {
    GtkWidget* widget;  // weak: cleared when the widget goes
    double from = 1;
    double to = 0;
    double duration = 0;
    gint64 start = 0;
};

void forget(gpointer data) {
    auto* fade = static_cast<Fade*>(data);
    if (fade->widget) g_object_remove_weak_pointer(G_OBJECT(fade->widget), reinterpret_cast<gpointer*>(&fade->widget));
    delete fade;
}

// The default ease-in-out curve.
double easeInOut(double t) {
    // The two halves meet in the middle: 0.25 gives 0.125, 0.5 gives 0.5 and 0.75 gives 0.875.
    return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}

gboolean step(GtkWidget* widget, GdkFrameClock* clock, gpointer data) {
    auto* fade = static_cast<Fade*>(data);
    gint64 now = gdk_frame_clock_get_frame_time(clock);
    // Time counts from the first frame rather than from begin, so a late first frame skips
    // nothing. Frame times are in microseconds, hence the 1e6 below.
    if (fade->start == 0) fade->start = now;
    double t = fade->duration <= 0 ? 1 : std::min(1.0, (now - fade->start) / (fade->duration * 1e6));
    gtk_widget_set_opacity(widget, fade->from + (fade->to - fade->from) * easeInOut(t));
    return t < 1 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

gboolean begin(gpointer data) {
    auto* fade = static_cast<Fade*>(data);
    if (!fade->widget) {
        forget(fade);
        return G_SOURCE_REMOVE;
    }
    // Read after the delay, so the fade starts from the opacity the widget has by then.
    fade->from = gtk_widget_get_opacity(fade->widget);
    GtkWidget* widget = fade->widget;
    // The tick's destroy notify frees the fade, so no weak pointer may still lead into it.
    g_object_remove_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(&fade->widget));
    fade->widget = nullptr;
    // The widget owns the tick from here on; it ends with the fade or the widget.
    gtk_widget_add_tick_callback(widget, step, fade, [](gpointer d) { delete static_cast<Fade*>(d); });
    return G_SOURCE_REMOVE;
}

}  // namespace

void DesktopAnimator::animate(double duration, double delay, std::function<void()> animations,
                          std::function<void(bool)> completion) {
    Timing timing{duration, delay};
    // A nested block gives the enclosing one its timing back. The timing lives on this stack
    // frame, so gCurrent must let go of it before the return.
    const Timing* outer = gCurrent;
    gCurrent = &timing;
    if (animations) animations();
    gCurrent = outer;
    if (!completion) return;
    auto* done = new std::function<void(bool)>(std::move(completion));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>((duration + delay) * 1000),
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void(bool)>*>(data))(true);
            return G_SOURCE_REMOVE;
        },
        done, [](gpointer data) { delete static_cast<std::function<void(bool)>*>(data); });
}

void animateOpacity(GtkWidget* widget, double opacity) {
    if (!gCurrent) {
        gtk_widget_set_opacity(widget, opacity);
        return;
    }
    auto* fade = new Fade{widget, 1, opacity, gCurrent->duration, 0};
    g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(&fade->widget));
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(gCurrent->delay * 1000), begin, fade, nullptr);
}

}  // namespace tavrine::gtk
