#include "chrome/inset_script.hpp"

#include <cmath>

namespace tavrine {

long long wholePoints(double points) {
    return std::llround(points);
}

std::string insetScript(long long top, long long bottom) {
    const std::string topText = std::to_string(top);
    // Pages and the site's own scripts read these exact property names, and
    // the row height comes from the page itself, so it is added up there.
    // The background probe comes last: a page without a body yet makes it
    // throw, and by then the properties are already written.
    // clang-format off
    std::string script;
    script += "(function(){var s=document.documentElement.style;var r=+(document.documentElement.dataset.apkRow||0);";
    script += "s.setProperty('--app-safe-top',(";
    script += topText;
    script += "+r)+'px');s.setProperty('--app-safe-status','";
    script += topText;
    script += "px');";
    script += "s.setProperty('--app-safe-row',r+'px');s.setProperty('--tg-safe-area-inset-bottom','";
    script += std::to_string(bottom);
    script += "px');";
    script += "s.setProperty('--app-gutter','12px');";
    script += R"js(var c=getComputedStyle(document.body).backgroundColor.match(/\d+/g)||[31,41,55];)js";
    script += "return (0.299*c[0]+0.587*c[1]+0.114*c[2])>150})()";
    // clang-format on
    return script;
}

}  // namespace tavrine
