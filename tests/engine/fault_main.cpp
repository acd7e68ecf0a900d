#include <gtest/gtest.h>

#include "support/desktop.hpp"
#include "support/engine_start.hpp"
#include "support/faulty_folders.hpp"

// As the other engine programs, plus file systems that really fail. They are
// mounted first of all: GTK, GIO and the tests start threads, after which the
// process can no longer get a mount namespace of its own.
int main(int argc, char** argv) {
    tavrine::engine::mountFaultyFolders();
    ::testing::InitGoogleTest(&argc, argv);
    tavrine::engine::installRecordingDesktop();
    if (!tavrine::engine::startEngineToolkit()) return 1;
    int result = RUN_ALL_TESTS();
    tavrine::engine::removeFaultyFolders();
    return tavrine::engine::toolkitComplainedOutsideTests() ? 1 : result;
}
