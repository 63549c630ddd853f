// The main window offscreen: its controls, a picture of it, and typing to a simulated board.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/gui_test_app.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/command_ids.h"
#include "transfer/transfer_feature.h"
#include "core/main_window.h"
#include "core/question_box.h"
#include "core/term_view_widget.h"
#include "app/vornterm_app.h"
#include "platform/pty_pair.h"
#include "resources/toolbar_strip.h"
#include "platform/serial_port.h"

#ifdef VORN_HAVE_BOARDSIM
#include "sim_process.h"
#endif

namespace {

namespace fs = std::filesystem;

// Process events until done() holds or timeoutMs passed.
template <class F> bool waitFor(F done, int timeoutMs = 10000) {
    // Checks done() before each wait, so it returns true at once when the condition already holds;
    // between checks it handles events for up to 20 ms and then waits 10 ms more.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

// Counts matches that do not overlap: the search resumes after each match, so "aa" is found once
// in "aaa".
int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The rate the open port's device runs at (0 while closed).
int deviceBaud(Link& link) {
    // Takes the link's mutex before testing port, so the test and the fd read see the same port.
    std::lock_guard<std::recursive_mutex> lock(link.mutex);
    return link.port ? readLineState(link.port->fd()).baud : 0;
}

std::string readFile(const fs::path& p) {
    // Binary mode keeps \r\n and every other byte as written, so tests compare the file's exact
    // text.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        guiTestApp();
        // The folder name carries the process id and the test name, so test processes run side by
        // side never share settings or logs; it is emptied first to drop what an earlier run left.
        dir = fs::temp_directory_path() / ("vorn_gui_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The app goes first: its exit writes the settings file into dir, which must still exist
        // then.
        app.reset();
        fs::remove_all(dir);
    }
    // workDir is forced to the test's folder, so a settings file written there before start is the
    // one read; the wait allows 2 s for the window to show and 50 ms more of events.
    VornTermApp& start(VornTermOptions options = {}) {
        options.workDir = dir.string();
        app = std::make_unique<VornTermApp>(options);
        app->window().show();
        waitFor([&] { return app->window().isVisible(); }, 2000);
        QTest::qWait(50);
        return *app;
    }
    // Controls carry object names of the form "id" plus their number: find<QComboBox>(800) looks
    // up "id800".
    template <class T> T* find(int id) { return app->window().findChild<T*>(QStringLiteral("id%1").arg(id)); }
    fs::path dir;
    std::unique_ptr<VornTermApp> app;
};

// Catches the URLs the program hands to the desktop while it lives (nothing is opened).
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // file URLs handed to QDesktopServices::openUrl go to open() instead of the desktop while the
    // catcher lives; the destructor removes the handler, so later tests are unaffected.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

// Help: the user guide built beside the programs is handed to the desktop as a file URL; a board
// manual that is not in the working folder says where the maker's PDF belongs.
TEST_F(MainWindowTest, HelpOpensTheGuideAndNamesTheManualsPlace) {
    VornTermApp& a = start();
    // VORN_BUILD_DIR must be set: its bin folder is where the guide's index.html is expected.
    a.programFolder = (fs::path(std::getenv("VORN_BUILD_DIR")) / "bin").string();
    UrlCatcher catcher;
    ASSERT_NE(a.window().action(cmd::kUserGuide), nullptr);
    EXPECT_EQ(a.window().action(cmd::kUserGuide)->text().remove(QLatin1Char('&')), QStringLiteral("User guide"));
    EXPECT_TRUE(a.window().action(cmd::kUserGuide)->isEnabled());
    a.window().action(cmd::kUserGuide)->trigger();
    // The manual is not in dir, so this yields a message in the terminal rather than a URL; the
    // count of one at the end shows that only the guide was handed over.
    a.window().action(cmd::kManualS)->trigger();
    ASSERT_TRUE(waitFor([&] { return !catcher.urls.isEmpty(); }, 5000))
        << a.window().terminalView()->toPlainText().toStdString();
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(QString::fromStdString(a.programFolder + "/guide/index.html")));
    const std::string manual = (dir / "vornlogS.pdf").string();
    EXPECT_TRUE(waitFor([&] {
        return a.window().terminalView()->toPlainText().contains(
            QString::fromStdString("Manual not found: put the maker's PDF manual at " + manual));
    })) << a.window().terminalView()->toPlainText().toStdString();
    EXPECT_EQ(catcher.urls.size(), 1);
}

#ifdef VORN_HAVE_VORNDATA
// The programs that run with exactly these arguments (from /proc).
std::vector<pid_t> processesRunning(const std::vector<std::string>& argv) {
    // /proc/<pid>/cmdline holds the arguments, each ended by a null byte, so joining argv the same
    // way allows an exact comparison: "a", "b" becomes "a\0b\0".
    std::string wanted;
    for (const std::string& a : argv) wanted += a + '\0';
    std::vector<pid_t> found;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        // Only the numeric entries of /proc are processes; names such as self are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (readFile(e.path() / "cmdline") == wanted) found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

// VornTerm as built (in its own folder of the build) starts VornData from the same folder when the
// Upload page's viewer button is pressed, with the uploaded file as its argument.
TEST_F(MainWindowTest, UploadPageViewerButtonStartsTheBuiltVornData) {
    VornTermApp& a = start();
    auto* transfer = a.feature<TransferFeature>();
    ASSERT_NE(transfer, nullptr);
    transfer->programFolder = VORNTERM_FOLDER;
    uploadSetup(transfer->upload, dir.string(), "vornlog.adc");  // the upload folder is the test's
    auto* tabs = a.window().findChild<QTabBar*>(QStringLiteral("tabs811"));
    // The tab is picked by its text because the number of tabs depends on the settings: six here,
    // five or two in other tests.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("Upload")) tabs->setCurrentIndex(i);
    QPushButton* button = nullptr;
    // The button is looked for on each pass, as it may appear only once the page has been built.
    ASSERT_TRUE(waitFor([&] { return (button = a.window().findChild<QPushButton*>(QStringLiteral("openViewer"))); }));
    const std::string host = uploadView(transfer->upload).hostPath;
    ASSERT_EQ(host, (dir / "vornlog.adc").string());
    std::ofstream(host) << "2008:03:05 14:07:09;temp=;-90.40\n2008:03:05 14:08:09;temp=;-91.10\n";
    const std::vector<std::string> expected{std::string(VORNTERM_FOLDER) + "/VornData", host};
    // No viewer with these arguments runs beforehand, so any found afterwards was started by the
    // click.
    ASSERT_TRUE(processesRunning(expected).empty());
    button->click();
    std::vector<pid_t> started;
    EXPECT_TRUE(waitFor([&] { return !(started = processesRunning(expected)).empty(); }))
        << a.window().terminalView()->toPlainText().toStdString();
    // Started viewers are ended so they do not outlive the test.
    for (pid_t pid : started) ::kill(pid, SIGTERM);
    EXPECT_FALSE(a.window().terminalView()->toPlainText().contains(QStringLiteral("Error ")));
}
#endif

TEST_F(MainWindowTest, ControlsMenusAndTabs) {
    VornTermApp& a = start();
    MainWindow& w = a.window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("VornLog Terminal 1404"));
    for (int id : {860, 864, 861, 862, 865, 714, 715, 716, 717, 718}) {
        auto* b = find<QAbstractButton>(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->size(), QSize(21, 21)) << id;
    }
    EXPECT_EQ(find<QAbstractButton>(860)->toolTip(),
              QStringLiteral("Load from board: read the board's configuration into the PC (board → PC)"));
    EXPECT_EQ(find<QAbstractButton>(864)->toolTip(),
              QStringLiteral("Download to board: write the PC's configuration into the board (PC → board)"));
    // With the configuration buttons present, 865 starts at x 98; without them, in ARM mode, it
    // starts at 10, and 718 sits 615 pixels further right.
    EXPECT_EQ(find<QAbstractButton>(865)->pos(), QPoint(98, 4));
    EXPECT_EQ(find<QAbstractButton>(718)->pos(), QPoint(98 + 615, 4));
    for (int id : {770, 771, 772, 773, 774, 800, 801, 803}) EXPECT_NE(find<QWidget>(id), nullptr) << id;
    EXPECT_EQ(find<QWidget>(772)->property("text").toString(), QStringLiteral("0"));
    auto* tabs = w.findChild<QTabBar*>(QStringLiteral("tabs811"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 6);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Terminal"));
    EXPECT_EQ(tabs->tabText(5), QStringLiteral("Compile firmware"));
    // Own actions are enabled; those of areas that are not part of this build are disabled.
    ASSERT_NE(w.action(604), nullptr);
    EXPECT_TRUE(w.action(604)->isEnabled());
    EXPECT_TRUE(w.action(601)->isChecked());
    EXPECT_EQ(w.action(607)->text(), QStringLiteral("Erase VornTerm.log"));
    // Each of these is enabled exactly when the window has it, so the check holds whichever areas
    // the build includes.
    for (int id : {713, 703, 702, 860, 864}) EXPECT_EQ(w.action(id)->isEnabled(), w.hasAction(id)) << id;
    EXPECT_TRUE(w.action(713)->isEnabled());  // the phone book is part of this build
    // The start-up help text is shown with the default product name.
    EXPECT_NE(a.view.text().find("1. Select a COM port, 115200 baud, open the port"), std::string::npos);
    EXPECT_NE(a.view.text().find("Any char typed into this window, is sent to the target"), std::string::npos);
    // The terminal view keeps at least 100 pixels on every page, the upload page included.
    auto* term = w.terminalView();
    EXPECT_GE(term->height(), 100);
}

// Load from board and Download to board are told apart at a glance: the arrow points into the PC
// (blue) or into the board (red), and the pictures differ in most of their drawn pixels.
TEST(ToolbarImages, TheTwoTransfersShowTheirDirection) {
    // A white background makes every non-white pixel count as a drawn one below.
    auto draw = [](int image) {
        QImage picture(kStripImageSize, kStripImageSize, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        drawToolbarImage(painter, image);
        return picture;
    };
    const QImage load = draw(toolbar_images::LoadFromBoard);
    const QImage down = draw(toolbar_images::DownloadToBoard);
    auto blueArrow = [](QColor c) { return c.blue() > 150 && c.red() < 80; };
    auto redArrow = [](QColor c) { return c.red() > 150 && c.blue() < 80; };
    // The same pixel must be blue in one picture and red in the other; its colour name is printed
    // when it is not.
    EXPECT_TRUE(blueArrow(load.pixelColor(9, 8))) << load.pixelColor(9, 8).name().toStdString();
    EXPECT_TRUE(redArrow(down.pixelColor(9, 8))) << down.pixelColor(9, 8).name().toStdString();
    int drawn = 0, differing = 0;
    for (int y = 0; y < kStripImageSize; ++y)
        for (int x = 0; x < kStripImageSize; ++x) {
            const bool inLoad = load.pixel(x, y) != qRgb(255, 255, 255);
            const bool inDown = down.pixel(x, y) != qRgb(255, 255, 255);
            drawn += inLoad || inDown;
            differing += load.pixel(x, y) != down.pixel(x, y);
        }
    // More than half the drawn pixels must differ: with 100 drawn, 51 differing pass and 50 fail.
    EXPECT_GT(differing * 2, drawn);
}

// The question before a board is written: No is the default (Enter never writes), and the check
// box is there only when the question offers it.
TEST(QuestionBox, DefaultsToNoAndReturnsTheCheckBox) {
    guiTestApp();
    struct Seen {
        bool shown = false;
        bool noIsDefault = false;
        bool hasCheckBox = false;
        QString text;
    };
    // askWithMessageBox blocks in the box's own event loop, so the answer is queued on a
    // zero-delay timer that fires once that loop runs; seen is captured by reference and must
    // outlive the call.
    auto answerWith = [](Seen& seen, QMessageBox::StandardButton press, bool tick) {
        QTimer::singleShot(0, [&seen, press, tick] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Without a modal message box the timer does nothing and nothing is recorded.
            if (!box) return;
            seen.shown = true;
            seen.noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            seen.hasCheckBox = box->checkBox() != nullptr;
            seen.text = box->text();
            if (tick && box->checkBox()) box->checkBox()->setChecked(true);
            box->button(press)->click();
        });
    };
    UserQuestion routine{"Download to board", "Board: VornLog E v1404", "Don't ask again", false};
    Seen seen;
    answerWith(seen, QMessageBox::Yes, true);
    UserAnswer answer = askWithMessageBox(nullptr, routine);
    EXPECT_TRUE(seen.shown && seen.noIsDefault && seen.hasCheckBox);
    EXPECT_EQ(seen.text, QStringLiteral("Board: VornLog E v1404"));
    EXPECT_TRUE(answer.yes);
    EXPECT_TRUE(answer.dontAskAgain);

    UserQuestion warning{"Download to board", "Model or firmware differ", "", true};
    Seen second;
    // A tick is asked for, but with no check box it cannot be set, so dontAskAgain stays false
    // along with yes.
    answerWith(second, QMessageBox::No, true);
    answer = askWithMessageBox(nullptr, warning);
    EXPECT_TRUE(second.shown && second.noIsDefault);
    EXPECT_FALSE(second.hasCheckBox);
    EXPECT_FALSE(answer.yes);
    EXPECT_FALSE(answer.dontAskAgain);
}

TEST_F(MainWindowTest, ArmCompileAndDebugModes) {
    // Settings are read at start, so writing the file before start() turns on both modes.
    std::ofstream(dir / "VornTerm.ini") << "armcdt=1\ndebug=x\n";
    VornTermApp& a = start();
    MainWindow& w = a.window();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ARM Compile Download Terminal 1404"));
    EXPECT_EQ(find<QWidget>(860), nullptr);  // no configuration buttons
    EXPECT_EQ(find<QAbstractButton>(865)->pos(), QPoint(10, 4));
    EXPECT_EQ(w.action(860), nullptr);  // no configuration menu
    auto* tabs = w.findChild<QTabBar*>(QStringLiteral("tabs811"));
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Compile firmware"));
    ASSERT_NE(w.action(855), nullptr);  // the debug menu
    w.action(855)->trigger();
    // The debug entry 855 writes a line holding "int: 0 " into the terminal text.
    EXPECT_NE(a.view.text().find("int: 0 "), std::string::npos);
    ASSERT_NE(w.action(854), nullptr);
    w.action(854)->trigger();
    EXPECT_TRUE(w.action(854)->isChecked());
    EXPECT_NE(w.action(600), nullptr);  // Verbose
}

TEST_F(MainWindowTest, ScreenshotShowsToolbarAndTabs) {
    VornTermApp& a = start();
    a.view.termMessage("open /dev/pts/3:115200,n,8,1");
    waitFor([&] { return a.window().terminalView()->toPlainText().contains("open /dev/pts/3"); }, 3000);
    // grab() renders the window into a pixmap, so the picture needs no real screen.
    const QImage shot = a.window().grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const char* buildDir = std::getenv("VORN_BUILD_DIR");
    // The picture goes to the build folder when VORN_BUILD_DIR is set, else to the test folder,
    // which TearDown removes.
    shot.save(QString::fromStdString((buildDir ? fs::path(buildDir) : dir).string() + "/vornterm_screenshot.png"));
    std::set<QRgb> colours;
    // Every third pixel in each direction is sampled; more than 20 distinct colours rule out an
    // empty picture.
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20u);  // not blank
    // The toolbar's picture of button 860 is drawn (its frame: white top-left, black bottom-right).
    const QPoint b = find<QWidget>(860)->mapTo(&a.window(), QPoint(0, 0));
    // Widget coordinates are scaled by the device pixel ratio to index the grabbed image: at ratio
    // 2, a button at (100, 4) has its top-edge sample at pixel (210, 8).
    const qreal dpr = shot.devicePixelRatio();
    EXPECT_EQ(QColor(shot.pixel(int((b.x() + 5) * dpr), int(b.y() * dpr))), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(int((b.x() + 5) * dpr), int((b.y() + 20) * dpr))), QColor(Qt::black));
    auto* tabs = a.window().findChild<QTabBar*>(QStringLiteral("tabs811"));
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_GT(tabs->tabRect(0).width(), 20);
}

