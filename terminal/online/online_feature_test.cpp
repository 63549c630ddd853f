// The online area in a window: the phone book window and the phone list it fills.
#include "online/online_feature.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/feature_host.h"
#include "core/gui_test_app.h"
#include "core/recording_output.h"
#include "online/online_controller.h"
#include "textwindow.h"
#include "session/board_session.h"

namespace fs = std::filesystem;

namespace {

std::string readFileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets its own feature installed into a host whose field callbacks read and fill a real
// editable QComboBox, so entries() shows exactly what the feature put into the phone list.
struct PhoneBookWindow : ::testing::Test {
    void SetUp() override {
        guiTestApp();
        box = std::make_unique<QComboBox>();
        // The folder name carries the process id so parallel test runs do not share files, and
        // remove_all clears anything an earlier aborted run left behind.
        root = fs::temp_directory_path() / ("online_gui_test_" + std::to_string(::getpid()));
        fs::remove_all(root);
        // Only bin exists, so the program folder is writable and the configuration folder is
        // absent until something creates it.
        fs::create_directories(root / "bin");
        ctx = boardSession.context();
        ctx.transfer = nullptr;  // no transfer thread here
        host.ctx = &ctx;
        // The field id is ignored: every field read by the feature returns the box's current text.
        host.fieldText = [this](int) { return box->currentText().toStdString(); };
        // A negative selected index leaves the box on whatever Qt makes current after the refill.
        host.setFieldList = [this](int, const std::vector<std::string>& entries, int selected) {
            box->clear();
            for (const auto& e : entries) box->addItem(QString::fromStdString(e));
            if (selected >= 0) box->setCurrentIndex(selected);
        };
        box->setEditable(true);
        // Installing registers the feature's commands, tick steps and shutdown hooks in host, so
        // the callbacks above must already be set.
        install({(root / "bin").string(), (root / "config" / "VornLog").string()});
    }
    void TearDown() override {
        // The feature's shutdown hooks run before the folder is removed.
        for (auto& hook : host.shutdown) hook();
        fs::remove_all(root);
    }
    void install(OnlineFeatureOptions options) {
        feature = std::make_unique<OnlineFeature>(std::move(options));
        feature->install(host);
        controller = feature->controller();
    }
    void tick() { runTickSteps(host, TickStage::Main); }
    // Only visible TextWindows count, so a window that was closed but not yet deleted is not
    // found.
    vorn::textview::TextWindow* openWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<vorn::textview::TextWindow*>(w); t && t->isVisible()) return t;
        return nullptr;
    }
    QStringList entries() {
        QStringList list;
        for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
        return list;
    }

    fs::path root;
    RecordingOutput out;
    Catalogue texts;
    BoardSession boardSession{PortDescription{}, SessionOptions{out, texts}};
    Link& link = boardSession.link;
    Receiver& rx = boardSession.rx;
    TermContext ctx;
    TermFeatureHost host;
    std::unique_ptr<QComboBox> box;  // made once the application exists
    std::shared_ptr<OnlineController> controller;
    std::unique_ptr<OnlineFeature> feature;
};

TEST_F(PhoneBookWindow, ClosingTheWindowAfterAddingALineShowsTheNewEntry) {
    // The line "0123\tlab # x" becomes the entry "0123 lab ": the tab turns into a space and
    // everything from '#' on is dropped, keeping the space before it. The "# list" line gives no
    // entry.
    std::ofstream(root / "bin" / "phonebook.txt") << "# list\n0123\tlab # x\n";
    tick();
    EXPECT_EQ(entries(), QStringList{"0123 lab "});

    // 714 is the phone book button.
    host.commands.at(714)("");
    auto* window = openWindow();
    ASSERT_NE(window, nullptr);
    // Its title is the file's name, the whole path shows in its path row; it opens on the screen.
    EXPECT_EQ(window->windowTitle().toStdString(), "phonebook.txt");
    auto* where = window->findChild<QLabel*>(QStringLiteral("path"));
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(where->toolTip().toStdString(), (root / "bin" / "phonebook.txt").string());
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    window->editor()->appendPlainText("127.0.0.1 1470 gateway");
    auto* save = window->findChild<QPushButton*>(QStringLiteral("save"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QStringLiteral("Save"));
    save->click();
    EXPECT_FALSE(window->isModified());
    EXPECT_NE(readFileText(root / "bin" / "phonebook.txt").find("127.0.0.1 1470 gateway\n"), std::string::npos);
    // 713 is the phone book menu item.
    host.commands.at(713)("");  // already open: no second window
    tick();
    // The file already holds the new line, but the list is only reloaded once the window has
    // closed.
    EXPECT_EQ(entries(), QStringList{"0123 lab "});  // not reloaded while it is open
    auto* closeButton = window->findChild<QPushButton*>(QStringLiteral("close"));
    ASSERT_NE(closeButton, nullptr);
    EXPECT_EQ(closeButton->text(), QStringLiteral("Close"));
    closeButton->click();
    // The close is processed, then the posted deferred deletion is delivered, so the window is
    // really destroyed before the next tick looks for it.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tick();
    // The saved line has no tab and no '#', so its entry is the line unchanged.
    EXPECT_EQ(entries(), (QStringList{"0123 lab ", "127.0.0.1 1470 gateway"}));
    EXPECT_EQ(openWindow(), nullptr);
}

TEST_F(PhoneBookWindow, MissingFileIsCreatedWithItsCommentLines) {
    host.commands.at(714)("");
    auto* window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->text().toStdString(), "# phonenumber comment\n# ip-number port comment\n");
    EXPECT_TRUE(fs::exists(root / "bin" / "phonebook.txt"));
    // Closing keeps a visible window from being found by a later test.
    window->close();
}

TEST_F(PhoneBookWindow, ACreateThatFailsEverywhereSaysWhereAndOpensNothing) {
    // Program folder missing, configuration folder below a plain file: no place to create it.
    std::ofstream(root / "plain") << "x";
    // The registrations from SetUp are dropped, so command 714 and the hooks belong only to the
    // feature installed below.
    host.commands.clear();
    host.tickSteps.clear();
    host.shutdown.clear();
    // The program folder does not exist, and the configuration folder would sit below a plain
    // file, so neither the write nor the directory creation can succeed.
    install({(root / "missing").string(), (root / "plain" / "VornLog").string()});
    host.commands.at(714)("");
    EXPECT_EQ(openWindow(), nullptr);
    // Exactly one "Error open " message is reported, and it names both places that were tried.
    ASSERT_EQ(out.count("Error open "), 1);
    const std::string message = out.messages().back();
    EXPECT_NE(message.find((root / "missing" / "phonebook.txt").string()), std::string::npos) << message;
    EXPECT_NE(message.find((root / "plain" / "VornLog" / "phonebook.txt").string()), std::string::npos) << message;
}

}  // namespace
