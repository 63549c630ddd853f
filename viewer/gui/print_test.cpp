/*
 * Tests printing and the command-line exports end to end. A ViewerWindow loads a data file, and
 * its printDialog hook is replaced so that a print writes a PDF into a scratch directory. The
 * poppler tools (pdfinfo, pdftotext, pdftoppm) then check that PDF's page count, text and rendered
 * pixels. Small helpers run those tools and count the pixels inside a rectangle that pass a colour
 * test. The fixture moves the working directory into the scratch directory for each test and
 * restores it afterwards.
 */
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "datagen.h"
#include "exporter.h"
#include "stripwidgets.h"
#include "test_app.h"
#include "test_files.h"
#include "viewerwindow.h"

using namespace vorn::viewer;
using namespace vorn::viewer::testing;

namespace {

// Returns the program's standard output, or an empty string when it has not finished within 120
// seconds; waitForFinished also fails when the program could not start, so that case gives an
// empty string too.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const std::string& pdf) {
    return run(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
}

// Reads the count after the six-character "Pages:" prefix of pdfinfo's output; -1 means no such
// line was found, as when pdfinfo produced no output.
int pdfPages(const std::string& pdf) {
    const QString info = run(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf)});
    for (const QString& line : info.split('\n'))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// The page rendered at 72 dpi (one pixel a point).
QImage pdfPicture(const std::string& pdf, const std::string& prefix) {
    // With -singlefile, pdftoppm writes prefix.png without a page-number suffix, which is the name
    // loaded below; if nothing was written the image is null.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
         QString::fromStdString(pdf), QString::fromStdString(prefix)});
    return QImage(QString::fromStdString(prefix + ".png"));
}

// Both ends of the QRect are included, so QRect(35, y, 3, 100) tests columns 35 to 37 over 100
// rows, 300 pixels.
int countPixels(const QImage& img, QRect area, const std::function<bool(QColor)>& test) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(img.pixelColor(x, y))) ++n;
    return n;
}

// Thresholds on 0 to 255 channels: dark accepts black and near-black ink, and reddish is the test
// these tests use for the curve's pixels.
bool dark(QColor c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }
bool reddish(QColor c) { return c.red() > 180 && c.green() < 120 && c.blue() < 120; }

class PrintTest : public ::testing::Test {
protected:
    // testApp creates the single QApplication before any widget exists, and files opened by
    // relative path now resolve inside the scratch directory until TearDown restores the previous
    // one.
    void SetUp() override {
        testApp();
        previous_ = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir_.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    // A window showing `file`, loaded, whose print dialog writes `pdf` (or is cancelled).
    std::unique_ptr<ViewerWindow> window(const std::string& file, const std::string& pdf, bool accept = true) {
        // The argument list has the program's name first and then the data file to open.
        auto w = std::make_unique<ViewerWindow>(QStringList{QStringLiteral("VornData"), QString::fromStdString(file)});
        // The spy is attached before start() so that a commandDone sent while loading is still
        // recorded.
        QSignalSpy done(w.get(), &ViewerWindow::commandDone);
        w->resize(800, 560);
        w->show();
        w->start();
        // Loaded, or a file without data reported.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Any recorded commandDone whose first argument is CmdFullLoadDone ends the wait;
                // a file without data is recognised by its info text instead.
                for (const auto& call : done)
                    if (call.at(0).toInt() == CmdFullLoadDone) return true;
                return w->infoText() == QStringLiteral("0 lignes de données");
            },
            30000));
        // Stands in for the print dialog: it points the printer at `pdf` as an A4 PDF at 300 dpi,
        // and returning false acts as a cancelled dialog.
        w->printDialog = [pdf, accept](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setResolution(300);
            return accept;
        };
        return w;
    }

    ScratchDir dir_;
    QString previous_;
};

}  // namespace