TEST_F(MainWindowTest, OtherProductNameAndSettingsAtExit) {
    // The settings file is named after the program in the command line, so Divozev reads
    // Divozev.ini, and log=1 there makes it write Divozev.log.
    std::ofstream(dir / "Divozev.ini") << "language=french\nWindowWidth=2500\nlog=1\n";
    VornTermOptions o;
    o.commandLine = "/usr/local/bin/Divozev";
    VornTermApp& a = start(o);
    EXPECT_EQ(a.window().windowTitle(), QStringLiteral("Divozev Terminal 1404"));
    EXPECT_EQ(
        find<QAbstractButton>(860)->toolTip(),
        QStringLiteral("Charger à partir de Divozev : lire la configuration de la carte dans le PC (carte → PC)"));
    auto* tabs = a.window().findChild<QTabBar*>(QStringLiteral("tabs811"));
    EXPECT_EQ(tabs->count(), 5);                                            // no compile tab
    EXPECT_EQ(a.view.text().find("Select a COM port"), std::string::npos);  // no help text
    EXPECT_TRUE(fs::exists(dir / "Divozev.log"));
    // The language button shows a modal notice; confirm it.
    QTimer::singleShot(300, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    a.window().command(716);
    // Destroying the app writes the settings file that is read back below.
    app.reset();
    const std::string ini = readFile(dir / "Divozev.ini");
    EXPECT_EQ(ini.find("language="), std::string::npos) << ini;  // English is the default
    EXPECT_NE(ini.find("log=1\n"), std::string::npos) << ini;
    // The width read at start, 2500, is not written back; the exit writes 700.
    EXPECT_NE(ini.find("WindowWidth=700\n"), std::string::npos) << ini;
}

TEST_F(MainWindowTest, LanguageNoticeButtonsAndToolbarLabelsInEachLanguage) {
    struct Case {
        const char* language;
        int button;
        const char* ok;
        const char* cancel;
    };
    const Case cases[] = {
        {"english", 716, "OK", "Cancel"}, {"french", 717, "OK", "Annuler"}, {"german", 718, "OK", "Abbrechen"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Each case writes its own settings file and starts a fresh app, which is destroyed at the
        // end of the pass.
        std::ofstream(dir / "VornTerm.ini") << "language=" << c.language << "\n";
        VornTermApp& a = start();
        // The check buttons' labels fit their 60 pixels: "En ligne" does not run under button 715.
        for (int id : {803, 712}) {
            auto* box = find<QCheckBox>(id);
            EXPECT_LE(box->sizeHint().width(), box->width()) << id << " " << box->text().toStdString();
        }
        EXPECT_LE(find<QCheckBox>(712)->geometry().right(), find<QWidget>(715)->x() - 1);
        // The notice is in the chosen language, its buttons too.
        QString ok, cancel;
        // The labels are read from the open notice, and it is closed without an answer so that
        // command() can return.
        QTimer::singleShot(200, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ok = box->button(QMessageBox::Ok)->text();
                cancel = box->button(QMessageBox::Cancel)->text();
                box->close();
            }
        });
        a.window().command(c.button);
        EXPECT_EQ(ok.toStdString(), c.ok);
        EXPECT_EQ(cancel.toStdString(), c.cancel);
        app.reset();
    }
}

