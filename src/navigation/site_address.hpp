#pragma once

#include "platform/url.hpp"

namespace tavrine {

// An address of the site's own pages: the scheme exactly "https" and a host
// that the host rule gives to the site. Also used inside the web process,
// where it keeps the main frame from loading anything else.
bool isSiteAddress(const Url& url);

// Content that belongs to the page on screen rather than to any site: the
// "about", "blob" and "data" schemes, as written.
bool isInPageAddress(const Url& url);

}  // namespace tavrine