TEST_F(PrintTest, OnePageWithTitleFrameAndCurves) {
    const std::string data = dir_.write("log.adc", stepFile());
    const std::string pdf = dir_.file("page.pdf");
    auto w = window(data, pdf);
    // The checks follow without any wait, so the PDF must be complete when command returns.
    w->command(CmdPrint);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(pdf)));
    EXPECT_EQ(pdfPages(pdf), 1);
    const QString text = pdfText(pdf);
    // stepFile's lines run from 14:00:00 one second apart, so a title from 13:59:49 to 14:16:48
    // shows the view reaching slightly beyond the first and last lines.
    EXPECT_TRUE(text.contains(QStringLiteral("log.adc: 1000 lignes de 05Mar2008 13:59:49 à 05Mar2008 14:16:48")))
        << text.toStdString();
    // After printing, the busy picture is back to state 0.
    EXPECT_EQ(w->busyPicture()->state(), 0);

    // A4 at 72 dpi: 595 x 842; the frame runs half an inch (36 points) inside the paper.
    const QImage page = pdfPicture(pdf, dir_.file("page"));
    ASSERT_FALSE(page.isNull());
    const int midY = page.height() / 2, midX = page.width() / 2;
    auto ink = [](QColor c) { return c.lightness() < 240; };
    // These strips straddle the frame's 36-point inset on each side; more than 90 inked pixels out
    // of 100 rows show a vertical edge there.
    EXPECT_GT(countPixels(page, QRect(35, midY - 50, 3, 100), ink), 90) << "left edge of the frame";
    EXPECT_GT(countPixels(page, QRect(page.width() - 38, midY - 50, 3, 100), ink), 90) << "right edge";
    // Columns 10 to 31 lie left of the frame, so they must hold no ink at all.
    EXPECT_EQ(countPixels(page, QRect(10, midY - 50, 22, 100), ink), 0) << "nothing outside the frame";
    // The band runs from 60 points below the top to 80 above the bottom and must hold more than
    // 100 reddish pixels.
    EXPECT_GT(countPixels(page, QRect(midX - 200, 60, 400, page.height() - 140), reddish), 100) << "the curve";
}

TEST_F(PrintTest, BlackBackgroundPrintsInkOnWhite) {
    const std::string data = dir_.write("log.adc", stepFile());
    const std::string pdf = dir_.file("black.pdf");
    auto w = window(data, pdf);
    // The background buttons are named id plus 350 plus the background index, so index 12 gives
    // id362.
    auto* black = w->findChild<QAbstractButton*>(QStringLiteral("id%1").arg(350 + 12));
    ASSERT_NE(black, nullptr);
    black->click();
    ASSERT_EQ(w->document().options.background, 12);
    w->command(CmdPrint);
    const QImage page = pdfPicture(pdf, dir_.file("black"));
    ASSERT_FALSE(page.isNull());
    // The 50-point inset keeps the frame, the title on its top edge and the footer on its bottom
    // edge out of the counts.
    const QRect inside(50, 50, page.width() - 100, page.height() - 100);
    const int darkPixels = countPixels(page, inside, dark);
    EXPECT_GT(darkPixels, 200) << "axes and labels in black ink";
    // A filled black background would make almost every pixel dark, so fewer than a tenth are
    // allowed.
    EXPECT_LT(darkPixels, inside.width() * inside.height() / 10) << "no black background";
    // The time axis: a dark horizontal line across most of the plot's width.
    int longest = 0;
    // For each row, the dark pixels are counted; the best row must be dark over more than half the
    // inner width, as a long horizontal line is.
    for (int y = inside.top(); y < inside.bottom(); ++y)
        longest = std::max(longest, countPixels(page, QRect(inside.left(), y, inside.width(), 1), dark));
    EXPECT_GT(longest, inside.width() / 2);
}

