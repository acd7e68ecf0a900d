#include "demo/checks/compositor_windows.hpp"

#include <unistd.h>

#include <nlohmann/json.hpp>

namespace tavrine::demo {
namespace {

// What sway answers to a message over its IPC socket, as JSON.
std::optional<nlohmann::json> askSway(const char* type, const char* message = nullptr) {
    if (!g_getenv("SWAYSOCK")) return std::nullopt;
    g_autoptr(GError) error = nullptr;
    g_autoptr(GSubprocess) process =
        g_subprocess_new(GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE), &error,
                         "swaymsg", "--raw", "--type", type, message, nullptr);
    if (!process) return std::nullopt;
    g_autoptr(GBytes) out = nullptr;
    if (!g_subprocess_communicate(process, nullptr, nullptr, &out, nullptr, &error) ||
        !g_subprocess_get_successful(process) || !out)
        return std::nullopt;
    gsize size = 0;
    auto* data = static_cast<const char*>(g_bytes_get_data(out, &size));
    auto answer = nlohmann::json::parse(data, data + size, nullptr, false);
    if (answer.is_discarded()) return std::nullopt;
    return answer;
}

std::optional<nlohmann::json> swayTree() {
    return askSway("get_tree");
}

int whole(const nlohmann::json& node, const char* key) {
    auto found = node.find(key);
    return found != node.end() && found->is_number() ? found->get<int>() : 0;
}

Box box(const nlohmann::json& rect) {
    return {whole(rect, "x"), whole(rect, "y"), whole(rect, "width"), whole(rect, "height")};
}

// A node with a process is a window; its content sits at window_rect inside
// its rect (which holds the title bar and border). Windows on workspaces not
// shown (sway's scratchpad) are left out.
void collect(const nlohmann::json& node, std::vector<CompositorWindow>& windows) {
    if (node.value("name", "") == "__i3_scratch") return;
    if (node.contains("pid") && node["pid"].is_number() && node.value("visible", true)) {
        Box outer = box(node.value("rect", nlohmann::json::object()));
        Box inner = box(node.value("window_rect", nlohmann::json::object()));
        CompositorWindow window;
        window.id = node.value("id", 0L);
        window.pid = node["pid"].get<pid_t>();
        window.title = node.value("name", nlohmann::json()).is_string() ? node["name"].get<std::string>() : "";
        window.frame = {outer.x + inner.x, outer.y + inner.y, inner.width, inner.height};
        window.focused = node.value("focused", false);
        window.fullScreen = node.value("fullscreen_mode", 0) != 0;
        windows.push_back(window);
    }
    for (const char* children : {"nodes", "floating_nodes"})
        if (auto found = node.find(children); found != node.end() && found->is_array())
            for (const auto& child : *found) collect(child, windows);
}

}  // namespace

std::optional<std::vector<CompositorWindow>> compositorWindows() {
    auto tree = swayTree();
    if (!tree) return std::nullopt;
    std::vector<CompositorWindow> windows;
    collect(*tree, windows);
    return windows;
}

std::optional<CompositorWindow> compositorWindowOf(GtkWindow* window) {
    auto windows = compositorWindows();
    if (!windows) return std::nullopt;
    const int width = gtk_widget_get_width(GTK_WIDGET(window)), height = gtk_widget_get_height(GTK_WIDGET(window));
    const char* title = gtk_window_get_title(window);
    // Of this process's windows of that size and title, the newest: sway
    // numbers its windows as they come.
    std::optional<CompositorWindow> found;
    for (const CompositorWindow& shown : *windows) {
        if (shown.pid != getpid() || shown.frame.width != width || shown.frame.height != height) continue;
        if (shown.title != (title ? title : "")) continue;
        if (!found || shown.id > found->id) found = shown;
    }
    return found;
}

bool focusCompositorWindow(const CompositorWindow& window) {
    std::string command = "[con_id=" + std::to_string(window.id) + "] focus";
    auto answer = askSway("command", command.c_str());
    return answer && answer->is_array() && !answer->empty() && (*answer)[0].value("success", false);
}

}  // namespace tavrine::demo
