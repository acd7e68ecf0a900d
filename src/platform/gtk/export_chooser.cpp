#include "platform/gtk/export_chooser.hpp"

#include <memory>

// The desktop's save dialog: GtkFileDialog from GTK 4.10, which deprecated
// GtkFileChooserNative, the only one GTK 4.8 (Debian 12's) has. Both ask
// the portal where there is one; this file is the one place that knows which.

namespace tavrine::gtk {
namespace {

using Done = std::function<void(std::optional<std::filesystem::path>)>;

std::optional<std::filesystem::path> pathOf(GFile* file) {
    g_autofree char* path = file ? g_file_get_path(file) : nullptr;
    if (!path) return std::nullopt;
    return std::filesystem::path(path);
}

#if GTK_CHECK_VERSION(4, 10, 0)

void answered(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Done> done(static_cast<Done*>(data));
    g_autoptr(GError) error = nullptr;
    // A dismissed dialog is an error too, and no file: the user cancelled.
    g_autoptr(GFile) file = gtk_file_dialog_save_finish(GTK_FILE_DIALOG(source), result, &error);
    g_object_unref(source);
    (*done)(pathOf(file));
}

}  // namespace

void NativeExportChooser::choose(GtkWindow* parent, const std::string& suggestedName, Done done) {
    GtkFileDialog* dialog = gtk_file_dialog_new();
    gtk_file_dialog_set_initial_name(dialog, suggestedName.c_str());
    gtk_file_dialog_set_modal(dialog, TRUE);
    gtk_file_dialog_save(dialog, parent, nullptr, answered, new Done(std::move(done)));
}

#else

void answered(GtkNativeDialog* dialog, int response, gpointer data) {
    std::unique_ptr<Done> done(static_cast<Done*>(data));
    std::optional<std::filesystem::path> destination;
    if (response == GTK_RESPONSE_ACCEPT) {
        g_autoptr(GFile) file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
        destination = pathOf(file);
    }
    gtk_native_dialog_destroy(dialog);
    g_object_unref(dialog);
    (*done)(std::move(destination));
}

}  // namespace

void NativeExportChooser::choose(GtkWindow* parent, const std::string& suggestedName, Done done) {
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), suggestedName.c_str());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(answered), new Done(std::move(done)));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

#endif

}  // namespace tavrine::gtk
