// The export step: finished files are offered in the export picker one at a
// time, oldest first, and each temporary copy is deleted once its picker
// closed.
#include "app/web_view_controller.hpp"
#include "saving/toast_texts.hpp"

namespace tavrine {
namespace {

// Offers waiting files while no picker shows. Something else on screen (the
// update offer, the offline alert) would make the platform refuse the picker:
// the file waits for it to close. Anything else that refuses the picker ends
// the save as failed, so the files behind it still get their turn.
void presentNextExport(WebViewController& controller) {
    const Services& services = controller.services();
    while (controller.exporting.empty() && !controller.pendingExports.empty()) {
        if (services.presenter->isPresenting()) {
            std::weak_ptr<WebViewController> weakSelf = controller.weak_from_this();
            services.presenter->afterDismissal([weakSelf] {
                if (auto self = weakSelf.lock()) presentNextExport(*self);
            });
            return;
        }
        std::filesystem::path url = std::move(controller.pendingExports.front());
        controller.pendingExports.pop_front();
        controller.exportName = url.filename().string();
        controller.exporting = {url};
        if (services.presenter->presentExportPicker(ExportPickerRequest{{url}, true}, controller.weak_from_this(),
                                                    true))
            return;
        controller.cleanExport();
        controller.toast(std::string(kSaveFailedToast));
    }
}

}  // namespace

void WebViewController::exportFile(const std::filesystem::path& url) {
    pendingExports.push_back(url);
    presentNextExport(*this);
}

void WebViewController::cleanExport() {
    // A folder that cannot be deleted is left behind; the rest still go.
    for (const auto& url : exporting) (void)services_.files->removeItem(url.parent_path());
    exporting.clear();
}

void WebViewController::documentPickerDidPickDocuments(const std::vector<std::filesystem::path>&) {
    cleanExport();
    toast(std::string(kSavedToastPrefix) + exportName);
    presentNextExport(*this);
}

void WebViewController::documentPickerWasCancelled() {
    cleanExport();
    presentNextExport(*this);
}

// Nothing reached the place the user chose: as with any failed save, the user
// is told and the temporary copy goes.
void WebViewController::documentPickerDidFailToCopy() {
    toast(std::string(kSaveFailedToast));
    cleanExport();
    presentNextExport(*this);
}

}  // namespace tavrine
