// Saves that meet real faults of the kernel, not the simulated switches.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "saving/saving_fixture.hpp"

namespace tavrine::test {
namespace {

class KernelFaults : public SavingFixture {};

// Writes that run into the process's file-size limit fail with EFBIG (the
// signal ignored, as a long-running app would). The save lost bytes, so it
// must end as a failure, never be offered for export as "saved".
TEST_F(KernelFaults, WritesBeyondTheFileSizeLimitEndAsAFailedSave) {
    auto run = [this] {
        rlimit limit{64 * 1024, 64 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
        signal(SIGXFSZ, SIG_IGN);

        start("big", "big.bin");
        const std::string piece = base64(std::string(30000, 'x'));
        for (int i = 0; i < 8; ++i) chunk("big", piece);  // 240,000 bytes against a 65,536-byte limit
        auto folder = fileOf("big").parent_path();
        end("big", true);

        if (device.presenter->picker) _exit(11);
        if (lastToast() != "Не удалось сохранить файл") _exit(12);
        if (std::filesystem::exists(folder)) _exit(13);
        _exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tavrine::test
