#pragma once

#include <string_view>

namespace tavrine {

inline constexpr std::string_view kSavedToastPrefix = "Файл сохранён: ";
inline constexpr std::string_view kSaveFailedToast = "Не удалось сохранить файл";

}  // namespace tavrine