TEST_F(MainWindowTest, LanguageNoticeCancelKeepsTheLanguageAndOkChangesIt) {
    struct Case {
        QMessageBox::StandardButton answer;
        const char* saved;  // the language line of the settings file after the exit
    } cases[] = {{QMessageBox::Cancel, "language=f\n"}, {QMessageBox::Ok, "language=d\n"}};
    for (const Case& c : cases) {
        std::ofstream(dir / "VornTerm.ini") << "language=f\n";
        VornTermApp& a = start();
        QTimer::singleShot(200, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(c.answer)->click();
        });
        a.window().command(718);
        app.reset();
        EXPECT_NE(readFile(dir / "VornTerm.ini").find(c.saved), std::string::npos) << readFile(dir / "VornTerm.ini");
    }
}

// The saved size comes back unchanged start after start; a size larger than the screen opens
// inside it; the first start shows the whole toolbar.
TEST_F(MainWindowTest, WindowSizeKeptOverFiveStartsAndInsideTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The saved size is kept 20 pixels under the screen's free area, so the five starts test that
    // the size is kept, not shrunk.
    const int w0 = std::min(640, screen.width() - 20), h0 = std::min(480, screen.height() - 20);
    std::ofstream(dir / "VornTerm.ini") << "WindowWidth=" << w0 << "\nWindowHeight=" << h0 << "\n";
    const std::string width = "WindowWidth=" + std::to_string(w0) + "\n";
    const std::string height = "WindowHeight=" + std::to_string(h0) + "\n";
    for (int run = 0; run < 5; ++run) {
        VornTermApp& a = start();
        // frameGeometry includes the window frame, and it is this outer size that must match the
        // saved values.
        EXPECT_EQ(a.window().frameGeometry().size(), QSize(w0, h0)) << "start " << run;
        app.reset();
        const std::string ini = readFile(dir / "VornTerm.ini");
        EXPECT_NE(ini.find(width), std::string::npos) << "start " << run << "\n" << ini;
        EXPECT_NE(ini.find(height), std::string::npos) << "start " << run << "\n" << ini;
    }

    std::ofstream(dir / "VornTerm.ini") << "WindowWidth=1990\nWindowHeight=1990\n";
    {
        VornTermApp& a = start();
        // The window may be moved or shrunk after showing, so the check waits up to 3 s first.
        waitFor([&] { return screen.contains(a.window().frameGeometry()); }, 3000);
        EXPECT_TRUE(screen.contains(a.window().frameGeometry()))
            << a.window().frameGeometry().width() << "x" << a.window().frameGeometry().height();
        app.reset();
    }

    // Without a settings file the window takes its default size, which must clear the last toolbar
    // button with room to spare.
    fs::remove(dir / "VornTerm.ini");
    VornTermApp& a = start();
    const int right = find<QWidget>(718)->geometry().right();
    EXPECT_GT(a.window().width(), right + 5);
    EXPECT_GE(a.window().width(), 700);
}

