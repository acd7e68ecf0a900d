#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavrine::gtk {

// Asks the user where an exported file goes: the full destination path, or
// none when the user cancelled. The seam lets tests answer for the user.
class ExportChooser {
public:
    virtual ~ExportChooser() = default;
    virtual void choose(GtkWindow* parent, const std::string& suggestedName,
                        std::function<void(std::optional<std::filesystem::path>)> done) = 0;
};

// The desktop's own save dialog (through the portal where there is one).
class NativeExportChooser : public ExportChooser {
public:
    void choose(GtkWindow* parent, const std::string& suggestedName,
                std::function<void(std::optional<std::filesystem::path>)> done) override;
};

}  // namespace tavrine::gtk
