// Which graphics stacks keep view transitions: only those where WebKitGTK
// draws them without taking the app's process down.
#include "platform/gtk/rules/graphics_stack.hpp"

#include <gtest/gtest.h>

namespace tavrine::gtk {
namespace {

TEST(GraphicsStack, WebKitsSwitchesAreOnWhenSetToAnythingButZero) {
    struct Case {
        const char* value;
        bool on;
    };
    for (const Case& c :
         {Case{nullptr, false}, Case{"0", false}, Case{"1", true}, Case{"", true}, Case{"yes", true}, Case{"00", true}})
        EXPECT_EQ(engineSwitchOn(c.value), c.on) << (c.value ? c.value : "(unset)");
}

TEST(GraphicsStack, ViewTransitionsStayOnlyWhereTheDmaBufRendererDrawsAcceleratedWithEgl) {
    struct Case {
        GraphicsStack stack;
        bool drawn;
    };
    const Case cases[] = {
        {{false, false, true, true}, true},    {{true, false, true, true}, false},
        {{false, true, true, true}, false},    {{false, false, false, true}, false},
        {{true, true, false, true}, false},    {{false, false, true, false}, false},
        {{true, false, true, false}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(viewTransitionsDraw(c.stack), c.drawn)
            << "dmabuf off " << c.stack.dmabufRendererOff << ", compositing off " << c.stack.compositingOff << ", EGL "
            << c.stack.toolkitDrawsWithEgl << ", accelerated " << c.stack.webViewAccelerated;
}

}  // namespace
}  // namespace tavrine::gtk