// A device path longer than the 70-pixel port box shows by its end, whole in the tooltip, and the
// list opens as wide as its longest entry.
TEST_F(MainWindowTest, PortBoxShowsTheDeviceNameAndItsListFitsThePaths) {
    // The pseudo-terminal's slave path gives the port box a real device name to show.
    auto board = PtyPair::open();
    ASSERT_TRUE(board);
    const QString path = QString::fromStdString(board->slavePath());
    std::ofstream(dir / "VornTerm.ini") << "COM=" << board->slavePath() << "\n";
    VornTermApp& a = start();
    auto* box = find<QComboBox>(800);
    EXPECT_EQ(box->currentText(), path);
    EXPECT_EQ(box->toolTip(), path);
    // A cursor at the end means the line edit is scrolled to show the path's last characters.
    EXPECT_EQ(box->lineEdit()->cursorPosition(), path.size());  // scrolled to the device's name
    box->showPopup();
    ASSERT_TRUE(waitFor([&] { return box->view()->isVisible(); }, 2000));
    EXPECT_GE(box->view()->width(), box->fontMetrics().horizontalAdvance(path));
    box->hidePopup();
    box->setEditText(QStringLiteral("/dev/some/long/device/path/ttyUSB3"));
    EXPECT_EQ(box->toolTip(), QStringLiteral("/dev/some/long/device/path/ttyUSB3"));
    // The cursor sits after the 34th character, the length of the path set just before.
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 34);
    (void)a;
}

