// Placeholder bodies until the saving feature lands; replaced by saving/*.cpp.
#include "app/web_view_controller.hpp"

namespace tavrine {

void WebViewController::saveStart(const std::string&, const std::string&) {}
void WebViewController::saveChunk(const std::string&, const std::string&) {}
void WebViewController::saveEnd(const std::string&, bool) {}
void WebViewController::exportFile(const std::filesystem::path&) {}
void WebViewController::cleanExport() {}
void WebViewController::documentPickerDidPickDocuments(const std::vector<std::filesystem::path>&) {}
void WebViewController::documentPickerWasCancelled() {}

}  // namespace tavrine