TEST_F(PrintTest, CancelledEmptyAndUnreadableFiles) {
    const std::string data = dir_.write("log.adc", stepFile());
    {
        const std::string pdf = dir_.file("cancel.pdf");
        // With accept false the print stops at the dialog, so no PDF may appear.
        auto w = window(data, pdf, false);
        w->command(CmdPrint);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(pdf)));
    }
    {
        // A file holding only a comment line loads without data, and its page must still print
        // with the no-data title.
        const std::string empty = dir_.write("empty.adc", "# nothing logged\n");
        const std::string pdf = dir_.file("empty.pdf");
        auto w = window(empty, pdf);
        w->command(CmdPrint);
        EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("0 lignes de données")));
    }
    {
        // The file vanishes after it was shown: the page is printed and the error reported.
        const std::string pdf = dir_.file("gone.pdf");
        auto w = window(data, pdf);
        // The file is removed only after the window has loaded it, so the title keeps the loaded
        // line count while the print's own file read fails.
        std::filesystem::remove(data);
        w->command(CmdPrint);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(pdf)));
        EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("log.adc: 1000 lignes")));
        // The read failure is reported in the info text, which begins with the open error.
        EXPECT_TRUE(w->infoText().startsWith(QStringLiteral("erreur open"))) << w->infoText().toStdString();
    }
}

TEST_F(PrintTest, CommandLineExports) {
    GenOptions gen;
    // Five thousand generated lines; the --from and --to bounds below select ten minutes of them.
    gen.lines = 5000;
    const std::string data = dir_.file("log.adc");
    ASSERT_TRUE(writeDataFile(data, gen));
    std::string file, error;
    ExportOptions o;
    // parseExportArguments fills `file` and `o`; the period bounds are given once with colons and
    // once in ISO form with a T, and both are accepted.
    ASSERT_TRUE(parseExportArguments({QStringLiteral("VornData"), QString::fromStdString(data),
                                      QStringLiteral("--export-csv"), QString::fromStdString(dir_.file("out.csv")),
                                      QStringLiteral("--export-png"), QString::fromStdString(dir_.file("out.png")),
                                      QStringLiteral("--export-pdf"), QString::fromStdString(dir_.file("out.pdf")),
                                      QStringLiteral("--from"), QStringLiteral("2008:03:05 14:20:00"),
                                      QStringLiteral("--to"), QStringLiteral("2008-03-05T14:29:59")},
                                     file, o, error))
        << error;
    EXPECT_EQ(file, data);
    // Zero is the success status of the command-line export.
    EXPECT_EQ(runCommandLineExport("VornData", file, o), 0);

    // 14:20:00 .. 14:29:59 inclusive: 600 lines of one second each, and the header.
    std::ifstream csv(dir_.file("out.csv"));
    std::vector<std::string> rows;
    for (std::string l; std::getline(csv, l);) rows.push_back(l);
    ASSERT_EQ(rows.size(), 601u);
    // Each data row begins with a 19-character timestamp; the first and last rows equal the
    // requested bounds, so both ends are inclusive.
    EXPECT_EQ(rows[1].substr(0, 19), "2008-03-05 14:20:00");
    EXPECT_EQ(rows.back().substr(0, 19), "2008-03-05 14:29:59");

    QImage png(QString::fromStdString(dir_.file("out.png")));
    ASSERT_FALSE(png.isNull());
    // More than 1000 non-white pixels shows that something was drawn, without checking what.
    EXPECT_GT(countPixels(png, png.rect(), [](QColor c) { return c != Qt::white; }), 1000);
    const QImage page = pdfPicture(dir_.file("out.pdf"), dir_.file("outpdf"));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(countPixels(page, page.rect(), [](QColor c) { return c != Qt::white; }), 1000);

    // A file that cannot be read: status 1, nothing written.
    ExportOptions bad;
    bad.csv = dir_.file("bad.csv");
    // missing.adc was never written, so the export returns 1 and creates no CSV.
    EXPECT_EQ(runCommandLineExport("VornData", dir_.file("missing.adc"), bad), 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(bad.csv)));
    // An --export-csv without its file name, and an unknown option, both make parsing fail.
    EXPECT_FALSE(parseExportArguments({QStringLiteral("VornData"), QStringLiteral("--export-csv")}, file, o, error));
    EXPECT_FALSE(parseExportArguments({QStringLiteral("VornData"), QStringLiteral("--bogus"), QStringLiteral("x")},
                                      file, o, error));
}