TEST_F(MainWindowTest, KeysTypedIntoTheTerminalReachTheBoardAndAltOpensTheMenus) {
    auto board = PtyPair::open();
    ASSERT_TRUE(board);
    VornTermApp& a = start();
    MainWindow& w = a.window();
    // The board's path is typed into the port box and 803 opens it; the keys below are read on the
    // pair's other side.
    find<QComboBox>(800)->setEditText(QString::fromStdString(board->slavePath()));
    find<QCheckBox>(803)->click();
    ASSERT_TRUE(waitFor([&] { return linkIsOpen(a.link); }));
    w.activateWindow();
    // Key clicks go to the focused widget of the active window, so the window is activated first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    TermViewWidget* term = w.terminalView();
    // Ctrl+V sends this clipboard text, newline included.
    QApplication::clipboard()->setText(QStringLiteral("clip\nboard"));

    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::string sent;  // what reaches the board
        const char* menu;  // the menu that opens instead, if any
    };
    const Case cases[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", nullptr},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "", nullptr},
        {"Shift+Tab as Tab", Qt::Key_Tab, Qt::ShiftModifier, "", nullptr},
        {"Alt+T", Qt::Key_T, Qt::AltModifier, "", "Tools"},
        {"Alt+H", Qt::Key_H, Qt::AltModifier, "", "Help"},
        {"F10", Qt::Key_F10, Qt::NoModifier, "", "Configuration"},
        {"Alt+Q, no menu of its own", Qt::Key_Q, Qt::AltModifier, "", nullptr},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, "clip\nboard", nullptr},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "", nullptr},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, "\x1a", nullptr},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "\x01", nullptr},
        {"Enter", Qt::Key_Return, Qt::NoModifier, "\r", nullptr},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", nullptr},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", nullptr},
        {"t", Qt::Key_T, Qt::NoModifier, "t", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        term->setFocus();
        ASSERT_TRUE(waitFor([&] { return term->hasFocus(); }, 3000));
        QTest::keyClick(term, c.key, c.modifiers);
        // An opened menu takes the focus, so it is closed and the terminal is focused again before
        // the next key.
        if (c.menu) {
            ASSERT_TRUE(
                waitFor([&] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 3000));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            EXPECT_EQ(menu->title().remove(QLatin1Char('&')).toStdString(), c.menu);
            menu->close();
            ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == nullptr; }, 3000));
            term->setFocus();
            ASSERT_TRUE(waitFor([&] { return term->hasFocus(); }, 3000));
        } else {
            EXPECT_EQ(QApplication::focusWidget(), term);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
        // readUntil returns up to and including the period, so it equals what the key sent plus
        // ".": Ctrl+A yields "\x01." and Shift+Tab only ".".
        QTest::keyClick(term, Qt::Key_Period);  // a mark: what arrives before it came from the key
        EXPECT_EQ(board->readUntil(".", 5000), c.sent + ".");
    }
}

