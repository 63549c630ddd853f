// The Plan page offscreen: the plan painted into an image (board, marks, conflict and channel
// lines), a paint that leaves the channel page's option list and selection alone, a channel past
// the conflict table drawn safely, and Print giving one PDF page at 600 dpi.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "config/config_feature.h"
#include "config/config_gui_test_support.h"
#include "config/config_line.h"
#include "config/config_test_support.h"
#include "inputs/channel_page.h"
#include "inputs/inputs_feature.h"
#include "inputs/inputs_page_fixture.h"
#include "inputs/plan_drawing.h"
#include "inputs/plan_page.h"
#include "inputs/plan_print.h"

namespace {

const char* const kOptions =
    "board\tEF\ntitle\tVoltage 10 V\ninput\t0-7\npic\t2\nmode\ta1\nset\tg=4:1,f=open,b=30k\n\n"
    "board\tEF\ntitle\tDigital input\ninput\t0-7\npic\t5\nmode\td\nset\tg=-,f=open,b=10k to 5V\n\n"
    "board\tEF\ntitle\tCurrent\ninput\t0-7\npic\t3\nmode\tc0\nset\tg=-,f=shunt,b=120R\n\n"
    "board\tS\ntitle\tNetwork\ninput\t0-255\npic\t1\nmode\ta7\nset\tc=V,b=4k7 to 5V,y=10k to GND\n\n"
    "board\tS\ntitle\tThermocouple\ninput\t0-255\npic\t6\nmode\tk0\nset\tc=T,x=D,yd=to GND\n\n";

bool red(QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }
bool dark(QColor c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; }
bool boardGreen(QColor c) { return c.red() < 60 && c.green() > 80 && c.green() < 140 && c.blue() < 100; }

int countPixels(const QImage& img, QRect area, const std::function<bool(QColor)>& test) {
    int n = 0;
    area = area.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(img.pixelColor(x, y))) ++n;
    return n;
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfInfo(const QString& pdf, const QString& field) {
    for (const QString& line : run(QStringLiteral("pdfinfo"), {pdf}).split('\n'))
        if (line.startsWith(field + QLatin1Char(':'))) return line.mid(field.size() + 1).trimmed();
    return {};
}

// The page rendered at `dpi`.
QImage pdfPicture(const QString& pdf, const QString& prefix, int dpi) {
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// The set-up script installs poppler-utils; without them the page cannot be checked.
bool popplerInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// A config and an inputs feature with the page built in a window, no board.
struct PlanFixture {
    QApplication& app = testApplication();  // before the first widget
    MessageRecorder out;
    Catalogue texts;
    QueuedCommands commands;
    TermContext ctx;
    TermFeatureHost host;
    std::unique_ptr<ConfigFeature> config;
    std::unique_ptr<InputsFeature> inputs;
    QWidget window;
    InputsPage* page = nullptr;
    PlanPage* plan = nullptr;

    explicit PlanFixture(const char* identity) {
        ctx.out = &out;
        ctx.texts = &texts;
        ctx.commands = &commands;
        host.ctx = &ctx;
        config = configFeatureCreate(host);
        inputs = inputsFeatureCreate(host, *config, parseWiringOptions(kOptions, 'e'));
        prepareTable(table(), identity);
        window.resize(900, 700);
        page = static_cast<InputsPage*>(host.pages.at(kInputsTab)(&window));
        page->setGeometry(0, 25, 900, 650);
        plan = page->findChild<PlanPage*>();
        window.show();
    }
    ParameterTable& table() { return config->session.table; }
    void tick(int times = 1) {
        for (int i = 0; i < times; ++i) {
            for (auto& commit : host.commitEdits) commit(kInputsTab);
            QCoreApplication::processEvents();
        }
    }
    // The plan widget painted into an image, as the screen shows it.
    QImage renderPlan() {
        QImage img(plan->picture()->size(), QImage::Format_RGB32);
        img.fill(Qt::gray);
        plan->picture()->render(&img);
        return img;
    }
};

TEST(PlanPage, PaintsBoardMarksConflictAndChannelLines) {
    PlanFixture f("VornLog F v603");
    setParameterValue(f.table(), "a0", "a1*1+0,0");
    setParameterValue(f.table(), "a3", "d");
    setParameterValue(f.table(), "a5", "-");
    setParameterValue(f.table(), "a6", "z");
    setParameterValue(f.table(), "a4", "c0");
    f.page->rebuildChannelTabs(true);
    f.page->selectPage(kInputsPlanPage);
    ASSERT_NE(f.plan, nullptr);
    ASSERT_TRUE(f.plan->isVisible());

    const WiringPlan plan = f.plan->shownPlan();
    EXPECT_EQ(plan.conflictLines, (std::vector<std::string>{"Conflict a0, a3, a4"}));
    EXPECT_EQ(plan.channels, (std::vector<int>{0, 3, 4}));  // a5 "-" and a6 "z" left out

    const QImage img = f.renderPlan();
    ASSERT_GE(img.width(), 460);
    ASSERT_GE(img.height(), 380);
    // The board stretched three times: its green at the right end of its row.
    EXPECT_TRUE(boardGreen(img.pixelColor(3 * 145, 3 * 5)));
    EXPECT_FALSE(boardGreen(img.pixelColor(3 * 152, 3 * 5)));  // past the board: white
    // Channel 0's g jumper box at (24 s - 1, 12 s - 1), two pixels thick, red.
    EXPECT_TRUE(red(img.pixelColor(71, 40)));
    EXPECT_TRUE(red(img.pixelColor(70, 40)));
    // Channel 0's closing jumper (18 s - 1, 66 s - 1): a red box round the board's copper pad.
    EXPECT_TRUE(red(img.pixelColor(18 * 3 - 1, 66 * 3 + 3)));
    const QColor pad = img.pixelColor(18 * 3 + 9, 66 * 3 + 4);
    EXPECT_TRUE(pad.red() > 150 && pad.green() > 120 && pad.blue() < 100) << pad.name().toStdString();
    // Channel 5 is off: no box at its g jumper (24 s + 40 s - 1).
    EXPECT_EQ(countPixels(img, QRect(24 * 3 + 40 * 3 - 1, 35, 22, 10), red), 0);
    // The conflict line in red under the board, then the channel lines in black.
    const int step = QFontMetrics(f.plan->picture()->font()).height() * 5 / 4;
    EXPECT_GT(countPixels(img, QRect(10, 300, 300, step), red), 20);
    EXPECT_EQ(countPixels(img, QRect(10, 300, 300, step), dark), 0);
    EXPECT_GT(countPixels(img, QRect(10, 300 + 2 * step, 300, step), dark), 20);
    EXPECT_EQ(countPixels(img, QRect(10, 300 + 2 * step, 300, 3 * step), red), 0);
    EXPECT_GT(countPixels(img, QRect(10, 300 + 4 * step, 300, step), dark), 20);  // a4's line
}

// Regression: drawing the plan used to pick each channel's option through the channel page, so a
// paint rebuilt its option list channel by channel and left it on the last channel's selection.
TEST(PlanPage, PaintLeavesTheChannelPageSelectionAlone) {
    PlanFixture f("VornLog F v603");
    setParameterValue(f.table(), "a1", "c0");
    setParameterValue(f.table(), "a2", "a1*1+0,0");
    setParameterValue(f.table(), "a7", "d");
    f.page->rebuildChannelTabs(true);
    f.page->selectPage(2);
    f.tick(2);
    auto* list = static_cast<QComboBox*>(f.page->control(710));
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    const int current = list->currentIndex();
    ASSERT_EQ(list->currentText(), QStringLiteral("Voltage 10 V"));
    const std::string composed = f.page->composedDefinition();
    const auto before = channelValues(f.table());

    for (int round = 0; round < 3; ++round) {
        f.renderPlan();
        (void)f.plan->shownPlan();
        f.tick(2);
    }
    QStringList after;
    for (int i = 0; i < list->count(); ++i) after << list->itemText(i);
    EXPECT_EQ(after, items);
    EXPECT_EQ(list->currentIndex(), current);
    EXPECT_EQ(f.page->composedDefinition(), composed);
    EXPECT_EQ(channelValues(f.table()), before);
    EXPECT_EQ(f.page->selectedPageId(), 2);
}

// Channel 20 of model S has no entry in the 16-channel conflict table: its picture and a plan with it
// present draw without writing past the table (the sanitizer build checks every access).
TEST(PlanPage, ChannelTwentyOnModelSDrawsWithoutTouchingTheTable) {
    PlanFixture f("VornLog S v1404");
    setParameterValue(f.table(), "a0", "a7");
    parseConfigurationLine(f.table(), "a20=a7");  // a channel the board names: it gets a tab
    f.page->rebuildChannelTabs(true);
    f.page->selectPage(20);
    f.tick(2);
    ASSERT_EQ(f.page->selectedPageId(), 20);
    ASSERT_EQ(static_cast<QComboBox*>(f.page->control(710))->currentText(), QStringLiteral("Network"));
    const auto before = channelValues(f.table());
    // The channel page's picture of a20: board, option picture and the b network's marks.
    QWidget* picture = f.page->control(712);
    QImage shot(picture->size(), QImage::Format_RGB32);
    picture->render(&shot);
    EXPECT_GT(countPixels(shot, QRect(0, 0, 150, 100), red), 10);

    // The same drawing straight into an image at every scale of the plan.
    const WiringOptions& options = f.inputs->options;
    const auto option = selectByChannel(options, optionsForChannel(options, 20, 'S'), "a7", "");
    ASSERT_TRUE(option.has_value());
    QImage img(300, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    paintChannelPicture(p, img.size(), options, option, 20, 'S', QFont());
    p.end();
    EXPECT_GT(countPixels(img, QRect(0, 0, 150, 100), red), 10);

    // The plan covers channels 0-15: a20 is not among them, a0's network is.
    f.page->selectPage(kInputsPlanPage);
    const WiringPlan plan = f.plan->shownPlan();
    EXPECT_EQ(plan.channels, std::vector<int>{0});
    EXPECT_EQ(plan.state.conflicts[0].setting, "1");  // the y pull-down follows the b network
    f.renderPlan();
    EXPECT_EQ(channelValues(f.table()), before);
}

struct PrintCase : PlanFixture {
    PrintCase() : PlanFixture("VornLog F v603") {
        setParameterValue(table(), "a0", "a1*1+0,0");
        setParameterValue(table(), "a3", "d");
        page->rebuildChannelTabs(true);
        page->selectPage(kInputsPlanPage);
    }
    QTemporaryDir dir;
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// One A4 page at 600 dpi: the board 20 times its size from x = 300 inside the page's margin, the
// conflict line in red below it.
void expectPlanPage(const QString& pdf, const QString& prefix) {
    EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    EXPECT_TRUE(pdfInfo(pdf, QStringLiteral("Page size")).contains(QStringLiteral("A4")))
        << pdfInfo(pdf, QStringLiteral("Page size")).toStdString();
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // The printed font may join "fl" into one glyph.
    EXPECT_TRUE(QString(text).replace(QChar(0xfb02), QStringLiteral("fl")).contains(QStringLiteral("Conflict a0, a3")))
        << text.toStdString();
    const int dpi = 120;  // a fifth of the page's 600
    const QImage page = pdfPicture(pdf, prefix, dpi);
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 8.27 * dpi, 2);
    const double margin = 5 / 25.4 * dpi;
    auto at = [&](int x600, int y600) {
        return QPoint(static_cast<int>(margin + x600 * dpi / 600.0), static_cast<int>(margin + y600 * dpi / 600.0));
    };
    // The board spans 3000 × 2000 page pixels from x = 300.
    EXPECT_GT(countPixels(page, QRect(at(400, 100), at(3200, 1600)), boardGreen), 560 * 300 / 2);
    EXPECT_EQ(countPixels(page, QRect(at(0, 100), at(250, 1600)), boardGreen), 0);
    EXPECT_EQ(countPixels(page, QRect(at(3350, 100), at(4500, 1600)), boardGreen), 0);
    // Channel 0's g box (24 s + x0 - 1, 12 s - 1) = (779, 239), 141 × 61, ten pixels thick.
    EXPECT_GT(countPixels(page, QRect(at(770, 230), at(930, 310)), red), 10);
    // The conflict line from y = 2000, red; the channel lines under it, black.
    EXPECT_GT(countPixels(page, QRect(at(0, 2000), at(2000, 2100)), red), 10);
    EXPECT_GT(countPixels(page, QRect(at(0, 2100), at(2000, 2600)), dark), 10);
}

TEST(PlanPage, PrintWithoutPrinterWritesOnePdfPage) {
    ASSERT_TRUE(popplerInstalled()) << "poppler-utils (pdfinfo, pdftoppm) are missing: run scripts/setup.sh";
    PrintCase f;
    const QString pdf = f.file("plan.pdf");
    f.plan->printerInstalled = [] { return false; };
    int asked = 0;
    f.plan->askPdfPath = [&] {
        ++asked;
        return pdf;
    };
    QTest::mouseClick(f.plan->printButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(f.out.contains("Plan saved to " + pdf.toStdString()));
    expectPlanPage(pdf, f.file("page"));

    // A folder that does not exist: said so, nothing written, nothing reported as saved.
    const QString lost = f.file("missing/plan.pdf");
    f.plan->askPdfPath = [&] { return lost; };
    f.plan->print();
    EXPECT_FALSE(QFile::exists(lost));
    EXPECT_TRUE(f.out.contains("Error write " + lost.toStdString()));
    EXPECT_FALSE(f.out.contains("Plan saved to " + lost.toStdString()));

    // Cancelled: nothing at all.
    const auto messages = f.out.messages().size();
    f.plan->askPdfPath = [] { return QString(); };
    f.plan->print();
    EXPECT_EQ(f.out.messages().size(), messages);
}

TEST(PlanPage, PrintThroughThePrinterAt600Dpi) {
    ASSERT_TRUE(popplerInstalled()) << "poppler-utils (pdfinfo, pdftoppm) are missing: run scripts/setup.sh";
    PrintCase f;
    const QString pdf = f.file("printed.pdf");
    f.plan->printerInstalled = [] { return true; };
    int resolution = 0, copies = 0;
    f.plan->printDialog = [&](QPrinter& printer) {
        resolution = printer.resolution();
        copies = printer.copyCount();
        // The printer the user picks: here one that writes a PDF, A4 with a 5 mm printable edge.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                                          QPageLayout::Millimeter));
        return true;
    };
    QTest::mouseClick(f.plan->printButton(), Qt::LeftButton);
    EXPECT_EQ(resolution, kPlanPrintDpi);
    EXPECT_EQ(copies, 1);
    ASSERT_TRUE(QFile::exists(pdf));
    expectPlanPage(pdf, f.file("printed"));

    // The dialog cancelled: no page.
    const QString other = f.file("other.pdf");
    f.plan->printDialog = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(other);
        return false;
    };
    f.plan->print();
    EXPECT_FALSE(QFile::exists(other));
}

}  // namespace
