/*
 * Drives GlyphDialog through its named controls inside a shared QApplication: each test gets a
 * fresh temp folder and a dialog whose file chooser returns chosen_ and records where it started.
 * Pictures are written as BMP files with the fixtures and opened through a real click on the open
 * button, so field filling, output naming and reading run as in use. The tests check the info box,
 * title and labels across languages, the written files against glyphgen's output, the handling of
 * failed reads and writes, the preview's painting and the guide button.
 */
#include "bmp_fixture.h"
#include "glyph_dialog.h"
#include "preview_paint.h"
#include "process_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>

// Shows QStrings readably in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace glyph {
namespace {

// argc and argv are static because QApplication keeps references to them for its whole life; the
// first call creates the application and later calls reuse it.
QApplication& application() {
    static int argc = 1;
    static char name[] = "glyphwin_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's font and platform state must outlive every widget.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class GlyphDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        dir_ = testing::makeTempDir();
        dialog_ = std::make_unique<GlyphDialog>();
        // An empty chosen_ makes this chooser act as a cancelled dialog; each call records its
        // start directory.
        dialog_->setFileChooser([this](QWidget*, const QString& start) {
            startDirectories_.push_back(start);
            return chosen_;
        });
        // The F1 test needs the dialog shown so it can become the active window.
        dialog_->show();
    }
    void TearDown() override {
        // The dialog goes first, then the folder it may have written into.
        dialog_.reset();
        std::filesystem::remove_all(dir_);
    }

    // Relies on the dialog naming each control "id" plus its number.
    template <typename T> T* control(int id) { return dialog_->findChild<T*>(QStringLiteral("id%1").arg(id)); }
    QString info() { return control<QLabel>(kIdInfo)->text(); }
    QString text(int id) { return control<QLineEdit>(id)->text(); }
    // A real mouse click, so the clicked signal and onCommand run as for a user.
    void click(int id) { QTest::mouseClick(control<QPushButton>(id), Qt::LeftButton); }

    // Writes a picture into the test folder and opens it through the Ouvrir button.
    void open(const std::string& fileName, const testing::BmpParams& bmpParams) {
        // Each call overwrites the file and sets chosen_, so the chooser returns it on the click.
        const std::string path = dir_ + "/" + fileName;
        testing::writeBinaryFile(path, testing::makeBmp(bmpParams));
        chosen_ = QString::fromStdString(path);
        click(kIdOpen);
    }

    std::string dir_;
    std::unique_ptr<GlyphDialog> dialog_;
    QString chosen_;
    QStringList startDirectories_;
};

testing::BmpParams smallPicture() {
    // 36 values for 12 x 3 pixels: i = 0, 5, ..., 35 are black (8 of them); the others differ by
    // i.
    testing::BmpParams bmpParams;
    bmpParams.width = 12;
    bmpParams.height = 3;
    for (int i = 0; i < 36; ++i)
        bmpParams.pixels.push_back(i % 5 == 0 ? 0x000000u : 0x30A0F0u + static_cast<std::uint32_t>(i));
    return bmpParams;
}

TEST_F(GlyphDialogTest, StartsWithHelpTitleAndDefaultLists) {
    // No output is named yet, so applyTexts showed the help and its title.
    EXPECT_EQ(dialog_->windowTitle(), "BMP -> C    508");
    EXPECT_TRUE(info().startsWith("Programme pour convertir un fichier .bmp en fichier .c\n"));
    auto* languages = control<QComboBox>(kIdLanguage);
    ASSERT_EQ(languages->count(), 4);
    EXPECT_EQ(languages->itemText(2), "Assembler pour AVR");
    EXPECT_EQ(control<QComboBox>(kIdMode)->currentText(), "LCD 320x240 horz");
    // Each control, placed in dialog units, must fit inside the resized dialog.
    for (int id : {kIdInfo, kIdOpen, kIdCompile, kIdClose, kIdDirectory, kIdBitmapFile, kIdOutputFile, kIdImageName,
                   kIdLanguage, kIdMode}) {
        QWidget* w = dialog_->findChild<QWidget*>(QStringLiteral("id%1").arg(id));
        ASSERT_NE(w, nullptr) << id;
        EXPECT_TRUE(dialog_->rect().contains(w->geometry())) << id;
    }
    // Without an output name a language change shows the help for that language.
    languages->setCurrentIndex(3);
    EXPECT_TRUE(info().startsWith("Programme pour convertir un fichier .bmp en fichier .bas\n"));
    EXPECT_EQ(dialog_->windowTitle(), "BMP -> Basic11    508");
}

