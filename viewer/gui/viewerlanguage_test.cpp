// VornData's languages and window fit: menus in the locale's language and after a switch from
// the View menu (kept in the settings), page set-up apart from the panel switch, the default
// window showing the whole legend, and text windows opened at the size of their text.
#include <QDir>
#include <QMenuBar>
#include <QPageLayout>
#include <QPrinter>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "legendwidget.h"
#include "plotwidget.h"
#include "test_app.h"
#include "test_files.h"
#include "textwindow.h"
#include "texts.h"
#include "viewerwindow.h"

using namespace vorn::viewer;
using namespace vorn::viewer::testing;

namespace {

// Sets or replaces an environment variable: the Windows CRT call on Windows, setenv with overwrite
// elsewhere.
void putEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}

// Runs a test in its own scratch folder under a message locale of its own; the French of the
// other tests comes back after it.
class ViewerLanguageTest : public ::testing::Test {
protected:
    // The scratch folder becomes the current folder, so the window's settings file is created
    // there and each test starts with no settings.
    void SetUp() override {
        testApp();
        previous_ = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir_.path()));
    }
    // The current folder is restored, and the locale and text language go back to French, which
    // the other test files expect.
    void TearDown() override {
        QDir::setCurrent(previous_);
        putEnvironment("LC_MESSAGES", "fr_FR.UTF-8");
        setTextLanguage('f');
    }

    // Polls the spy for up to 30 s until a commandDone carries this id; loads finish on the worker
    // and reach the window only through queued commands.
    static bool waitForCommand(QSignalSpy& spy, int id) {
        return QTest::qWaitFor(
            [&] {
                for (const auto& call : spy)
                    if (call.at(0).toInt() == id) return true;
                return false;
            },
            30000);
    }

    // Collects the menu bar's titles in order, including bare actions placed on the bar itself.
    static QStringList menuTitles(ViewerWindow& w) {
        QStringList titles;
        for (QAction* a : w.menuBar()->actions()) titles << a->text();
        return titles;
    }

    std::string slurp(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Each test gets its own folder, so settings files written by one test never reach another.
    ScratchDir dir_;
    QString previous_;
};

}  // namespace

TEST_F(ViewerLanguageTest, MenusFollowTheLocaleThenTheLanguageMenu) {
    // With no language in the settings, the English menus below are expected from this locale.
    putEnvironment("LC_MESSAGES", "en_GB.UTF-8");
    const std::string path = dir_.write("log.adc", stepFile());
    {
        ViewerWindow w({QStringLiteral("VornData"), QString::fromStdString(path)});
        QSignalSpy done(&w, &ViewerWindow::commandDone);
        w.show();
        w.start();
        ASSERT_TRUE(waitForCommand(done, CmdFullLoadDone));
        EXPECT_EQ(menuTitles(w),
                  (QStringList{"File", "Magnify", "Page setup", "all", "Print", "View", "Help", "Back", "Forward"}));
        EXPECT_EQ(w.menuAction(CmdOpen)->text(), QStringLiteral("Open"));
        // The erase entry is named after the data file's settings, so log.adc gives "log.adc.ini".
        EXPECT_EQ(w.menuAction(CmdEraseIni)->text(), QStringLiteral("Erase log.adc.ini"));
        EXPECT_EQ(w.menuAction(CmdViewIni)->text(), QStringLiteral("View vorndata.ini"));
        EXPECT_TRUE(w.infoText().startsWith(QStringLiteral("1000 lines\nfrom 05Mar2008 14:00:00")))
            << w.infoText().toStdString();
        EXPECT_TRUE(w.menuAction(CmdLanguageEnglish)->isChecked());

        // trigger() runs the connected command() at once, so the menus are already German on the
        // next line.
        w.menuAction(CmdLanguageGerman)->trigger();
        EXPECT_EQ(menuTitles(w), (QStringList{"Datei", "Lupe", "Seite einrichten", "alles", "Drucken", "Ansicht",
                                              "Hilfe", "Zurück", "Vorwärts"}));
        EXPECT_EQ(w.menuAction(CmdOpen)->text(), QStringLiteral("Öffnen"));
        EXPECT_EQ(w.menuAction(CmdEraseIni)->text(), QStringLiteral("log.adc.ini löschen"));
        EXPECT_EQ(w.menuAction(CmdPanel)->text(), QStringLiteral("Bedienfeld"));
        EXPECT_TRUE(w.menuAction(CmdLanguageGerman)->isChecked());
        // The panel widget named id330 carries the same word as the bar's "all" entry and must
        // switch with it.
        auto* all = w.findChild<QWidget*>(QStringLiteral("id330"));
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(all->property("text").toString(), QStringLiteral("alles"));
    }
    // The choice is kept: a new window speaks German whatever the locale.
    EXPECT_NE(slurp(dir_.file("vorndata.ini")).find("language=d"), std::string::npos);
    // This window is built after the first one is destroyed, and the language comes only from the
    // saved settings.
    ViewerWindow again({QStringLiteral("VornData")});
    EXPECT_EQ(menuTitles(again).front(), QStringLiteral("Datei"));
}

