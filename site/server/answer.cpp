#include "server/answer.hpp"

#include <string>

namespace tavrine::site {

void answer(SoupServerMessage* message, unsigned status, std::string_view contentType, std::string_view body) {
    const std::string type(contentType);
    soup_server_message_set_status(message, status, nullptr);
    soup_server_message_set_response(message, type.c_str(), SOUP_MEMORY_COPY, body.data(), body.size());
}

}  // namespace tavrine::site
