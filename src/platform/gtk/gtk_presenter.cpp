/*
 * Shows alerts and file exports over the parent window, refusing a new one while isPresenting()
 * holds. An alert ends in closeAlert and then the chosen action's handler. An export runs from the
 * chooser through an asynchronous copy to finishExport, which tells the delegate how it ended.
 */
#include "platform/gtk/gtk_presenter.hpp"

#include <vector>

#include "platform/gtk/message_dialog.hpp"

namespace tavrine::gtk {

GtkPresenter::GtkPresenter(std::function<GtkWindow*()> parent, std::shared_ptr<ExportChooser> chooser)
    : parent_(std::move(parent)), chooser_(std::move(chooser)) {}

void GtkPresenter::presentAlert(Alert alert, bool) {
    if (isPresenting()) return;
    // Handlers keep the order of the actions, so the index the dialog reports finds its own: 1
    // runs the second action's handler. An empty handler is skipped.
    std::vector<std::function<void()>> handlers;
    for (AlertAction& action : alert.actions) handlers.push_back(std::move(action.handler));
    alert_ = showMessageDialog(parent_(), alert, [this, handlers = std::move(handlers)](std::size_t chosen) {
        // The alert closes first; its handler runs after that.
        closeAlert();
        if (handlers[chosen]) handlers[chosen]();
    });
}

void GtkPresenter::closeAlert() {
    if (!alert_) return;
    // With alert_ cleared before the window goes, a nested closeAlert returns at its first check
    // instead of destroying the window twice.
    GtkWidget* window = alert_;
    alert_ = nullptr;
    gtk_window_destroy(GTK_WINDOW(window));
}

void GtkPresenter::presentExportPicker(const ExportPickerRequest& request,
                                       std::weak_ptr<DocumentPickerDelegate> delegate, bool) {
    if (isPresenting() || request.urls.empty()) return;
    choosing_ = true;
    // Only the first URL is exported; /tmp/a/song.wav is suggested to the user as song.wav.
    std::filesystem::path source = request.urls.front();
    chooser_->choose(parent_(), source.filename().string(),
                     [this, source, delegate](std::optional<std::filesystem::path> destination) {
                         if (!destination) {
                             finishExport(delegate, std::nullopt);
                             return;
                         }
                         // The export is a copy: the file stays where it was for
                         // the app to clean up. GIO copies off the main thread.
                         g_autoptr(GFile) from = g_file_new_for_path(source.c_str());
                         g_autoptr(GFile) to = g_file_new_for_path(destination->c_str());
                         struct Copy {
                             GtkPresenter* presenter;
                             std::weak_ptr<DocumentPickerDelegate> delegate;
                             std::filesystem::path destination;
                         };
                         // Without the overwrite flag GIO would fail on an existing destination.
                         // GIO holds its own references to both files until the copy ends.
                         g_file_copy_async(
                             from, to, G_FILE_COPY_OVERWRITE, G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr,
                             [](GObject* file, GAsyncResult* result, gpointer data) {
                                 std::unique_ptr<Copy> copy(static_cast<Copy*>(data));
                                 bool copied = g_file_copy_finish(G_FILE(file), result, nullptr);
                                 copy->presenter->finishExport(
                                     copy->delegate, copied ? std::optional(copy->destination) : std::nullopt);
                             },
                             new Copy{this, delegate, *destination});
                     });
}

void GtkPresenter::finishExport(std::weak_ptr<DocumentPickerDelegate> delegate,
                                std::optional<std::filesystem::path> copied) {
    // Cleared before the delegate is looked up, so a delegate that is gone cannot leave the export
    // marked as running.
    choosing_ = false;
    auto target = delegate.lock();
    if (!target) return;
    // A copy that failed saved nothing: the user hears of it as of a cancel.
    if (copied)
        target->documentPickerDidPickDocuments({*copied});
    else
        target->documentPickerWasCancelled();
}

}  // namespace tavrine::gtk
