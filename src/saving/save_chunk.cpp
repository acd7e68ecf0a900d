// The chunk step: one "chunk" message's Base64 text, decoded and appended to
// its open save.
#include <memory>

#include "app/web_view_controller.hpp"
#include "saving/base64.hpp"

namespace tavrine {

void WebViewController::saveChunk(const std::string& id, const std::string& data) {
    auto entry = saves.find(id);
    if (entry == saves.end()) return;
    SaveFile& save = *entry->second;
    // A save that already lost bytes ends as failed; the rest of it would be
    // thrown away, so it is not decoded or written at all.
    if (save.damaged) return;

    // Held only for this chunk: a save never keeps more than one in memory.
    const std::size_t capacity = base64DecodedCapacity(data.size());
    auto buffer = std::make_unique_for_overwrite<std::byte[]>(capacity);
    auto decoded = decodeBase64(data, {buffer.get(), capacity});
    if (!decoded) {
        save.damaged = true;
        return;
    }
    if (*decoded > 0 && !save.handle->write({buffer.get(), *decoded})) save.damaged = true;
}

}  // namespace tavrine
