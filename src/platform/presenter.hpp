#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrine {

enum class AlertStyle { actionSheet = 0, alert = 1 };
enum class AlertActionStyle { defaultStyle = 0, cancel = 1, destructive = 2 };

struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::defaultStyle;
    std::function<void()> handler;  // runs on the main thread after the alert closed
};

struct Alert {
    std::optional<std::string> title;
    std::optional<std::string> message;
    AlertStyle style = AlertStyle::alert;
    std::vector<AlertAction> actions;

    void addAction(AlertAction action) { actions.push_back(std::move(action)); }
};

class DocumentPickerDelegate {
public:
    virtual ~DocumentPickerDelegate() = default;
    virtual void documentPickerDidPickDocuments(const std::vector<std::filesystem::path>& urls) = 0;
    virtual void documentPickerWasCancelled() = 0;
    // The user chose a place, but the copy there failed (a full disk, no
    // permission there): nothing was saved.
    virtual void documentPickerDidFailToCopy() = 0;
};

struct ExportPickerRequest {
    std::vector<std::filesystem::path> urls;
    bool asCopy = true;
};

// Modal presentation from the root controller. Presenting while something is
// already presented does nothing (the platform refuses it).
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual bool isPresenting() const = 0;
    virtual void presentAlert(Alert alert, bool animated) = 0;
    // Whether the picker shows; false when the platform refused it.
    virtual bool presentExportPicker(const ExportPickerRequest& request, std::weak_ptr<DocumentPickerDelegate> delegate,
                                     bool animated) = 0;

    // Runs step once, on the main thread, as soon as nothing is presented
    // any more: after the alert or picker on screen has closed and its
    // handler has run (a handler that presents something else makes it wait
    // for that too). With nothing on screen it runs soon, never at once.
    virtual void afterDismissal(std::function<void()> step) = 0;
};

}  // namespace tavrine
