#include "demo/walkthrough/folder_export_chooser.hpp"

namespace tavrine::demo {

void FolderExportChooser::choose(GtkWindow*, const std::string& suggestedName,
                                 std::function<void(std::optional<std::filesystem::path>)> done) {
    auto answer = new std::function<void()>([done = std::move(done), path = folder_ / suggestedName] { done(path); });
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        answer, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace tavrine::demo
