#pragma once

#include <libsoup/soup.h>

namespace tavrine::site {

// Ends the connection a request came on without a word of answer, as a site
// that went away would. The request is paused and the connection taken from
// the server on the next turn of the loop: libsoup still touches the request
// after the handler returns, so it must not vanish under it.
void dropConnection(SoupServerMessage* message);

// Like dropConnection, but the TCP connection beneath (under TLS too) is
// aborted with a reset, as a crashed server or a middlebox would: the client
// reads "connection reset by peer", not an orderly end.
void resetConnection(SoupServerMessage* message);

// A request inside a tunnel shows no socket of its own, only the tunnel's
// remote address; that address is tagged with the tunnel's TCP socket so a
// reset can reach it.
void tagWithSocket(GSocketAddress* remote, GSocket* socket);

}  // namespace tavrine::site
