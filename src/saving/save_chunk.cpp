// The chunk step: one "chunk" message's Base64 text, decoded and appended to
// its open save.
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

    // One buffer for every save's chunks: never more than one chunk in memory.
    auto buffer = chunkBuffer_.room(base64DecodedCapacity(data.size()));
    auto decoded = decodeBase64(data, buffer);
    if (!decoded)
        save.damaged = true;
    else if (*decoded > 0 && !save.handle->write(buffer.first(*decoded)))
        save.damaged = true;
    chunkBuffer_.trim();
}

}  // namespace tavrine
