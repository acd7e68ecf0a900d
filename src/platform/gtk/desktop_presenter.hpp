#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gtk/export_chooser.hpp"
#include "platform/presenter.hpp"

namespace tavrine::gtk {

// Modal presentation over the app's window: alerts as the desktop's message
// dialogs with their buttons in order, the export sheet as a save dialog after which the
// finished file is copied to the chosen place. One thing at a time.
class DesktopPresenter : public Presenter {
public:
    DesktopPresenter(std::function<GtkWindow*()> parent, std::shared_ptr<ExportChooser> chooser);
    ~DesktopPresenter() override;
    DesktopPresenter(const DesktopPresenter&) = delete;
    DesktopPresenter& operator=(const DesktopPresenter&) = delete;

    bool isPresenting() const override { return alert_ != nullptr || choosing_; }
    void presentAlert(Alert alert, bool animated) override;
    bool presentExportPicker(const ExportPickerRequest& request, std::weak_ptr<DocumentPickerDelegate> delegate,
                             bool animated) override;
    void afterDismissal(std::function<void()> step) override;

private:
    void closeAlert();

    enum class ExportOutcome { copied, cancelled, failed };
    void copyExport(const std::filesystem::path& source, const std::filesystem::path& destination,
                    std::weak_ptr<DocumentPickerDelegate> delegate);
    void finishExport(std::weak_ptr<DocumentPickerDelegate> delegate, ExportOutcome outcome,
                      const std::filesystem::path& destination = {});
    void watchAlert();
    void runAfterDismissal();

    std::function<GtkWindow*()> parent_;
    std::shared_ptr<ExportChooser> chooser_;
    // Cancelled when the presenter goes: a copy under way stops, and a step
    // that ends later (the chooser's answer, the copy's end) touches nothing
    // of the presenter.
    GCancellable* gone_ = g_cancellable_new();
    GtkWidget* alert_ = nullptr;
    bool choosing_ = false;
    std::vector<std::function<void()>> afterDismissal_;
    bool watchingAlert_ = false;  // for its "destroy"
    guint dismissalSource_ = 0;
};

}  // namespace tavrine::gtk
