#include "platform/gtk/export_chooser.hpp"

#include <memory>

namespace tavrine::gtk {
namespace {

using Done = std::function<void(std::optional<std::filesystem::path>)>;

void answered(GtkNativeDialog* dialog, int response, gpointer data) {
    std::unique_ptr<Done> done(static_cast<Done*>(data));
    std::optional<std::filesystem::path> destination;
    if (response == GTK_RESPONSE_ACCEPT) {
        g_autoptr(GFile) file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
        g_autofree char* path = file ? g_file_get_path(file) : nullptr;
        if (path) destination = std::filesystem::path(path);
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

}  // namespace tavrine::gtk
