// Closing a save: a complete file goes to the export step; a failed or
// damaged one is deleted and the user is told.
#include "app/web_view_controller.hpp"
#include "saving/toast_texts.hpp"

namespace tavrine {

void WebViewController::saveEnd(const std::string& id, bool ok) {
    auto entry = saves.find(id);
    if (entry == saves.end()) return;
    std::shared_ptr<SaveFile> save = std::move(entry->second);
    saves.erase(entry);

    // Some file systems (network, FUSE) report a write that failed on its way
    // to the disk only at close; such a file is as damaged as a short one.
    bool closed = save->handle->close();
    if (ok && closed && !save->damaged) return exportFile(save->url);

    // Nothing more can be done about a folder that will not go away.
    (void)services_.files->removeItem(save->url.parent_path());
    toast(std::string(kSaveFailedToast));
}

}  // namespace tavrine
