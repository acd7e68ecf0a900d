#include <gtest/gtest.h>
#include <gtk/gtk.h>

// Engine tests run the real toolkit: GTK is started once, on this thread,
// which is the main thread of every device the tests make.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!gtk_init_check()) {
        fprintf(stderr, "engine tests need a display (run them under xvfb-run)\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