TEST_F(ViewerLanguageTest, PageSetupIsItsOwnEntryAndThePanelSwitchAnother) {
    const std::string path = dir_.write("log.adc", stepFile());
    {
        ViewerWindow w({QStringLiteral("VornData"), QString::fromStdString(path)});
        w.show();
        // A new scratch folder has no saved orientation, so the page starts in landscape.
        EXPECT_EQ(w.pageLayout().orientation(), QPageLayout::Landscape);  // a time plot's page
        int dialogs = 0;
        // This stub replaces the modal dialog; returning true counts as accepted, so the window
        // saves the new orientation.
        w.pageSetupDialog = [&](QPrinter& printer) {
            ++dialogs;
            printer.setPageOrientation(QPageLayout::Portrait);
            return true;
        };
        auto* panel = w.findChild<QWidget*>(QStringLiteral("id100"));
        ASSERT_NE(panel, nullptr);
        // Page set-up and the panel switch are separate commands, and here page set-up must not
        // hide the panel.
        w.command(CmdPageSetup);
        EXPECT_EQ(dialogs, 1);
        EXPECT_TRUE(panel->isVisible()) << "page set-up leaves the panel alone";
        EXPECT_EQ(w.pageLayout().orientation(), QPageLayout::Portrait);
        w.command(CmdPanel);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_FALSE(w.menuAction(CmdPanel)->isChecked());
        w.command(CmdPanel);
        EXPECT_TRUE(panel->isVisible());
    }
    // The page choice is kept in the settings.
    ViewerWindow again({QStringLiteral("VornData")});
    // The second window reads the saved orientation from the settings file in the same folder.
    EXPECT_EQ(again.pageLayout().orientation(), QPageLayout::Portrait);
}

TEST_F(ViewerLanguageTest, DefaultWindowShowsTheWholeLegendAndPlot) {
    // A file of four columns, as the example a new user opens.
    std::string text;
    // Minutes and seconds are zero-padded from i, so i = 75 gives 14:01:15 and i = 199 gives
    // 14:03:19.
    for (int i = 0; i < 200; ++i)
        text += "2008:03:05 14:" + std::string(i / 60 < 10 ? "0" : "") + std::to_string(i / 60) + ":" +
                (i % 60 < 10 ? "0" : "") + std::to_string(i % 60) + ";temp=;1;hum=;2;press=;3;volt=;4\n";
    const std::string path = dir_.write("four.adc", text);
    ViewerWindow w({QStringLiteral("VornData"), QString::fromStdString(path)});
    QSignalSpy done(&w, &ViewerWindow::commandDone);
    w.show();
    w.start();
    ASSERT_TRUE(waitForCommand(done, CmdFullLoadDone));
    QApplication::processEvents();
    // Four data columns give four legend blocks.
    ASSERT_EQ(w.legend()->blockCount(), 4);
    // The whole legend needs about 1024 pixels; a smaller screen gets a window as wide as it.
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    // A narrow screen cannot show the whole legend, so only a window almost as wide as the screen
    // is checked.
    if (screenWidth < 1100) {
        EXPECT_GE(w.frameGeometry().width(), screenWidth - 60) << screenWidth;
        return;
    }
    for (int k = 0; k < 4; ++k) {
        // Each block's name edit lies wholly inside the legend's visible part.
        QWidget* name = w.legend()->findChild<QWidget*>(QStringLiteral("id%1").arg(1000 + 100 * k));
        ASSERT_NE(name, nullptr);
        // The name edit's top-left corner is mapped into the viewport's coordinates, so that
        // contains() compares rectangles in the same frame.
        const QRect shown(name->mapTo(w.legend()->viewport(), QPoint(0, 0)), name->size());
        EXPECT_TRUE(w.legend()->viewport()->rect().contains(shown)) << "block " << k;
    }
    // Growing for the legend must still leave a usable plot.
    EXPECT_GE(w.plot()->width(), 600);
    EXPECT_GE(w.plot()->height(), 300);
}

TEST_F(ViewerLanguageTest, TextWindowsOpenAtTheirTextsSize) {
    std::string text;
    // Seconds 00 to 39 give 40 lines, each longer than most default window widths.
    for (int i = 0; i < 40; ++i)
        text += "2008:03:05 14:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i) +
                ";temperature=;21.5;humidity=;40;pressure=;1013.25;voltage=;12.1\n";
    const std::string path = dir_.write("log.adc", text);
    ViewerWindow w({QStringLiteral("VornData"), QString::fromStdString(path)});
    QSignalSpy done(&w, &ViewerWindow::commandDone);
    w.show();
    w.start();
    ASSERT_TRUE(waitForCommand(done, CmdFullLoadDone));
    w.command(CmdViewAscii);
    vorn::textview::TextWindow* ascii = nullptr;
    // The new text window is found among the top-level widgets, because the window does not hand
    // it back.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<vorn::textview::TextWindow*>(top); t && t->isVisible()) ascii = t;
    ASSERT_NE(ascii, nullptr);
    const QFontMetrics fm(ascii->editor()->font());
    // The width of the first line is measured in the editor's own font.
    const int lineWidth = fm.horizontalAdvance(QString::fromStdString(text.substr(0, text.find('\n'))));
    // The window may be narrower than the line only at 80% of the screen, below the 90% cap. The
    // 320 height is the floor of the window's own size.
    EXPECT_GE(ascii->width(),
              std::min(lineWidth, QGuiApplication::primaryScreen()->availableGeometry().width() * 8 / 10));
    EXPECT_GE(ascii->height(), 320);
    ascii->close();
}