// The language button's menu switches every text at once; the hint of an opened picture follows.
TEST_F(GlyphDialogTest, LanguageMenuSwitchesEveryText) {
    auto labels = [this] {
        QStringList texts;
        // Only unnamed labels, so the info box, named id100, is left out.
        for (QLabel* l : dialog_->findChildren<QLabel*>())
            if (l->objectName().isEmpty()) texts << l->text();
        return texts;
    };
    EXPECT_TRUE(labels().contains("Repertoire"));
    EXPECT_EQ(control<QPushButton>(kIdClose)->text(), "Fermer");  // no English word among the French
    auto choose = [this](char letter) {
        // The actions are found by the object names set on each menu entry.
        QAction* a = dialog_->findChild<QAction*>(QStringLiteral("language_%1").arg(QLatin1Char(letter)));
        ASSERT_NE(a, nullptr) << letter;
        a->trigger();
    };
    choose('d');
    EXPECT_TRUE(labels().contains("Verzeichnis"));
    EXPECT_TRUE(labels().contains("Bildname"));
    EXPECT_EQ(control<QPushButton>(kIdOpen)->text(), "Öffnen");
    EXPECT_EQ(control<QPushButton>(kIdCompile)->text(), "Kompilieren");
    EXPECT_EQ(control<QPushButton>(kIdClose)->text(), "Schließen");
    EXPECT_TRUE(info().startsWith("Programm, das eine .bmp-Datei in eine .c-Datei umwandelt\n"))
        << info().toStdString();
    choose('e');
    // English is chosen before opening, so the hint is built in English.
    open("image.bmp", smallPicture());
    EXPECT_EQ(info(), "Click Compile to convert the image image.bmp into image.c\n");
    EXPECT_TRUE(labels().contains("Folder"));
    EXPECT_EQ(control<QPushButton>(kIdClose)->text(), "Close");
    // An output is now named, so applyTexts rebuilds the hint in French instead of showing help.
    choose('f');
    EXPECT_EQ(info(), "Cliquer sur Compiler pour convertir l'image image.bmp en image.c\n");
}

TEST_F(GlyphDialogTest, OpeningFillsTheFieldsAndLanguageChangesTheExtension) {
    open("image.bmp", smallPicture());
    EXPECT_EQ(text(kIdDirectory).toStdString(), dir_);
    EXPECT_EQ(text(kIdBitmapFile), "image.bmp");
    EXPECT_EQ(text(kIdImageName), "image");
    EXPECT_EQ(text(kIdOutputFile), "image.c");
    EXPECT_EQ(info(), "Cliquer sur Compiler pour convertir l'image image.bmp en image.c\n");
    EXPECT_EQ(dialog_->state().image.width, 12);

    // Deleting the file shows that the language change below only renames the output.
    std::filesystem::remove(dir_ + "/image.bmp");  // the picture is not read again
    control<QComboBox>(kIdLanguage)->setCurrentIndex(2);
    EXPECT_EQ(text(kIdOutputFile), "image.asm");
    EXPECT_EQ(info(), "Cliquer sur Compiler pour convertir l'image image.bmp en image.asm\n");

    click(kIdCompile);
    // An empty info box marks a successful write.
    EXPECT_EQ(info(), "");
    const std::string written = testing::readBinaryFile(dir_ + "/image.asm");
    EXPECT_EQ(written.rfind("; created by glyphasm.exe \nimage:\t.db ", 0), 0u) << written;

    // The second "C" selects the first entry of that name.
    control<QComboBox>(kIdLanguage)->setCurrentIndex(1);
    EXPECT_EQ(control<QComboBox>(kIdLanguage)->currentIndex(), 0);
    EXPECT_EQ(text(kIdOutputFile), "image.c");

    // The next open starts in the directory of the last one.
    open("other.bmp", smallPicture());
    // One chooser call per open click; the second started in the folder the first filled in.
    ASSERT_EQ(startDirectories_.size(), 2);
    EXPECT_EQ(startDirectories_[1].toStdString(), dir_);
}

