#include "platform/gtk/rules/graphics_stack.hpp"

#include <string_view>

namespace tavrine::gtk {

bool engineSwitchOn(const char* value) {
    return value && std::string_view(value) != "0";
}

bool viewTransitionsDraw(const GraphicsStack& stack) {
    return !stack.dmabufRendererOff && !stack.compositingOff && stack.toolkitDrawsWithEgl && stack.webViewAccelerated;
}

}  // namespace tavrine::gtk