#ifdef VORN_HAVE_BOARDSIM
TEST_F(MainWindowTest, BaudBoxChangesTheRateOfTheOpenPort) {
    // Skipped, not failed, when the simulator program is not built.
    if (!fs::exists(vorn::boardsim::SimProcess::programPath())) GTEST_SKIP() << "vornsim is not built";
    const std::string device = (dir / "board").string();
    // The simulator serves its end at device, a path inside the test folder.
    vorn::boardsim::SimProcess sim({"--model", "S", "--link", device});
    ASSERT_TRUE(sim.started());
    VornTermApp& a = start();
    MainWindow& w = a.window();
    find<QComboBox>(800)->setEditText(QString::fromStdString(device));
    auto* box = find<QComboBox>(801);
    ASSERT_EQ(box->currentText(), QStringLiteral("115200"));
    find<QCheckBox>(803)->click();
    ASSERT_TRUE(waitFor([&] { return linkIsOpen(a.link); }));
    EXPECT_EQ(deviceBaud(a.link), 115200);
    // Counts the terminal's open lines for one rate; each opening at that rate adds one.
    auto shown = [&](int baud) {
        const QString line = QStringLiteral("open %1:%2,n,8,1").arg(QString::fromStdString(device)).arg(baud);
        return w.terminalView()->toPlainText().count(line);
    };

    // 9600 chosen from the box's list.
    box->showPopup();
    QAbstractItemView* list = box->view();
    // The 9600 entry is made current in the popup's list and confirmed with Return, as a user
    // would do it.
    list->setCurrentIndex(box->model()->index(box->findText(QStringLiteral("9600")), 0));
    QTest::keyClick(list, Qt::Key_Return);
    // The change reaches the device: its line settings, read back through the port's fd, report
    // 9600.
    EXPECT_TRUE(waitFor([&] { return deviceBaud(a.link) == 9600; })) << deviceBaud(a.link);
    EXPECT_TRUE(waitFor([&] { return shown(9600) == 1; }));
    EXPECT_EQ(box->currentText(), QStringLiteral("9600"));

    // 57600 typed into the box's edit field.
    QLineEdit* edit = box->lineEdit();
    // Selecting all first makes the typed rate replace the one shown.
    edit->selectAll();
    QTest::keyClicks(edit, "57600");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return deviceBaud(a.link) == 57600; })) << deviceBaud(a.link);
    EXPECT_TRUE(waitFor([&] { return shown(57600) == 1; }));
    EXPECT_TRUE(linkIsOpen(a.link));

    // Unplugged and back: the watchdog reopens at the rate the port ran at.
    sim.sendSignal(SIGUSR1);
    ASSERT_TRUE(waitFor([&] { return !linkIsOpen(a.link); }));
    sim.sendSignal(SIGUSR2);
    ASSERT_TRUE(waitFor([&] { return linkIsOpen(a.link); }));
    EXPECT_EQ(deviceBaud(a.link), 57600);
    // A second open line at 57600 shows that the reopen used the rate set last, not the starting
    // 115200.
    EXPECT_TRUE(waitFor([&] { return shown(57600) == 2; }));
    EXPECT_EQ(a.view.text().find("Error"), std::string::npos) << a.view.text();
}

