#pragma once

#include <filesystem>

#include "platform/gtk/export_chooser.hpp"

namespace tavrine::demo {

// Answers the export sheet as a user who always picks the same folder: the
// suggested name in that folder, a turn of the main loop later, as a real
// dialog answers after it was shown.
class FolderExportChooser : public gtk::ExportChooser {
public:
    explicit FolderExportChooser(std::filesystem::path folder) : folder_(std::move(folder)) {}
    void choose(GtkWindow* parent, const std::string& suggestedName,
                std::function<void(std::optional<std::filesystem::path>)> done) override;

private:
    std::filesystem::path folder_;
};

}  // namespace tavrine::demo
