#include "demo/checks/toolkit_complaints.hpp"

#include <glib.h>

#include <cstring>
#include <utility>

namespace tavrine::demo {
namespace {

std::function<void(const std::string&)>& listener() {
    static std::function<void(const std::string&)> complained;
    return complained;
}

std::string field(const GLogField* fields, gsize count, const char* key) {
    for (gsize i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, key) != 0 || !fields[i].value) continue;
        auto* text = static_cast<const char*>(fields[i].value);
        return fields[i].length < 0 ? std::string(text) : std::string(text, fields[i].length);
    }
    return "";
}

GLogWriterOutput write(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
        if (listener()) listener()(field(fields, count, "GLIB_DOMAIN") + ": " + field(fields, count, "MESSAGE"));
    }
    return g_log_writer_default(level, fields, count, data);
}

}  // namespace

void watchToolkitComplaints(std::function<void(const std::string&)> complained) {
    listener() = std::move(complained);
    g_log_set_writer_func(write, nullptr, nullptr);
}

void ComplaintLog::add(const std::string& complaint) {
    std::lock_guard lock(mutex_);
    complaints_.push_back(complaint);
}

std::vector<std::string> ComplaintLog::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(complaints_, {});
}

}  // namespace tavrine::demo
