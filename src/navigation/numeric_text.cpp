#include "navigation/numeric_text.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace tavrine {

// Character boundaries and numeric types both come from ICU: grapheme
// clusters and the Unicode numeric property are tables we must not keep by hand.
bool hasNonNumericCharacter(std::string_view utf8) {
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without ICU's break data nothing can be shown to be a number, and text
    // that is not known to be a number is a name.
    if (U_FAILURE(status) || !characters) return !text.isEmpty();

    characters->setText(text);
    for (int32_t start = characters->first(); start != icu::BreakIterator::DONE && start < text.length();
         start = characters->next()) {
        if (u_getIntPropertyValue(text.char32At(start), UCHAR_NUMERIC_TYPE) == U_NT_NONE) return true;
    }
    return false;
}

}  // namespace tavrine
