#include "platform/gtk/web_view_settings.hpp"

#include <string>
#include <string_view>

#include "platform/gtk/rules/graphics_stack.hpp"
#include "platform/gtk/toolkit_egl.hpp"

namespace tavrine::gtk {
namespace {

WebKitUserScript* userScriptOf(const UserScript& script) {
    return webkit_user_script_new(
        script.source.c_str(),
        script.forMainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        script.injectionTime == UserScriptInjectionTime::atDocumentStart ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                                                                         : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
        nullptr, nullptr);
}

// "Deruzar/57" becomes the application name "Deruzar" and version "57".
void setApplicationName(WebKitSettings* settings, const std::string& name) {
    if (name.empty()) return;
    auto slash = name.find('/');
    std::string app = name.substr(0, slash);
    std::string version = slash == std::string::npos ? std::string() : name.substr(slash + 1);
    webkit_settings_set_user_agent_with_application_details(settings, app.c_str(),
                                                            version.empty() ? nullptr : version.c_str());
}

// The feature this WebKit lists under the identifier, or null: only a
// listed feature can be turned off.
WebKitFeature* listedFeature(WebKitFeatureList* features, std::string_view identifier) {
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (identifier == webkit_feature_get_identifier(feature)) return feature;
    }
    return nullptr;
}

// Whether the feature was listed, and so is off now.
bool disableFeature(WebKitSettings* settings, std::string_view identifier) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    WebKitFeature* feature = listedFeature(features, identifier);
    if (feature) webkit_settings_set_feature_enabled(settings, feature, FALSE);
    webkit_feature_list_unref(features);
    return feature != nullptr;
}

// Read once a run: the switches and the display do not change while the
// app runs.
GraphicsStack stackOfThisRun() {
    static const GraphicsStack stack{engineSwitchOn(g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER")),
                                     engineSwitchOn(g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE")),
                                     toolkitDrawsWithEgl(gdk_display_get_default())};
    return stack;
}

void turnOffViewTransitions(WebKitWebView* view) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    const bool listed = disableFeature(settings, "ViewTransitions");
    disableFeature(settings, "CrossDocumentViewTransitions");
    // WebKitGTK 2.54 no longer lists view transitions among the features a
    // web view may turn off: the page loses its document's
    // startViewTransition before any of its scripts runs, in every frame,
    // and finds none, as where the feature is off.
    if (listed) return;
    WebKitUserScript* noTransitions =
        webkit_user_script_new("delete Document.prototype.startViewTransition;", WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), noTransitions);
    webkit_user_script_unref(noTransitions);
}

}  // namespace

WebKitSettings* settingsFor(const WebViewConfiguration& configuration) {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_media_playback_requires_user_gesture(settings,
                                                             configuration.mediaRequiresUserActionForPlayback);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    setApplicationName(settings, configuration.applicationNameForUserAgent);
    // WebKit opens a connection to a clicked link's host before it asks
    // whether the link may be followed at all, so a refused foreign host
    // would still learn of every click on it.
    disableFeature(settings, "LinkPreconnect");
    return settings;
}

WebKitUserContentManager* contentFor(const WebViewConfiguration& configuration) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    if (!configuration.userContentController) return content;
    for (const UserScript& script : configuration.userContentController->userScripts) {
        WebKitUserScript* userScript = userScriptOf(script);
        webkit_user_content_manager_add_script(content, userScript);
        webkit_user_script_unref(userScript);
    }
    return content;
}

void fitViewTransitionsToDrawing(WebKitWebView* view) {
    // Once off, they stay off: a page never finds them come back mid-run.
    static GQuark off = g_quark_from_static_string("tavrine-view-transitions-off");
    if (g_object_get_qdata(G_OBJECT(view), off)) return;
    GraphicsStack stack = stackOfThisRun();
    stack.webViewAccelerated = drawsAccelerated(view);
    if (viewTransitionsDraw(stack)) return;
    turnOffViewTransitions(view);
    g_object_set_qdata(G_OBJECT(view), off, GINT_TO_POINTER(1));
}

bool drawsAccelerated(WebKitWebView* view) {
    return webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(view)) !=
           WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

void drawAccelerated(WebKitWebView* view, bool accelerated) {
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(view),
        accelerated ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    fitViewTransitionsToDrawing(view);
}

}  // namespace tavrine::gtk
