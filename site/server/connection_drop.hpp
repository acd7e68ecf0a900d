#pragma once

#include <libsoup/soup.h>

namespace tavrine::site {

// Ends the connection a request came on without a word of answer, as a site
// that went away would. The request is paused and the connection taken from
// the server on the next turn of the loop: libsoup still touches the request
// after the handler returns, so it must not vanish under it.
void dropConnection(SoupServerMessage* message);

}  // namespace tavrine::site