TEST_F(MainWindowTest, StartupWaitsForAPortThatIsStillHeld) {
    if (!fs::exists(vorn::boardsim::SimProcess::programPath())) GTEST_SKIP() << "vornsim is not built";
    const std::string device = (dir / "board").string();
    vorn::boardsim::SimProcess sim({"--model", "S", "--link", device});
    ASSERT_TRUE(sim.started());
    // Another program (a VornTerm that is closing, say) lets the port go shortly after the start.
    int err = 0;
    // The test holds the device first; the timer releases it 400 ms later, while the app is still
    // trying to open it.
    std::unique_ptr<SerialPort> holder = SerialPort::open(device, &err);
    ASSERT_TRUE(holder) << err;
    QTimer::singleShot(400, [&] { holder.reset(); });
    VornTermOptions o;
    o.port = device;
    VornTermApp& a = start(o);
    ASSERT_TRUE(waitFor([&] { return linkIsOpen(a.link); }));
    // The holder was already released by the time the open succeeded.
    EXPECT_EQ(holder, nullptr);
    // The open line appears once: the tries made during the wait are not each reported.
    EXPECT_EQ(countOf(a.view.text(), "open " + device + ":115200,n,8,1"), 1) << a.view.text();
    EXPECT_EQ(a.view.text().find("Error"), std::string::npos) << a.view.text();
    // The port box is hidden while the link is open.
    EXPECT_FALSE(find<QWidget>(800)->isVisible());

    // A port that stays held is reported once, after the wait.
    app.reset();
    // This time the holder keeps the port for the rest of the test.
    holder = SerialPort::open(device, &err);
    ASSERT_TRUE(holder) << err;
    VornTermApp& b = start(o);
    ASSERT_TRUE(waitFor([&] { return b.view.text().find("Error open") != std::string::npos; }));
    EXPECT_EQ(countOf(b.view.text(), "open " + device + ":115200,n,8,1"), 2) << b.view.text();  // and "Error open"
    EXPECT_EQ(countOf(b.view.text(), "Error open"), 1);
    EXPECT_FALSE(linkIsOpen(b.link));
}

TEST_F(MainWindowTest, StartupWithPortOpensItOnceEveryTime) {
    if (!fs::exists(vorn::boardsim::SimProcess::programPath())) GTEST_SKIP() << "vornsim is not built";
    const std::string device = (dir / "board").string();
    vorn::boardsim::SimProcess sim({"--model", "S", "--link", device});
    ASSERT_TRUE(sim.started());
    const std::string openLine = "open " + device + ":115200,n,8,1";
    // Twenty starts in a row, each required to open the port exactly once.
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE(round);
        VornTermOptions o;
        o.port = device;
        VornTermApp& a = start(o);
        ASSERT_TRUE(waitFor([&] { return linkIsOpen(a.link); }));
        // A few ticks later the port is still open and was opened once.
        int ticks = 0;
        // A 100 ms timer counts ticks, so the checks below come about half a second after the port
        // opened.
        QTimer counter;
        QObject::connect(&counter, &QTimer::timeout, [&] { ++ticks; });
        counter.start(100);
        waitFor([&] { return ticks >= 5; });
        EXPECT_TRUE(linkIsOpen(a.link));
        EXPECT_EQ(countOf(a.view.text(), openLine), 1) << a.view.text();
        EXPECT_EQ(a.view.text().find("Error"), std::string::npos) << a.view.text();
        // Widget 900 shows the open device's path.
        EXPECT_EQ(find<QWidget>(900)->property("text").toString().toStdString(), device);
        app.reset();
    }
}
#endif

