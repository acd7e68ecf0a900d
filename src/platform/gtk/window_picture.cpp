#include "platform/gtk/window_picture.hpp"

namespace tavrine::gtk {

Pixels pixelsOf(GdkTexture* texture) {
    Pixels pixels;
    pixels.width = gdk_texture_get_width(texture);
    pixels.height = gdk_texture_get_height(texture);
    if (pixels.width <= 0 || pixels.height <= 0) return {};
    pixels.bytes.resize(std::size_t(pixels.width) * pixels.height * 4);
    gdk_texture_download(texture, pixels.bytes.data(), std::size_t(pixels.width) * 4);
    return pixels;
}

std::optional<Pixels> drawnByWindow(GtkWidget* widget) {
    const int width = gtk_widget_get_width(widget), height = gtk_widget_get_height(widget);
    GtkNative* native = gtk_widget_get_native(widget);
    GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
    if (!gtk_widget_get_mapped(widget) || width <= 0 || height <= 0 || !renderer) return std::nullopt;
    g_autoptr(GdkPaintable) paintable = gtk_widget_paintable_new(widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    // A widget that draws nothing at all (a web view the engine has handed
    // no frame yet) is told apart from one that draws one colour.
    if (!node) return Pixels{};
    graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, float(width), float(height));
    g_autoptr(GdkTexture) texture = gsk_renderer_render_texture(renderer, node, &viewport);
    gsk_render_node_unref(node);
    if (!texture) return std::nullopt;
    return pixelsOf(texture);
}

}  // namespace tavrine::gtk
