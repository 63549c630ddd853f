#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "legendwidget.h"
#include "period.h"
#include "test_app.h"
#include "test_files.h"
#include "viewerwindow.h"

using namespace vorn::viewer;
using namespace vorn::viewer::testing;

namespace {

bool waitForCommand(QSignalSpy& spy, int id, int timeoutMs = 30000) {
    return QTest::qWaitFor(
        [&] {
            for (const auto& call : spy)
                if (call.at(0).toInt() == id) return true;
            return false;
        },
        timeoutMs);
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ViewerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        previous_ = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir_.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }
    ScratchDir dir_;
    QString previous_;
};

}  // namespace

// A colour chosen in the legend is saved when the window closes and applied when the file is
// shown again, opened from the recent-file list; the window size comes back too.
TEST_F(ViewerSettingsTest, LegendChangesComeBackThroughTheRecentList) {
    const std::string path = dir_.write("log.adc", stepFile());
    {
        ViewerWindow w({QStringLiteral("VornData"), QString::fromStdString(path)});
        QSignalSpy done(&w, &ViewerWindow::commandDone);
        w.resize(720, 500);
        w.show();
        w.start();
        ASSERT_TRUE(waitForCommand(done, CmdFullLoadDone));
        QApplication::processEvents();
        auto* colour = w.findChild<QAbstractButton*>(QStringLiteral("id%1").arg(legendId(1, LegendColour0 + 9)));
        ASSERT_NE(colour, nullptr);
        colour->click();
        QTest::qWait(50);  // a timer tick notes the size
        ASSERT_TRUE(w.close());
    }
    const std::string ini = slurp(dir_.file("vorndata.ini"));
    EXPECT_NE(ini.find("[log.adc]\ncol2,temp,1,1,"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\ncol4,hum,9,1,"), std::string::npos) << ini;
    EXPECT_EQ(ini.substr(0, 11), "[vorndata]\n");

    ViewerWindow w({QStringLiteral("VornData")});
    QSignalSpy done(&w, &ViewerWindow::commandDone);
    EXPECT_EQ(w.size(), QSize(720, 500));
    ASSERT_NE(w.menuAction(CmdRecentFirst), nullptr);
    EXPECT_EQ(w.menuAction(CmdRecentFirst)->text(), QStringLiteral("log.adc"));
    EXPECT_EQ(w.menuAction(CmdRecentFirst + 1), nullptr);
    w.start();  // no file given: the most recent one
    ASSERT_TRUE(waitForCommand(done, CmdFullLoadDone));
    EXPECT_EQ(w.dataPath(), QString::fromStdString(path));
    ASSERT_EQ(w.document().columns.size(), 2u);
    EXPECT_EQ(w.document().columns[1].colour, 9);
}

// A settings file that cannot be replaced: the save fails, says so, and the old file stays.
TEST_F(ViewerSettingsTest, AFailedSaveIsShown) {
    const std::string path = dir_.write("log.adc", stepFile());
    std::filesystem::create_directory(dir_.file("vorndata.ini"));  // no file can be renamed onto it
    ViewerWindow w({QStringLiteral("VornData"), QString::fromStdString(path)});
    QSignalSpy done(&w, &ViewerWindow::commandDone);
    w.start();
    ASSERT_TRUE(waitForCommand(done, CmdFullLoadDone));
    w.command(CmdEraseIni);
    EXPECT_TRUE(w.infoText().startsWith(QStringLiteral("erreur ecriture"))) << w.infoText().toStdString();
    EXPECT_TRUE(std::filesystem::is_directory(dir_.file("vorndata.ini")));
}