#ifdef VORN_HAVE_BOARDSIM
TEST_F(MainWindowTest, TypingToSimulatedBoard) {
    if (!fs::exists(vorn::boardsim::SimProcess::programPath())) GTEST_SKIP() << "vornsim is not built";
    vorn::boardsim::SimProcess sim({"--model", "S"});
    ASSERT_TRUE(sim.started());
    std::ofstream(dir / "VornTerm.ini") << "log=1\n";
    VornTermApp& a = start();
    MainWindow& w = a.window();
    auto* portBox = find<QComboBox>(800);
    // sim.firstLine() is taken as the device path the simulator serves.
    portBox->setEditText(QString::fromStdString(sim.firstLine()));
    find<QCheckBox>(803)->click();  // open the port from the toolbar
    ASSERT_TRUE(waitFor([&] { return linkIsOpen(a.link); }));
    // The link counts as open before the check box shows it, so its state is awaited separately.
    EXPECT_TRUE(waitFor([&] { return find<QCheckBox>(803)->checkState() == Qt::Checked; }));
    EXPECT_FALSE(portBox->isVisible());

    TermViewWidget* term = w.terminalView();
    term->setFocus();
    QTest::keyClicks(term, "conf");
    QTest::keyClick(term, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return a.view.text().find("VornLog S v1404") != std::string::npos; })) << a.view.text();
    EXPECT_NE(a.view.text().find("conf\r\n"), std::string::npos);  // the local echo
    ASSERT_TRUE(waitFor([&] { return term->toPlainText().contains("VornLog S v1404"); }));

    // Ctrl+C sends nothing; Ctrl+Z is sent and shown as ^Z. First let the listing end.
    std::uint64_t seen = ~std::uint64_t(0);
    waitFor([&] {
        const std::uint64_t now = a.view.snapshot().appended;
        const bool quiet = now == seen;
        seen = now;
        QTest::qWait(300);
        return quiet;
    });
    // The log is flushed so that before holds everything written up to now.
    a.view.log().flush();
    const std::string before = readFile(dir / "VornTerm.log");
    QTest::keyClick(term, Qt::Key_C, Qt::ControlModifier);
    QTest::qWait(50);
    a.view.termFlush();
    // An unchanged log after a flush shows that Ctrl+C neither sent nor showed anything.
    EXPECT_EQ(readFile(dir / "VornTerm.log"), before);
    QTest::keyClick(term, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return a.view.text().find("^Z") != std::string::npos; }));

    // Modem mode: sent, not shown.
    w.action(602)->trigger();
    EXPECT_TRUE(w.modemMode());
    // Only text after this offset is searched, so an earlier "ver" does not count.
    const std::size_t shown = a.view.text().size();
    QTest::keyClicks(term, "ver");
    QTest::qWait(100);
    const std::string after = a.view.text();
    EXPECT_EQ(after.find("ver", shown), std::string::npos);
    a.view.termFlush();
    const std::string log = readFile(dir / "VornTerm.log");
    EXPECT_NE(log.find(">conf\n<"), std::string::npos) << log;  // typed, then the board's lines
    // In the log the Ctrl+Z byte is followed directly by ver, though modem mode kept ver off the
    // screen.
    EXPECT_NE(log.find("\x1a"
                       "ver"),
              std::string::npos)
        << log;
    // No Ctrl+C byte was logged at any point.
    EXPECT_EQ(log.find("\x03"), std::string::npos);

    // With the configuration area in the build, its menu entry loads the board's listing and
    // the Configuration tab shows it (the picture is kept beside the other one).
    QTest::keyClick(term, Qt::Key_Return);  // ends the "ver" line on the board
    // Runs only when the window has action 860, the load-from-board entry.
    if (w.hasAction(860)) {
        w.action(601)->trigger();
        w.action(860)->trigger();
        EXPECT_TRUE(waitFor([&] { return find<QWidget>(771)->property("text").toString().contains("VornLog S"); }));
        auto* tabs = w.findChild<QTabBar*>(QStringLiteral("tabs811"));
        tabs->setCurrentIndex(1);
        QTest::qWait(300);
        EXPECT_EQ(w.currentPage(), 1);
        EXPECT_GE(w.terminalView()->height(), 100);
        const char* buildDir = std::getenv("VORN_BUILD_DIR");
        // A second picture beside the first, written only when VORN_BUILD_DIR is set.
        if (buildDir) w.grab().save(QString::fromStdString(std::string(buildDir) + "/vornterm_config_screenshot.png"));
    }

    // Closing from the toolbar.
    find<QCheckBox>(803)->click();
    EXPECT_TRUE(waitFor([&] { return !linkIsOpen(a.link); }));
}
#endif

}  // namespace

#include "main_window_test.moc"
