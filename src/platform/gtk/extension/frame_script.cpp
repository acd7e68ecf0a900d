#include "platform/gtk/extension/frame_script.hpp"

namespace tavrine::gtk {

void installInFrame(WebKitFrame* frame, WebKitScriptWorld* world, const char* installer,
                    const std::function<JSCValue*(JSCContext*)>& argument) {
    g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, world);
    g_autoptr(JSCValue) value = argument(context);
    g_autoptr(JSCValue) function = jsc_context_evaluate(context, installer, -1);
    g_autoptr(JSCValue) result = jsc_value_function_call(function, JSC_TYPE_VALUE, value, G_TYPE_NONE);
    jsc_context_clear_exception(context);
}

}  // namespace tavrine::gtk
