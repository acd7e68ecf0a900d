#pragma once

#include <string>

namespace tavrine {

// A safe-area inset in whole points, halves away from zero (20.5 gives 21),
// the form in which the page receives it.
long long wholePoints(double points);

// The script that writes the inset CSS properties on the page's root element
// and answers whether the page's background is light (true) or dark.
std::string insetScript(long long top, long long bottom);

}  // namespace tavrine
