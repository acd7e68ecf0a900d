// The export step: a finished file is offered in the export picker, one
// picker at a time, and its temporary copy is deleted once the picker closes.
#include "app/web_view_controller.hpp"
#include "saving/toast_texts.hpp"

namespace tavrine {
namespace {

void presentExport(WebViewController& controller, const std::filesystem::path& url) {
    const Services& services = controller.services();
    // Something else on screen (an alert) would make the platform refuse the
    // picker, and nothing would ever clean up after it: the file is given up
    // at once, and the user told.
    if (services.presenter->isPresenting()) {
        (void)services.files->removeItem(url.parent_path());
        controller.toast(std::string(kSaveFailedToast));
        return;
    }
    controller.exportName = url.filename().string();
    controller.exporting = {url};
    services.presenter->presentExportPicker(ExportPickerRequest{{url}, true}, controller.weak_from_this(), true);
}

// Files that finished while a picker showed wait their turn, oldest first.
void presentNextExport(WebViewController& controller) {
    while (controller.exporting.empty() && !controller.pendingExports.empty()) {
        std::filesystem::path url = std::move(controller.pendingExports.front());
        controller.pendingExports.pop_front();
        presentExport(controller, url);
    }
}

}  // namespace

void WebViewController::exportFile(const std::filesystem::path& url) {
    if (!exporting.empty()) {
        pendingExports.push_back(url);
        return;
    }
    presentExport(*this, url);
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

}  // namespace tavrine
