#include "support/engine_start.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/checks/toolkit_complaints.hpp"

namespace tavrine::engine {
namespace {

std::atomic<bool> complainedOutsideTests = false;

// A run may expect one complaint that is the machine's, not the app's: a
// graphics stack without GL makes WebKit say that it draws without the GPU.
bool expected(const std::string& complaint) {
    const char* expectation = std::getenv("TAVRINE_TEST_EXPECTED_COMPLAINT");
    return expectation && *expectation && complaint.find(expectation) != std::string::npos;
}

void complained(const std::string& complaint) {
    if (expected(complaint)) return;
    if (::testing::UnitTest::GetInstance()->current_test_info()) {
        ADD_FAILURE() << "GTK complained: " << complaint;
        return;
    }
    complainedOutsideTests = true;
    std::fprintf(stderr, "GTK complained outside the tests: %s\n", complaint.c_str());
}

// The locale the environment names, as the C library reads it: LC_ALL, else
// LC_NUMERIC, else LANG.
std::string askedLocale() {
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return "C";
}

}  // namespace

bool startEngineToolkit() {
    // The app is the one instance of its program on the session bus, and GTK
    // looks for its accessibility bus there: a desktop always has one.
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "engine tests need a D-Bus session bus (run them under dbus-run-session)\n");
        return false;
    }
    demo::watchToolkitComplaints(complained);
    if (!gtk_init_check()) {
        std::fprintf(stderr, "engine tests need a display (run them under xvfb-run)\n");
        return false;
    }
    // GTK has set the C library's locale from the environment by now.
    std::string asked = askedLocale(), numeric = std::setlocale(LC_NUMERIC, nullptr);
    if (asked != numeric) {
        std::fprintf(stderr, "the tests ask for the locale %s, but run in %s: generate it (scripts/install-deps.sh)\n",
                     asked.c_str(), numeric.c_str());
        return false;
    }
    return true;
}

bool toolkitComplainedOutsideTests() {
    return complainedOutsideTests;
}

}  // namespace tavrine::engine