// A generated file printed to PDF: one landscape page whose plot spans the page's width (from its
// value axis to the end of its time axis), with the curve drawn solid across it and the legend's
// names and the period on the page.
TEST_F(PrintTest, PrintFillsALandscapePageWithSolidCurves) {
    // Skips when pdftoppm or pdftotext cannot be found on the search path.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are needed";
    GenOptions gen;
    gen.lines = 3000;
    // With a single column, the only curve and the only legend name belong to column 0.
    gen.columns = 1;
    const std::string data = dir_.file("gen.adc");
    ASSERT_TRUE(writeDataFile(data, gen));
    const std::string pdf = dir_.file("gen.pdf");
    auto w = window(data, pdf);
    // No page size or orientation is set here, so the page comes from the printer's defaults and
    // the print code, which must give landscape.
    w->printDialog = [pdf](QPrinter& printer) {  // the user's page as it stands: A4, no orientation chosen
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        printer.setResolution(600);
        return true;
    };
    w->command(CmdPrint);
    ASSERT_EQ(pdfPages(pdf), 1);
    const QImage page = pdfPicture(pdf, dir_.file("gen"));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height()) << "landscape";
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("gen.adc: 3000 lignes de"))) << text.toStdString();
    const std::string name = w->document().columns.at(0).name;
    EXPECT_GE(text.count(QString::fromStdString(name)), 2) << "statistics line and legend: " << text.toStdString();

    // The time axis: the longest dark horizontal run inside the frame.
    const QRect inside(40, 40, page.width() - 80, page.height() - 80);
    int axisY = -1, axisLeft = 0, axisRight = 0;
    // Run-length scan of each row: x goes one past the right edge so that a run touching the edge
    // is still closed, and the longest run seen gives the axis row and its ends.
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        int runStart = -1;
        for (int x = inside.left(); x <= inside.right() + 1; ++x) {
            const bool ink = x <= inside.right() && dark(page.pixelColor(x, y));
            if (ink && runStart < 0) runStart = x;
            if (!ink && runStart >= 0) {
                // Only a strictly longer run replaces the best, so among equal runs the topmost
                // wins.
                if (x - runStart > axisRight - axisLeft) axisY = y, axisLeft = runStart, axisRight = x - 1;
                runStart = -1;
            }
        }
    }
    ASSERT_GT(axisY, 0);
    // The plot's frame: from the leftmost ink of its value labels to the end of the time axis.
    int plotLeft = axisLeft;
    // Starting 20 pixels below the inner top and above the axis, any pixel with lightness under
    // 200 left of plotLeft moves plotLeft to it, ending at the leftmost label ink.
    for (int y = inside.top() + 20; y < axisY; ++y)
        for (int x = inside.left(); x < plotLeft; ++x)
            if (page.pixelColor(x, y).lightness() < 200) plotLeft = x;
    // On an A4 landscape page of 842 points this demands a plot at least 715 pixels wide.
    EXPECT_GE(axisRight - plotLeft, page.width() * 85 / 100)
        << "plot from " << plotLeft << " to " << axisRight << " of " << page.width();

    // Solid: from its first to its last pixel column (the full period has a margin of 1 % at
    // each end) every column holds the curve's red, and the curve runs along most of the axis.
    std::vector<int> curveColumns;
    // A column counts as curve when any reddish pixel lies between the inner top and a few rows
    // above the axis, so the axis itself is never counted.
    for (int x = axisLeft; x <= axisRight; ++x)
        if (countPixels(page, QRect(x, inside.top(), 1, axisY - inside.top() - 2), reddish) > 0)
            curveColumns.push_back(x);
    ASSERT_FALSE(curveColumns.empty());
    const int curveWidth = curveColumns.back() - curveColumns.front() + 1;
    // Equal counts mean no gap: every pixel column from the first curve column to the last holds
    // red.
    EXPECT_EQ(int(curveColumns.size()), curveWidth) << "pixel columns without the curve";
    // The 90 % bound leaves room for the period's 1 % margin at each end.
    EXPECT_GE(curveWidth, (axisRight - axisLeft) * 9 / 10);
}