TEST_F(GlyphDialogTest, CompiledSourceEqualsGlyphgens) {
    for (int language : {0, 2}) {
        for (int mode : {kModeHorz, kModeColour}) {
            // One number names the pass: language times ten plus mode.
            SCOPED_TRACE(language * 10 + mode);
            open("pic.bmp", smallPicture());
            control<QComboBox>(kIdLanguage)->setCurrentIndex(language);
            control<QComboBox>(kIdMode)->setCurrentIndex(mode);
            click(kIdCompile);
            ASSERT_EQ(info(), "");

            // glyphgen runs in dir_ on the image name "pic" with flags matching mode and language,
            // its standard output saved to gen.txt; the dialog's file must match it byte for byte.
            std::vector<std::string> args = {GLYPHGEN_PATH};
            if (mode == kModeColour) args.push_back("-c");
            if (language == 2) args.push_back("-asm");  // the Assembler language
            args.push_back("pic");
            ASSERT_EQ(testing::runProcess(args, dir_, dir_ + "/gen.txt", dir_ + "/gen.err"), 0);
            const std::string written = dir_ + "/pic." + std::string(kLanguages[language].extension);
            EXPECT_EQ(testing::readBinaryFile(written), testing::readBinaryFile(dir_ + "/gen.txt"));
        }
    }
}

TEST_F(GlyphDialogTest, ErrorsAreShownAndThePreviousPictureStays) {
    const QString help = info();
    // chosen_ is still empty here.
    click(kIdOpen);  // the chooser returns nothing: cancelled
    EXPECT_EQ(info(), help);
    EXPECT_EQ(text(kIdBitmapFile), "");

    click(kIdCompile);
    // readError_ is still empty, so this text comes from writeSource, not from the read guard.
    EXPECT_EQ(info(), "Error no image read");

    open("good.bmp", smallPicture());
    testing::BmpParams broken = smallPicture();
    broken.compression = 1;
    open("broken.bmp", broken);
    // The error replaces the hint, while the bitmap field already names the failed file.
    EXPECT_EQ(info(), "Unsupported compression 1");
    EXPECT_EQ(text(kIdBitmapFile), "broken.bmp");
    EXPECT_EQ(dialog_->state().image.width, 12);  // still the good picture, in the preview

    // A good read clears readError_, so the next failure comes from writing.
    open("good.bmp", smallPicture());
    control<QComboBox>(kIdMode)->setCurrentIndex(kModeFont);
    click(kIdCompile);
    EXPECT_EQ(info(), "Error font has 5 glyphs, 17 needed");
    // The failed write leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/good.c"));

    control<QLineEdit>(kIdDirectory)->setText(QString::fromStdString(dir_ + "/missing"));
    control<QComboBox>(kIdMode)->setCurrentIndex(kModeHorz);
    click(kIdCompile);
    // The directory field decides where the file goes; a missing folder fails when the file is
    // opened.
    EXPECT_EQ(info(), "Error open");
}

