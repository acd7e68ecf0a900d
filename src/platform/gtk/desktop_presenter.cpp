#include "platform/gtk/desktop_presenter.hpp"

#include <utility>
#include <vector>

#include "platform/gtk/message_dialog.hpp"

namespace tavrine::gtk {

DesktopPresenter::DesktopPresenter(std::function<GtkWindow*()> parent, std::shared_ptr<ExportChooser> chooser)
    : parent_(std::move(parent)), chooser_(std::move(chooser)) {}

void DesktopPresenter::presentAlert(Alert alert, bool) {
    if (isPresenting()) return;
    std::vector<std::function<void()>> handlers;
    for (AlertAction& action : alert.actions) handlers.push_back(std::move(action.handler));
    alert_ = showMessageDialog(parent_(), alert, [this, handlers = std::move(handlers)](std::size_t chosen) {
        // The alert closes first; its handler runs after that. The keyboard
        // goes back to the app's window, and so to the page in it, whatever
        // the window manager would give it to.
        closeAlert();
        if (GtkWindow* parent = parent_()) gtk_window_present(parent);
        if (handlers[chosen]) handlers[chosen]();
    });
    // The alert may go before the presenter closes it: with the app's window,
    // whose child it is, or at the window system's word.
    if (alert_) g_object_add_weak_pointer(G_OBJECT(alert_), reinterpret_cast<gpointer*>(&alert_));
}

void DesktopPresenter::closeAlert() {
    if (!alert_) return;
    GtkWidget* window = std::exchange(alert_, nullptr);
    g_object_remove_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&alert_));
    gtk_window_destroy(GTK_WINDOW(window));
}

bool DesktopPresenter::presentExportPicker(const ExportPickerRequest& request,
                                       std::weak_ptr<DocumentPickerDelegate> delegate, bool) {
    if (isPresenting() || request.urls.empty()) return false;
    choosing_ = true;
    std::filesystem::path source = request.urls.front();
    std::shared_ptr<GCancellable> gone(G_CANCELLABLE(g_object_ref(gone_)), g_object_unref);
    chooser_->choose(parent_(), source.filename().string(),
                     [this, gone, source, delegate](std::optional<std::filesystem::path> destination) {
                         if (g_cancellable_is_cancelled(gone.get())) return;
                         if (destination)
                             copyExport(source, *destination, delegate);
                         else
                             finishExport(delegate, ExportOutcome::cancelled);
                     });
    return true;
}

// The export is a copy: the file stays where it was for the app to clean up.
// GIO copies off the main thread.
void DesktopPresenter::copyExport(const std::filesystem::path& source, const std::filesystem::path& destination,
                              std::weak_ptr<DocumentPickerDelegate> delegate) {
    g_autoptr(GFile) from = g_file_new_for_path(source.c_str());
    struct Copy {
        DesktopPresenter* presenter;
        GCancellable* gone;
        std::weak_ptr<DocumentPickerDelegate> delegate;
        std::filesystem::path destination;
        GFile* to;
        bool replaces;  // a file was there before
    };
    GFile* to = g_file_new_for_path(destination.c_str());
    auto* copy = new Copy{this, G_CANCELLABLE(g_object_ref(gone_)), std::move(delegate), destination, to,
                          g_file_query_exists(to, nullptr) != FALSE};
    g_file_copy_async(
        from, to, G_FILE_COPY_OVERWRITE, G_PRIORITY_DEFAULT, gone_, nullptr, nullptr,
        [](GObject* file, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Copy> copy(static_cast<Copy*>(data));
            bool copied = g_file_copy_finish(G_FILE(file), result, nullptr);
            // What a copy that broke off left of a new file is no file at all.
            if (!copied && !copy->replaces) g_file_delete(copy->to, nullptr, nullptr);
            g_object_unref(copy->to);
            const bool presenterGone = g_cancellable_is_cancelled(copy->gone);
            g_object_unref(copy->gone);
            if (presenterGone) return;
            copy->presenter->finishExport(copy->delegate, copied ? ExportOutcome::copied : ExportOutcome::failed,
                                          copy->destination);
        },
        copy);
}

void DesktopPresenter::finishExport(std::weak_ptr<DocumentPickerDelegate> delegate, ExportOutcome outcome,
                                const std::filesystem::path& destination) {
    choosing_ = false;
    if (auto target = delegate.lock()) {
        switch (outcome) {
            case ExportOutcome::copied:
                target->documentPickerDidPickDocuments({destination});
                break;
            case ExportOutcome::cancelled:
                target->documentPickerWasCancelled();
                break;
            case ExportOutcome::failed:
                target->documentPickerDidFailToCopy();
                break;
        }
    }
    runAfterDismissal();
}

void DesktopPresenter::afterDismissal(std::function<void()> step) {
    afterDismissal_.push_back(std::move(step));
    if (isPresenting())
        watchAlert();
    else
        runAfterDismissal();
}

// An alert closes by being destroyed, and its handler runs right after that,
// so the steps are only scheduled then, and run once nothing shows any more.
// A picker ends in finishExport, which schedules them itself.
void DesktopPresenter::watchAlert() {
    if (!alert_ || watchingAlert_) return;
    watchingAlert_ = true;
    g_signal_connect_swapped(alert_, "destroy", G_CALLBACK(+[](DesktopPresenter* self) {
                                 if (!self->watchingAlert_) return;
                                 self->watchingAlert_ = false;
                                 self->runAfterDismissal();
                             }),
                             this);
}

void DesktopPresenter::runAfterDismissal() {
    if (afterDismissal_.empty() || dismissalSource_) return;
    dismissalSource_ = g_idle_add_once(
        [](gpointer self) {
            auto* presenter = static_cast<DesktopPresenter*>(self);
            presenter->dismissalSource_ = 0;
            // A handler presented something else: its dismissal runs them.
            if (presenter->isPresenting()) return presenter->watchAlert();
            for (auto& step : std::exchange(presenter->afterDismissal_, {})) step();
        },
        this);
}

DesktopPresenter::~DesktopPresenter() {
    g_cancellable_cancel(gone_);
    g_object_unref(gone_);
    if (dismissalSource_) g_source_remove(dismissalSource_);
    if (alert_ && watchingAlert_) g_signal_handlers_disconnect_by_data(alert_, this);
    // An alert answers through this presenter: it goes with it.
    closeAlert();
}

}  // namespace tavrine::gtk
