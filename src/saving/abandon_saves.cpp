// Saves whose page went away before it ended them.
#include "app/web_view_controller.hpp"
#include "saving/toast_texts.hpp"

namespace tavrine {

void WebViewController::abandonSaves() {
    if (saves.empty()) return;
    for (auto& [id, save] : saves) {
        (void)save->handle->close();
        (void)services_.files->removeItem(save->url.parent_path());
    }
    saves.clear();
    // One word for all of them: they failed together.
    toast(std::string(kSaveFailedToast));
}

}  // namespace tavrine
