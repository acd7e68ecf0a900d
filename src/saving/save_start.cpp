// Opening a save: a per-save folder under the temporary directory, an empty
// file in it under the cleaned name, and a handle that writes it.
#include "app/web_view_controller.hpp"
#include "saving/file_name.hpp"
#include "saving/save_failed_script.hpp"
#include "saving/uuid.hpp"

namespace tavrine {

void WebViewController::saveStart(const std::string& id, const std::string& name) {
    FileSystem& files = *services_.files;
    auto failed = [&] {
        if (webView) webView->evaluateJavaScript(saveFailedScript(id), nullptr);
    };
    // Without a folder only this user can reach, no save is written anywhere.
    const auto temporary = files.temporaryDirectory();
    if (!temporary) return failed();
    const std::filesystem::path folder = *temporary / randomUuidText();
    // The cleaned name has no slash and is neither "." nor "..", so it names
    // exactly one entry inside the folder.
    const std::filesystem::path url = folder / cleanFileName(name);

    if (!files.createDirectory(folder, true)) return failed();
    // Whether the empty file was made shows in the open that follows.
    (void)files.createFile(url);
    auto handle = files.openForWriting(url);
    if (!handle) return failed();

    saves[id] = std::make_shared<SaveFile>(SaveFile{url, std::move(handle)});
}

}  // namespace tavrine
