#include <gtest/gtest.h>

#include "support/desktop.hpp"
#include "support/engine_start.hpp"

// Engine tests run the real toolkit, started once, as the programs start it.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    tavrine::engine::installRecordingDesktop();
    if (!tavrine::engine::startEngineToolkit()) return 1;
    int result = RUN_ALL_TESTS();
    return tavrine::engine::toolkitComplainedOutsideTests() ? 1 : result;
}
