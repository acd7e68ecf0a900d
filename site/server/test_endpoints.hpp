#pragma once

#include <libsoup/soup.h>

#include <atomic>
#include <cstdint>
#include <string_view>

#include "server/host_table.hpp"

namespace tavrine::site {

// The endpoints below "/__test/" that every served host answers, so tests
// and the demo can make the site misbehave on purpose:
//   set-cookie?name=N&value=V[&domain=D][&max-age=S]
//                                         Set-Cookie "N=V; Path=/; Secure[; Domain=D][; Max-Age=S]" and a short page
//   echo-cookies                          {"cookie": "<the Cookie header or empty>"}, readable with
//                                         credentials by pages of every served https host
//   hang                                  never answered
//   reset                                 the connection is reset (TCP RST) without an answer
//   attachment?name=N                     a short text with "Content-Disposition: attachment; filename=N"
//   status?code=C[&body=B]                status C (200-599) with the text B
//   redirect?to=URL[&code=C]              a redirect (C one of 301, 302, 303, 307, 308; 302 when
//                                         left out) to URL; a chain nests redirects in "to"
//   stream?bytes=N[&start=T]              a chunked body of N bytes: T, then spaces; each piece is
//                                         handed over only when the last one has gone out, and
//                                         added to `streamed` then, so a client that stops reading
//                                         stops the stream
// `name` is the part of the path after "/__test/"; anything else is 404.
void answerTestEndpoint(SoupServerMessage* message, std::string_view name, GHashTable* query, const HostTable& hosts,
                        std::atomic<std::uint64_t>& streamed);

}  // namespace tavrine::site
