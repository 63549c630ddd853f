// The save dialogs' steps with a test's answers in place of the windows: the extension is added
// before the question, an existing file is replaced only after a yes, a new one without a question.
#include "core/save_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/catalogue.h"
#include "core/gui_test_app.h"

namespace {

namespace fs = std::filesystem;

TEST(SaveDialog, AsksBeforeReplacingTheFileThatWouldBeWritten) {
    guiTestApp();
    const fs::path dir = fs::temp_directory_path() / ("vorn_save_dialog_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "site.txt") << "kept";
    const Catalogue texts;

    struct Case {
        const char* typed;
        bool yes;
        const char* written;
        bool asked;
    };
    const Case cases[] = {
        {"site", false, "", true},  // ".txt" is added: site.txt exists, the answer is no
        {"site", true, "site.txt", true},
        {"site.txt", false, "", true},
        {"other", false, "other.txt", false},  // a new file: no question
        {"", true, "", false},                 // cancelled
    };
    for (const Case& c : cases) {
        QString proposed, question;
        SaveDialogUi ui;
        ui.choosePath = [&](const QString&, const QString& path, const QString&) {
            proposed = path;
            return *c.typed ? QString::fromStdString((dir / c.typed).string()) : QString();
        };
        ui.askYes = [&](const QString&, const QString& q) {
            question = q;
            return c.yes;
        };
        const std::string path = askSavePath(ui, texts, {"Table", (dir / "calib_a2.txt").string(), "*.txt", ".txt"});
        EXPECT_EQ(proposed.toStdString(), (dir / "calib_a2.txt").string());
        EXPECT_EQ(path, *c.written ? (dir / c.written).string() : "") << c.typed;
        EXPECT_EQ(!question.isEmpty(), c.asked) << c.typed;
        if (c.asked) EXPECT_EQ(question.toStdString(), (dir / "site.txt").string() + " already exists. Replace it?");
    }
    fs::remove_all(dir);
}

}  // namespace
