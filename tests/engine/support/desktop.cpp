#include "support/desktop.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tavrine::engine {
namespace {

std::filesystem::path gRoot;

std::filesystem::path logFile() {
    return gRoot / "launched.log";
}

std::filesystem::path startupLogFile() {
    return gRoot / "startup.log";
}

std::filesystem::path activationLogFile() {
    return gRoot / "activation.log";
}

void removeDesktop() {
    std::error_code error;
    std::filesystem::remove_all(gRoot, error);
}

}  // namespace

void installRecordingDesktop() {
    char pattern[] = "/tmp/tavrine-desktop-XXXXXX";
    gRoot = g_mkdtemp(pattern);
    auto data = gRoot / "data", config = gRoot / "config";
    std::filesystem::create_directories(data / "applications");
    std::filesystem::create_directories(config);

    // Appends one line per launch to each log; the shell's append is one
    // write, so handlers started close together do not mix their lines.
    auto script = gRoot / "record.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << logFile().string() << "'\n"
                          << "printf '%s\\n' \"$DESKTOP_STARTUP_ID\" >> '" << startupLogFile().string() << "'\n"
                          << "printf '%s\\n' \"$XDG_ACTIVATION_TOKEN\" >> '" << activationLogFile().string() << "'\n";
    ::chmod(script.c_str(), 0755);
    const char* schemes[] = {"https", "http", "tavrinetest"};
    std::ofstream entry(data / "applications" / "tavrine-recorder.desktop");
    // A handler that takes startup notification, as browsers and Telegram do.
    entry << "[Desktop Entry]\nType=Application\nName=Recorder\nStartupNotify=true\nExec=" << script.string()
          << " %u\nMimeType=";
    std::ofstream defaults(config / "mimeapps.list");
    defaults << "[Default Applications]\n";
    for (const char* scheme : schemes) {
        entry << "x-scheme-handler/" << scheme << ";";
        defaults << "x-scheme-handler/" << scheme << "=tavrine-recorder.desktop\n";
    }
    entry << "\n";

    // Only these folders: a handler installed on the machine (a browser, a
    // messenger) must neither start nor claim a scheme the tests expect to be
    // refused. GSettings keeps finding its schemas where the system has them.
    if (!g_getenv("GSETTINGS_SCHEMA_DIR")) g_setenv("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas", TRUE);
    g_setenv("XDG_DATA_HOME", data.c_str(), TRUE);
    g_setenv("XDG_DATA_DIRS", data.c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", config.c_str(), TRUE);
    g_setenv("XDG_CONFIG_DIRS", config.c_str(), TRUE);
    std::atexit(removeDesktop);
}

namespace {

std::vector<std::string> lines(const std::filesystem::path& file) {
    std::vector<std::string> read;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) read.push_back(line);
    return read;
}

}  // namespace

std::vector<std::string> launchedAddresses() {
    return lines(logFile());
}

std::vector<std::string> launchStartupIds() {
    return lines(startupLogFile());
}

std::vector<std::string> launchActivationTokens() {
    return lines(activationLogFile());
}

void forgetLaunchedAddresses() {
    std::error_code error;
    std::filesystem::remove(logFile(), error);
    std::filesystem::remove(startupLogFile(), error);
    std::filesystem::remove(activationLogFile(), error);
}

}  // namespace tavrine::engine
