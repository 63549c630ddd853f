#include "viewerwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <fstream>
#include <unistd.h>
#include <gtest/gtest.h>

#include "colours.h"
#include "datagen.h"
#include "plotpainter.h"
#include "plotwidget.h"
#include "stripwidgets.h"
#include "test_app.h"
#include "test_files.h"

using namespace vorn::viewer;
using namespace vorn::viewer::testing;

namespace {

// Runs a test in its own scratch folder as the current directory.
class ViewerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        previous_ = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir_.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    // Waits (generously: the machine may be loaded) until the window handled command `id`.
    static bool waitForCommand(ViewerWindow&, QSignalSpy& spy, int id, int timeoutMs = 30000) {
        return QTest::qWaitFor(
            [&] {
                for (const auto& call : spy)
                    if (call.at(0).toInt() == id) return true;
                return false;
            },
            timeoutMs);
    }

    ScratchDir dir_;
    QString previous_;
};

}  // namespace

TEST_F(ViewerWindowTest, OpensAFilePlotsItAndNoticesGrowth) {
    const std::string path = dir_.write("log.adc", stepFile());
    ViewerWindow w({QStringLiteral("/usr/local/bin/VornData"), QString::fromStdString(path)});
    QSignalSpy done(&w, &ViewerWindow::commandDone);
    w.show();
    w.start();
    ASSERT_TRUE(waitForCommand(w, done, 190));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("VornData 1301 log.adc"));
    EXPECT_EQ(w.menuAction(CmdEraseIni)->text(), QStringLiteral("Effacer log.adc.ini"));
    EXPECT_TRUE(w.infoText().startsWith(QStringLiteral("1000 lignes\nde 05Mar2008 14:00:00")));
    EXPECT_EQ(w.busyPicture()->state(), 0);
    EXPECT_FALSE(w.hasDebugMenu());

    // The grabbed plot shows the first column's curve in red at its height.
    QImage img = w.plot()->grab().toImage();
    const PlotPaintResult& r = w.plot()->lastPaint();
    const ViewerDocument& doc = w.document();
    ASSERT_EQ(doc.columns.size(), 2u);
    const QColor red = toQColor(curveColour(doc.columns[0].colour));
    for (int line : {200, 700}) {
        int x = timeToX(r.layout, doc.view, stepLineTime(line)) + 1;  // +1: the border
        int y = valueToY(r.layout, doc.columns[0], line < kStepLines / 2 ? 25 : 75) + 1;
        bool found = false;
        for (int dy = -2; dy <= 2; ++dy) found = found || img.pixelColor(x, y + dy) == red;
        EXPECT_TRUE(found) << "line " << line << " at " << x << "," << y;
    }

    // Appending to the file shows the reload button within 0.7 s (waited for generously).
    EXPECT_FALSE(w.reloadButton()->isVisible());
    {
        std::ofstream out(path, std::ios::app);
        out << stepLine(kStepLines);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.reloadButton()->isVisible(); }, 10000));
    done.clear();
    QTest::mouseClick(w.reloadButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForCommand(w, done, 190));
    EXPECT_TRUE(w.infoText().startsWith(QStringLiteral("1001 lignes")));
    EXPECT_FALSE(w.reloadButton()->isVisible());
}

TEST_F(ViewerWindowTest, EraseAsksStopsTheWorkerAndEmptiesTheFile) {
    GenOptions big;
    big.lines = 50000;
    const std::string path = dir_.file("big.adc");
    ASSERT_TRUE(writeDataFile(path, big));
    ViewerWindow w({QStringLiteral("VornData"), QString::fromStdString(path)});
    QSignalSpy done(&w, &ViewerWindow::commandDone);
    w.show();
    w.start();
    QString asked;
    w.askYesNo = [&](const QString& q) {
        asked = q;
        return false;
    };
    w.command(CmdEraseData);
    EXPECT_EQ(asked, QStringLiteral("Effacer toutes les données du fichier %1 ?").arg(QString::fromStdString(path)));
    EXPECT_GT(QFileInfo(QString::fromStdString(path)).size(), 0) << "No keeps the data";

    w.askYesNo = [](const QString&) { return true; };
    w.command(CmdEraseData);  // while the first load may still run
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).size(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.infoText() == QStringLiteral("0 lignes de données"); }, 30000));
    EXPECT_EQ(QDir(QString::fromStdString(dir_.path())).entryList(QDir::Files), QStringList{"big.adc"});
}

