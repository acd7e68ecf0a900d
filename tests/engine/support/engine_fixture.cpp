#include "support/engine_fixture.hpp"

#include <chrono>

namespace tavrine::engine {

bool waitFor(const std::function<bool()>& condition, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // A timer wakes the loop so the deadline is seen even when nothing happens.
    guint tick = g_timeout_add(50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool met = condition();
    while (!met && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, TRUE);
        met = condition();
    }
    g_source_remove(tick);
    return met;
}

void settle(double seconds) {
    waitFor([] { return false; }, seconds);
}

bool screenshot(GtkWidget* widget, const std::filesystem::path& png) {
    int width = gtk_widget_get_width(widget), height = gtk_widget_get_height(widget);
    GtkNative* native = gtk_widget_get_native(widget);
    if (width <= 0 || height <= 0 || !native) return false;
    g_autoptr(GdkPaintable) paintable = gtk_widget_paintable_new(widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    if (!node) return false;
    graphene_rect_t viewport = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    GdkTexture* texture = gsk_renderer_render_texture(gtk_native_get_renderer(native), node, &viewport);
    gsk_render_node_unref(node);
    bool saved = gdk_texture_save_to_png(texture, png.c_str());
    g_object_unref(texture);
    return saved;
}

std::filesystem::path pagesFolder() { return TAVRINE_TEST_PAGES_DIR; }

void EngineTest::SetUp() {
    char pattern[] = "/tmp/tavrine-engine-XXXXXX";
    folder = g_mkdtemp(pattern);
}

void EngineTest::TearDown() {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

gtk::DeviceOptions EngineTest::deviceOptions() const {
    gtk::DeviceOptions options;
    options.route = gtk::NetworkRoute{site.proxyUri(), TestSite::certificatePem(), {kSiteHost, kCompanionHost, kForeignHost, "down.tavrine.example"}};
    options.extensionDirectory = TAVRINE_TEST_EXTENSION_DIR;
    options.dataDirectory = folder / "data";
    options.cacheDirectory = folder / "cache";
    options.temporaryDirectory = folder / "tmp";
    options.mockCaptureDevices = true;
    return options;
}

}  // namespace tavrine::engine
