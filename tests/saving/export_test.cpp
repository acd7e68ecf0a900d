#include <gtest/gtest.h>

#include "saving/saving_fixture.hpp"

namespace tavrine::test {
namespace {

namespace fs = std::filesystem;
using Export = SavingFixture;

const std::string kFailed = "Не удалось сохранить файл";

TEST_F(Export, PickingAPlaceCopiesTheFileCleansUpAndConfirms) {
    start("s", "a/b:c?.txt");
    const fs::path folder = fileOf("s").parent_path();
    chunk("s", "Zm9vYmFy");
    end("s", true);
    EXPECT_EQ(controller->exporting, std::vector<fs::path>{folder / "a_b_c_.txt"});
    EXPECT_EQ(controller->exportName, "a_b_c_.txt");

    const fs::path picked = pickInto();

    EXPECT_EQ(contentsOf(picked / "a_b_c_.txt"), "foobar");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(controller->exporting.empty());
    EXPECT_EQ(controller->exportName, "a_b_c_.txt");
    EXPECT_EQ(toasts(), std::vector<std::string>{"Файл сохранён: a_b_c_.txt"});
}

TEST_F(Export, CancellingCleansUpWithoutAToast) {
    start("s", "a.txt");
    const fs::path folder = fileOf("s").parent_path();
    end("s", true);
    device.presenter->cancelExport();

    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(controller->exporting.empty());
    EXPECT_EQ(controller->exportName, "a.txt");
    EXPECT_TRUE(toasts().empty());
}

TEST_F(Export, AFolderThatCannotBeDeletedIsSkippedAndThePickStillConfirms) {
    start("s", "a.txt");
    const fs::path folder = fileOf("s").parent_path();
    end("s", true);
    device.files->failRemove = true;
    pickInto();

    EXPECT_TRUE(fs::exists(folder));
    EXPECT_TRUE(controller->exporting.empty());
    EXPECT_EQ(toasts(), std::vector<std::string>{"Файл сохранён: a.txt"});
}

// Files that finish while a picker shows each get a picker of their own, in
// the order they finished, and each is cleaned up after its own picker.
TEST_F(Export, FilesFinishedWhileThePickerShowsWaitTheirTurn) {
    std::vector<fs::path> folders;
    for (const char* id : {"a", "b", "c"}) {
        start(id, std::string(id) + ".txt");
        folders.push_back(fileOf(id).parent_path());
        chunk(id, base64(id));
        end(id, true);
    }
    EXPECT_EQ(offered(), folders[0] / "a.txt");
    EXPECT_EQ(controller->pendingExports.size(), 2u);

    const fs::path picked = pickInto();
    EXPECT_EQ(contentsOf(picked / "a.txt"), "a");
    EXPECT_FALSE(fs::exists(folders[0]));
    EXPECT_EQ(offered(), folders[1] / "b.txt");
    EXPECT_EQ(controller->exportName, "b.txt");

    device.presenter->cancelExport();
    EXPECT_FALSE(fs::exists(folders[1]));
    EXPECT_EQ(offered(), folders[2] / "c.txt");

    pickInto();
    EXPECT_EQ(contentsOf(picked / "c.txt"), "c");
    EXPECT_FALSE(device.presenter->picker);
    EXPECT_TRUE(controller->exporting.empty());
    EXPECT_TRUE(controller->pendingExports.empty());
    EXPECT_TRUE(fs::is_empty(tmp()));
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Файл сохранён: a.txt", "Файл сохранён: c.txt"}));
}

// The update offer or the offline alert on screen would make the platform
// refuse the picker: the finished file waits until nothing shows any more,
// here two alerts, the second shown by the first one's button.
TEST_F(Export, AFileFinishedWhileAnAlertShowsWaitsForItToClose) {
    Alert second{"Second", std::nullopt, AlertStyle::alert, {{"OK", AlertActionStyle::cancel, nullptr}}};
    device.presenter->presentAlert(
        Alert{"First",
              std::nullopt,
              AlertStyle::alert,
              {{"Next", AlertActionStyle::defaultStyle, [&] { device.presenter->presentAlert(second, true); }}}},
        false);
    start("s", "a.txt");
    const fs::path file = fileOf("s");
    chunk("s", base64("kept"));
    end("s", true);
    EXPECT_FALSE(device.presenter->picker);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(toasts().empty());

    device.presenter->tap("Next");
    device.queue->drain();
    EXPECT_FALSE(device.presenter->picker) << "the second alert shows";

    device.presenter->tap("OK");
    device.queue->drain();
    EXPECT_EQ(offered(), file);
    EXPECT_EQ(contentsOf(pickInto() / "a.txt"), "kept");
    EXPECT_EQ(toasts(), std::vector<std::string>{"Файл сохранён: a.txt"});
    EXPECT_TRUE(fs::is_empty(tmp()));
}

// A picker refused for any other reason would leave its file waiting for
// ever, and every file behind it: each ends as a failed save instead.
TEST_F(Export, FilesWhosePickerIsRefusedFailAndTheQueueMovesOn) {
    device.presenter->refusePicker = true;
    for (const char* id : {"a", "b"}) {
        start(id, std::string(id) + ".txt");
        end(id, true);
    }
    EXPECT_EQ(toasts(), (std::vector<std::string>{kFailed, kFailed}));
    EXPECT_TRUE(fs::is_empty(tmp()));
    EXPECT_TRUE(controller->exporting.empty());
    EXPECT_TRUE(controller->pendingExports.empty());

    device.presenter->refusePicker = false;
    start("c", "c.txt");
    end("c", true);
    EXPECT_EQ(offered().filename(), "c.txt");
}

// The user chose a place, and the copy there failed: nothing was saved, and
// the user must not believe otherwise. The next file still gets its turn.
TEST_F(Export, ACopyThatFailsIsAFailedSave) {
    for (const char* id : {"a", "b"}) {
        start(id, std::string(id) + ".txt");
        end(id, true);
    }
    const fs::path folder = offered().parent_path();
    device.presenter->failExport();

    EXPECT_EQ(toasts(), std::vector<std::string>{kFailed});
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(offered().filename(), "b.txt");
    EXPECT_EQ(controller->exportName, "b.txt");
}

}  // namespace
}  // namespace tavrine::test
