// Reads an application's accessible tree over the accessibility bus, as a
// screen reader does, and prints it: one object a line, indented two spaces
// a level, as "role<TAB>name". It runs beside the app (a process asking the
// app's own objects over D-Bus cannot be the app, whose main loop must answer).
// usage: tavrine-accessible-tree PID
#include <atspi/atspi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string text(char* owned) {
    std::string out = owned ? owned : "";
    g_free(owned);
    return out;
}

void print(AtspiAccessible* node, int depth) {
    std::string role = text(atspi_accessible_get_role_name(node, nullptr));
    std::string name = text(atspi_accessible_get_name(node, nullptr));
    std::printf("%s%s\t%s\n", std::string(std::size_t(depth) * 2, ' ').c_str(), role.c_str(), name.c_str());
    int count = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (!child) continue;
        print(child, depth + 1);
        g_object_unref(child);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PID\n", argv[0]);
        return 2;
    }
    const guint pid = static_cast<guint>(std::strtoul(argv[1], nullptr, 10));
    if (atspi_init() < 0) {
        std::fprintf(stderr, "%s: no accessibility bus\n", argv[0]);
        return 1;
    }
    AtspiAccessible* desktop = atspi_get_desktop(0);
    int found = 0;
    for (int i = 0; i < atspi_accessible_get_child_count(desktop, nullptr); ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app) continue;
        if (atspi_accessible_get_process_id(app, nullptr) == pid) {
            print(app, 0);
            ++found;
        }
        g_object_unref(app);
    }
    g_object_unref(desktop);
    if (!found) std::fprintf(stderr, "%s: process %u has no accessible application\n", argv[0], pid);
    return found ? 0 : 1;
}