// A logger keeps the file open for appending while the user erases it: its next line lands in the
// file the viewer shows (the file is emptied in place, not replaced).
TEST_F(ViewerWindowTest, EraseKeepsTheFileOfAWriterThatHoldsItOpen) {
    const std::string path = dir_.write("log.adc", stepFile());
    const int writer = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);
    ViewerWindow w({QStringLiteral("VornData"), QString::fromStdString(path)});
    QSignalSpy done(&w, &ViewerWindow::commandDone);
    w.start();
    ASSERT_TRUE(waitForCommand(w, done, 190));
    w.askYesNo = [](const QString&) { return true; };
    w.command(CmdEraseData);
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).size(), 0);

    const std::string next = stepLine(0);
    ASSERT_EQ(::write(writer, next.data(), next.size()), ssize_t(next.size()));
    ::close(writer);
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), next);
}

TEST_F(ViewerWindowTest, NamesFromTheExecutableAndTheDebugMenu) {
    // Not named vorn...: the program takes the executable's name and has no help menu.
    {
        ViewerWindow w({QStringLiteral("/opt/bin/viewer.exe")});
        EXPECT_EQ(w.names().name, "viewer");
        EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("viewer 1301")));
        EXPECT_EQ(w.menuAction(CmdViewIni)->text(), QStringLiteral("Voir viewer.ini"));
        EXPECT_EQ(w.menuAction(CmdManual), nullptr);
        EXPECT_EQ(w.dataDirectory(), QString::fromStdString(dir_.path()));
    }
    // q.log is left alone without the debug menu ...
    dir_.write("q.log", "old\n");
    {
        ViewerWindow w({QStringLiteral("VornData")});
        EXPECT_FALSE(w.hasDebugMenu());
        EXPECT_NE(w.menuAction(CmdManual), nullptr);
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral("q.log")));
    // ... and deleted and then written by "Dump milestone" with it.
    dir_.write("vorndata.cpp", "");
    const std::string path = dir_.write("log.adc", stepFile());
    ViewerWindow w({QStringLiteral("VornData"), QString::fromStdString(path)});
    EXPECT_TRUE(w.hasDebugMenu());
    EXPECT_FALSE(QFile::exists(QStringLiteral("q.log")));
    QSignalSpy done(&w, &ViewerWindow::commandDone);
    w.start();
    ASSERT_TRUE(waitForCommand(w, done, 190));
    EXPECT_TRUE(w.menuAction(CmdDateYmd)->isChecked());
    w.command(CmdDump);
    QFile q(QStringLiteral("q.log"));
    ASSERT_TRUE(q.open(QIODevice::ReadOnly));
    const QByteArray text = q.readAll();
    EXPECT_TRUE(text.startsWith("ms: slots:")) << text.left(40).toStdString();
    EXPECT_TRUE(text.contains("\nms: 05Mar2008 14:00:00 0\n")) << text.left(200).toStdString();
    EXPECT_TRUE(text.contains("sc: slots:0 cols:2\n"));
}

TEST_F(ViewerWindowTest, TwoFormatsOpenTheWarningOnce) {
    const std::string path = dir_.write("mixed.adc", "2008:03:05 14:07:09;temp=;21.5;hum=;40\n"
                                                     "2008:03:05 14:07:12;temp=;21.8\n");
    ViewerWindow w({QStringLiteral("VornData"), QString::fromStdString(path)});
    QSignalSpy done(&w, &ViewerWindow::commandDone);
    w.start();
    ASSERT_TRUE(waitForCommand(w, done, 190));
    auto warnings = [] {
        int n = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == QStringLiteral("Erreur")) ++n;
        return n;
    };
    EXPECT_EQ(warnings(), 1);
    w.command(CmdZoomNow);
    ASSERT_TRUE(waitForCommand(w, done, 191));
    EXPECT_EQ(warnings(), 1) << "shown once per file";
    // Closing the main window closes its text windows too.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(warnings(), 0);
}

namespace {

// Help without the files: nothing is handed to the desktop, and the information box says where the
// user guide is looked for and where the maker's PDF belongs.
TEST_F(ViewerWindowTest, HelpSaysWhereTheGuideAndTheManualBelong) {
    ViewerWindow w({QStringLiteral("VornData")});
    const QString exeDir = QCoreApplication::applicationDirPath();
    ASSERT_FALSE(QFile::exists(exeDir + QStringLiteral("/guide/index.html")));
    ASSERT_NE(w.menuAction(CmdGuide), nullptr);
    EXPECT_EQ(w.menuAction(CmdGuide)->text(), QStringLiteral("Guide de l'utilisateur"));
    w.menuAction(CmdGuide)->trigger();
    EXPECT_EQ(w.infoText(),
              QStringLiteral("Guide de l'utilisateur introuvable : %1/guide/index.html manque").arg(exeDir));
    w.menuAction(CmdManual)->trigger();
    EXPECT_EQ(w.infoText(),
              QStringLiteral("Manuel introuvable : placez le manuel PDF du fabricant en %1/vornlog.pdf").arg(exeDir));
}

}  // namespace
