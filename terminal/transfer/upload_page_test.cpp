// The Upload tab against the upload core: Start takes the fields, the timer shows what the receive
// thread changed, and the record ring paints as text and as strip chart.
#include "transfer/upload_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "transfer/test_qt_app.h"

#include <filesystem>
#include <unistd.h>

#include "transfer/fake_transfer_link.h"
#include "transfer/record_chart.h"

namespace {

namespace fs = std::filesystem;

// Start reads both name fields at the moment it is clicked, and the Binary box stays locked until
// the upload ends. Each tick copies the line count and the resume point from the upload state into
// the page, and the "ok" line writes the host file under the edited name.
TEST(UploadPage, StartTakesTheFieldsAndTheTimerShowsProgress) {
    testQtApp();
    fs::path dir = fs::temp_directory_path() / (std::to_string(::getpid()) + "_upload_page_test");
    fs::remove_all(dir);
    fs::create_directories(dir);
    FakeTransferLink link;
    MessageRecorder out;
    Catalogue texts;
    UploadState state;
    state.link = &link;
    state.out = &out;
    state.texts = &texts;
    // The page's Host File field starts from the name given here, as the first check below shows.
    uploadSetup(state, dir.string(), "vornlog.adc");

    bool fastSetting = false;
    UploadPageServices sv;
    sv.upload = &state;
    sv.texts = &texts;
    sv.fastAtStart = false;
    // fastChanged is called on each toggle of the 115200 box, so fastSetting follows the box both
    // ways.
    sv.fastChanged = [&](bool on) { fastSetting = on; };
    UploadPage page(nullptr, sv);

    auto* host = page.findChild<QLineEdit*>("hostFile");
    auto* target = page.findChild<QLineEdit*>("targetFile");
    ASSERT_TRUE(host && target);
    EXPECT_EQ(host->text(), "vornlog.adc");
    target->setText("day1.adc");
    // The host name is edited after the target, so the upload must write copy.adc and not
    // vornlog.adc.
    host->setText("copy.adc");
    page.findChild<QCheckBox*>("binaryUpload")->setChecked(false);
    page.findChild<QCheckBox*>("fastUpload")->setChecked(true);
    EXPECT_TRUE(fastSetting);
    page.findChild<QCheckBox*>("fastUpload")->setChecked(false);
    EXPECT_FALSE(fastSetting);
    QTest::mouseClick(page.findChild<QPushButton*>("startUpload"), Qt::LeftButton);
    // The click sends the board's request straight through the fake link, with no tick needed.
    EXPECT_EQ(link.texts.back(), "up day1.adc\n");
    EXPECT_FALSE(page.findChild<QCheckBox*>("binaryUpload")->isEnabled());

    // Lines starting with '>' are records. After one tick, loadFrom holds the last record's time
    // stamp, and its trailing tab counts as the stamp's blank.
    uploadLine(state, ">2024:03:01 10:00:00\t1\t2");
    uploadLine(state, ">2024:03:01 10:00:01\t3\t2");
    page.tick();
    EXPECT_EQ(page.findChild<QLineEdit*>("lineCount")->text(), "2");
    EXPECT_EQ(page.findChild<QLineEdit*>("loadFrom")->text(), "2024:03:01 10:00:01\t");
    // "ok" ends the upload, so the next tick re-enables Binary and the host file exists with the
    // success message.
    uploadLine(state, "ok");
    page.tick();
    EXPECT_TRUE(page.findChild<QCheckBox*>("binaryUpload")->isEnabled());
    EXPECT_TRUE(fs::exists(dir / "copy.adc"));
    EXPECT_TRUE(out.has("upload day1.adc -> " + (dir / "copy.adc").string() + ": 2 lines")) << out.all();

    // The strip chart draws the first value in red, the second (constant, so at its own tenth of the
    // height) in green; text mode writes lines.
    QImage chart(200, 100, QImage::Format_RGB32);
    {
        QPainter p(&chart);
        // The ring is read under state.mutex, the lock that guards the upload state.
        std::lock_guard lock(state.mutex);
        paintRecordRing(p, chart.size(), state.ring, true);
    }
    bool red = false, green = false;
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x) {
            // Only exact pure red and pure green count, so the test also checks the colours.
            red |= chart.pixel(x, y) == qRgb(255, 0, 0);
            green |= chart.pixel(x, y) == qRgb(0, 255, 0);
        }
    EXPECT_TRUE(red && green);

    QImage textImage(200, 100, QImage::Format_RGB32);
    {
        QPainter p(&textImage);
        std::lock_guard lock(state.mutex);
        paintRecordRing(p, textImage.size(), state.ring, false);
    }
    bool dark = false;
    for (int y = 0; y < textImage.height(); ++y)
        for (int x = 0; x < textImage.width(); ++x) dark |= qGray(textImage.pixel(x, y)) < 128;
    EXPECT_TRUE(dark);
    fs::remove_all(dir);
}

}  // namespace
