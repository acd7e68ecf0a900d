// Save names from the page, cleaned: the result is always one path component
// that names a child of the save's folder, never the folder, its parent or
// anything deeper.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "saving/file_name.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view name(reinterpret_cast<const char*>(data), size);
    std::string cleaned = tavrine::cleanFileName(name);
    if (cleaned.empty() || cleaned == "." || cleaned == "..") std::abort();
    if (cleaned.find('/') != std::string::npos || cleaned.find('\\') != std::string::npos) std::abort();

    const std::filesystem::path folder = "/tmp/SAVE";
    std::filesystem::path file = folder / cleaned;
    if (file.parent_path() != folder) std::abort();
    if (file.lexically_normal().parent_path() != folder) std::abort();
    return 0;
}
