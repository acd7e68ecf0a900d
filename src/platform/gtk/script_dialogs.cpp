#include "platform/gtk/script_dialogs.hpp"

#include <memory>
#include <optional>
#include <string>

namespace tavrine::gtk {
namespace {

class HeldDialog {
public:
    explicit HeldDialog(WebKitScriptDialog* dialog) : dialog_(webkit_script_dialog_ref(dialog)) {}
    HeldDialog(const HeldDialog&) = delete;
    HeldDialog& operator=(const HeldDialog&) = delete;
    ~HeldDialog() { close(std::nullopt); }

    void close(std::optional<bool> confirmed) {
        if (!dialog_) return;
        if (confirmed) webkit_script_dialog_confirm_set_confirmed(dialog_, *confirmed);
        webkit_script_dialog_close(dialog_);
        webkit_script_dialog_unref(dialog_);
        dialog_ = nullptr;
    }

private:
    WebKitScriptDialog* dialog_;
};

}  // namespace

bool askAppAboutDialog(WebKitScriptDialog* dialog, UIDelegate& app, const FrameInfo& frame) {
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return false;
    auto held = std::make_shared<HeldDialog>(dialog);
    const std::string message = webkit_script_dialog_get_message(dialog);
    if (type == WEBKIT_SCRIPT_DIALOG_ALERT)
        app.runJavaScriptAlertPanel(message, frame, [held] { held->close(std::nullopt); });
    else
        app.runJavaScriptConfirmPanel(message, frame, [held](bool confirmed) { held->close(confirmed); });
    return true;
}

}  // namespace tavrine::gtk