// After a failed read the fields name the file that failed while the picture
// is the one before: Compiler must not write that picture under the new name.
TEST_F(GlyphDialogTest, FailedReadRefusesCompilerUntilAReadSucceeds) {
    testing::BmpParams notABitmap = smallPicture();
    // Languages 0, 2 and 3 check the guard with several output extensions.
    for (int language : {0, 2, 3}) {
        SCOPED_TRACE(language);
        control<QComboBox>(kIdLanguage)->setCurrentIndex(language);
        open("good.bmp", smallPicture());
        ASSERT_EQ(dialog_->state().image.width, 12);

        const std::string bad = dir_ + "/bad.bmp";
        // Only the first two bytes are replaced, so the file differs from a valid bitmap in its
        // magic alone.
        testing::writeBinaryFile(bad, "XY" + testing::makeBmp(notABitmap).substr(2));  // bad magic
        chosen_ = QString::fromStdString(bad);
        click(kIdOpen);
        const QString readError = "Error not a bitmap <" + QString::fromStdString(bad) + ">";
        EXPECT_EQ(info(), readError);
        // The output name follows the failed file because makeOutputName runs before the read.
        ASSERT_EQ(text(kIdOutputFile).toStdString(), "bad." + std::string(kLanguages[language].extension));

        click(kIdCompile);
        // The guard repeats the read error instead of writing good.bmp's picture under bad's name.
        EXPECT_EQ(info(), readError);
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"bad.bmp", "good.bmp"}));  // nothing written

        // A read that succeeds again allows Compiler.
        open("good.bmp", smallPicture());
        click(kIdCompile);
        EXPECT_EQ(info(), "");
        EXPECT_TRUE(std::filesystem::exists(dir_ + "/good." + std::string(kLanguages[language].extension)));
        // The folder is emptied so the next pass's listing starts from nothing.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
}

// paintPreview draws image row 0 on the canvas's bottom line, 197 for a height of 198, maps the
// low byte to red, the next to green and the third to blue, cuts what exceeds the canvas and
// paints uncovered canvas white.
TEST(GlyphPreview, GridRowZeroLiesOnLine197AndTheRestIsCut) {
    application();
    BitmapImage image;
    image.width = 500;
    image.height = 300;
    image.pixels.resize(500 * 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 500; ++x)
            image.pixels[static_cast<std::size_t>(y) * 500 + x] = static_cast<std::uint32_t>((x * 7) | (y << 16));
    // Smaller than the 500 x 300 image, so columns past 417 and rows past 197 are cut.
    QImage canvas(418, 198, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        paintPreview(painter, canvas.size(), image);
    }
    for (auto [x, y] : {std::pair{0, 0}, {5, 3}, {417, 0}, {100, 197}, {36, 150}}) {
        const std::uint32_t c = image.at(x, y);
        // For (5, 3): c = 35 | 3 << 16, so red 35, green 0, blue 3, drawn at canvas row 194.
        EXPECT_EQ(canvas.pixel(x, 197 - y), qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)) << x << "," << y;
    }

    BitmapImage small;
    small.width = 2;
    small.height = 1;
    small.pixels = {0x0000FF, 0xFF0000};
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        paintPreview(painter, canvas.size(), small);
    }
    // 0x0000FF has only its low byte set, so it shows as red; 0xFF0000 shows as blue.
    EXPECT_EQ(canvas.pixel(0, 197), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(1, 197), qRgb(0, 0, 255));
    // Points outside the 2 x 1 image are white, though the canvas was filled black.
    EXPECT_EQ(canvas.pixel(0, 196), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(2, 197), qRgb(255, 255, 255));
}

// The help button (and F1) looks for the user guide beside the program; without it the info box
// says where it is looked for.
TEST_F(GlyphDialogTest, HelpButtonSaysWhereTheGuideIsLookedFor) {
    auto* help = control<QPushButton>(kIdGuide);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), QStringLiteral("Aide"));
    EXPECT_EQ(help->toolTip(), QStringLiteral("Guide de l'utilisateur"));
    // The test binary's folder holds no guide, so the message names the path looked for.
    const QString expected = QStringLiteral("Guide de l'utilisateur introuvable : %1/guide/index.html manque")
                                 .arg(QCoreApplication::applicationDirPath());
    click(kIdGuide);
    EXPECT_EQ(info(), expected);
    // Index 1 is corrected to 0, but listChanged still runs and, with no output named, restores
    // the help.
    control<QComboBox>(kIdLanguage)->setCurrentIndex(1);  // the dialog's help text comes back
    ASSERT_NE(info(), expected);
    // The F1 shortcut only fires in the active window, so the test waits for activation first.
    dialog_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    // F1 is pressed in a line edit to show the shortcut works from a child control.
    QTest::keyClick(control<QLineEdit>(kIdDirectory), Qt::Key_F1);
    EXPECT_EQ(info(), expected);
}

}  // namespace
}  // namespace glyph
