#pragma once

#include <libsoup/soup.h>

#include <string_view>

namespace tavrine::site {

// Sets a complete answer: status, Content-Type and a copy of the body.
void answer(SoupServerMessage* message, unsigned status, std::string_view contentType, std::string_view body);

}  // namespace tavrine::site
