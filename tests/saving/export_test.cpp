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

// With an alert on screen the platform would refuse the picker and nothing
// would ever clean up after it.
TEST_F(Export, AFileThatCannotBeOfferedIsDeletedAndTheUserTold) {
    device.presenter->presentAlert(Alert{"Busy", std::nullopt, AlertStyle::alert, {}}, false);
    start("s", "a.txt");
    const fs::path folder = fileOf("s").parent_path();
    end("s", true);

    EXPECT_FALSE(device.presenter->picker);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(controller->exporting.empty());
    EXPECT_EQ(toasts(), std::vector<std::string>{kFailed});
}

}  // namespace
}  // namespace tavrine::test
