#include "platform/gtk/blank_page_mender.hpp"

#include <optional>

#include "platform/gtk/web_view_settings.hpp"
#include "platform/gtk/window_picture.hpp"

namespace tavrine::gtk {

BlankPageMender::BlankPageMender(WebKitWebView* view, std::function<void()> bringBack)
    : view_(view), bringBack_(std::move(bringBack)) {}

BlankPageMender::~BlankPageMender() {
    stopLooking();
}

void BlankPageMender::loadStarted() {
    watch_.loadStarted();
    stopLooking();
}

void BlankPageMender::loadFinished() {
    stopLooking();
    lookIn(watch_.loadFinished());
}

void BlankPageMender::lookIn(double seconds) {
    timer_ = g_timeout_add_once(
        static_cast<guint>(seconds * 1000),
        [](gpointer data) {
            auto* self = static_cast<BlankPageMender*>(data);
            self->timer_ = 0;
            self->look();
        },
        this);
}

void BlankPageMender::look() {
    snapshot_ = g_cancellable_new();
    webkit_web_view_get_snapshot(
        view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, snapshot_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            g_autoptr(GError) error = nullptr;
            g_autoptr(GdkTexture) engine = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
            // Cancelled: the mender is gone, or a new load started.
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
            auto* self = static_cast<BlankPageMender*>(data);
            g_clear_object(&self->snapshot_);
            self->compare(engine);
        },
        this);
}

void BlankPageMender::compare(GdkTexture* engine) {
    std::optional<Pixels> drawn = drawnByWindow(GTK_WIDGET(view_));
    // No picture of either side, or a view off the screen: nothing to mend.
    Shown shown = Shown::page;
    if (engine && drawn) shown = shownOnScreen(drawn->rows(), pixelsOf(engine).rows());
    const bool wasAccelerated = drawsAccelerated(view_);
    const BlankPageWatch::Verdict verdict = watch_.looked(shown, wasAccelerated);
    if (verdict.lookAgainIn) lookIn(*verdict.lookAgainIn);
    const char* what = shown == Shown::nothing ? "never drawn" : "blank";
    if (!verdict.switchAccelerated) {
        if (shown != Shown::page && !watch_.lookDue())
            g_log("tavrine", G_LOG_LEVEL_DEBUG, "the page stays %s on the screen drawn either way", what);
        return;
    }
    g_log("tavrine", G_LOG_LEVEL_DEBUG, "the page was %s on the screen; drawing it %s", what,
          *verdict.switchAccelerated ? "accelerated" : "without acceleration");
    drawAccelerated(view_, *verdict.switchAccelerated);
    bringBack_();
}

void BlankPageMender::stopLooking() {
    if (timer_) g_source_remove(timer_);
    timer_ = 0;
    if (snapshot_) {
        g_cancellable_cancel(snapshot_);
        g_clear_object(&snapshot_);
    }
}

}  // namespace tavrine::gtk
