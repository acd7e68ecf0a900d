#include "support/accessible_tree.hpp"

#include <atspi/atspi.h>
#include <gio/gio.h>
#include <unistd.h>

#include <sstream>

#include "support/engine_fixture.hpp"

namespace tavrine::engine {

std::optional<std::vector<AccessibleNode>> readAccessibleTree(double seconds) {
    std::string pid = std::to_string(getpid());
    g_autoptr(GError) error = nullptr;
    g_autoptr(GSubprocess) reader = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error,
                                                     TAVRINE_TEST_ACCESSIBLE_TREE, pid.c_str(), nullptr);
    if (!reader) return std::nullopt;
    struct Read {
        bool done = false;
        bool ok = false;
        std::string out;
    } read;
    g_subprocess_communicate_utf8_async(
        reader, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* read = static_cast<Read*>(data);
            g_autofree char* out = nullptr;
            read->ok = g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &out, nullptr, nullptr) &&
                       g_subprocess_get_successful(G_SUBPROCESS(source));
            if (out) read->out = out;
            read->done = true;
        },
        &read);
    if (!waitFor([&] { return read.done; }, seconds)) {
        g_subprocess_force_exit(reader);
        waitFor([&] { return read.done; }, 5);
        return std::nullopt;
    }
    if (!read.ok) return std::nullopt;
    std::vector<AccessibleNode> tree;
    std::istringstream lines(read.out);
    for (std::string line; std::getline(lines, line);) {
        auto indent = line.find_first_not_of(' ');
        auto tab = line.find('\t');
        if (indent == std::string::npos || tab == std::string::npos) continue;
        tree.push_back({int(indent / 2), line.substr(indent, tab - indent), line.substr(tab + 1)});
    }
    return tree;
}

namespace {

std::string roleName(AtspiRole role) {
    g_autofree char* name = atspi_role_get_name(role);
    return name ? name : "";
}

}  // namespace

std::string pushButtonRole() {
    return roleName(ATSPI_ROLE_PUSH_BUTTON);
}

std::string dialogRole() {
    return roleName(ATSPI_ROLE_DIALOG);
}

std::string alertRole() {
    return roleName(ATSPI_ROLE_ALERT);
}

std::optional<std::vector<std::pair<std::string, std::string>>> accessibleContentsOf(
    const std::vector<AccessibleNode>& tree, const std::string& role) {
    for (std::size_t i = 0; i < tree.size(); ++i) {
        if (tree[i].role != role) continue;
        std::vector<std::pair<std::string, std::string>> contents;
        for (std::size_t j = i + 1; j < tree.size() && tree[j].depth > tree[i].depth; ++j)
            contents.emplace_back(tree[j].role, tree[j].name);
        return contents;
    }
    return std::nullopt;
}

}  // namespace tavrine::engine
