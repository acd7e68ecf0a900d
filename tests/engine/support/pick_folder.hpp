#pragma once

#include <glib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/export_chooser.hpp"

namespace tavrine::engine {

// Answers the save dialog for the user, later on the main loop as a person
// would: the suggested name in a chosen folder, or cancel when there is none.
class PickFolder : public gtk::ExportChooser {
public:
    explicit PickFolder(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}
    void choose(GtkWindow*, const std::string& name,
                std::function<void(std::optional<std::filesystem::path>)> done) override {
        offered.push_back(name);
        auto answer = folder_ ? std::optional(*folder_ / name) : std::nullopt;
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>([done, answer] { done(answer); }),
            [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }
    std::vector<std::string> offered;

private:
    std::optional<std::filesystem::path> folder_;
};

}  // namespace tavrine::engine
