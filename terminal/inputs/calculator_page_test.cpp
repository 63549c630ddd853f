// The calculator on the channel page: Calculate keeps the decimals it showed (or takes more), the
// alarm limits keep the real values they showed, every number box shows its whole number; the Table
// button proposes a name of its own and replaces a file only after a yes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "inputs/inputs_page_fixture.h"

namespace {

namespace fs = std::filesystem;

// The width a line edit gives its text, as QLineEdit lays it out.
int textRoom(QLineEdit* e) {
    QStyleOptionFrame option;
    option.initFrom(e);
    option.rect = e->contentsRect();
    option.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e) : 0;
    const QRect r =
        e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e).marginsRemoved(e->textMargins());
    return r.width() - 2 * 2;  // QLineEdit keeps two pixels on either side
}

void expectWholeNumbers(InputsPageFixture& f) {
    for (int id : {750, 751, 752, 831, 834, 833, 841, 844, 843, 811, 814, 813, 812, 821, 824, 823, 822}) {
        QLineEdit* e = f.box(id);
        EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()), textRoom(e))
            << id << " \"" << e->text().toStdString() << "\" in " << e->width() << " pixels";
    }
    // Nothing overlaps on the operation row.
    EXPECT_LT(f.page->control(750)->geometry().right(), f.page->control(762)->x());
    EXPECT_LT(f.page->control(751)->geometry().right(), f.page->control(752)->x());
    EXPECT_LT(f.page->control(752)->geometry().right(), f.page->control(753)->x());
    EXPECT_LT(f.page->control(833)->geometry().right(), 420);  // the Diff and Lcd column
}

TEST(CalculatorPage, CalculateKeepsShownValuesAndShowsWholeNumbers) {
    struct Case {
        const char* identity;
        const char* definition;
        const char* raw2;
        const char* real2;
        const char* multiplier;  // box 750 after Calculate
        const char* pattern;     // box 752
        const char* low;         // alarm real values after Calculate (833, 843)
        const char* high;
        const char* point2;  // point 2's calculated value (823)
    };
    const Case cases[] = {
        // The same scale typed without decimals: the three decimals stay, the alarms read as before.
        {"VornLog S v1404", "a1*0.00127157,3<1179648>7077888,l=0", "7864320", "10", "0.0012715657", "#.###", "1.500",
         "9.000", "10.000"},
        // Twice the scale: the alarms keep their values (their raw limits follow).
        {"VornLog S v1404", "a1*0.00127157,3<1179648>7077888,l=0", "7864320", "20", "0.0025431315", "#.###", "1.500",
         "9.000", "20.000"},
        // More decimals typed than shown: widened to those.
        {"VornLog S v1404", "a1*0.00127157,3<1179648>7077888,l=0", "7864320", "10.00000", "0.12715657", "#.#####",
         "1.50000", "9.00000", "10.00000"},
        {"VornLog F v1404", "a*0.01525879+0,2<9830>", "65536", "10", "0.01525879", "#.##", "1.50", "", "10.00"},
    };
    testApplication();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.identity) + " " + c.real2);
        InputsPageFixture f;
        f.build(nullptr, loadWiringOptions(std::string(VORN_SOURCE_DIR_DEFAULT) + "/terminal/inputs/ainputs.txt", 'e'));
        prepareTable(f.table(), c.identity);
        setParameterValue(f.table(), "a0", c.definition);
        f.page->rebuildChannelTabs(true);
        f.page->selectPage(0);
        f.tick();
        const std::string lowBefore = f.box(833)->text().toStdString();
        for (auto [id, text] : {std::pair{811, "0"}, {812, "0"}, {821, c.raw2}, {822, c.real2}})
            f.box(id)->setText(text);
        QTest::mouseClick(static_cast<QPushButton*>(f.page->control(885)), Qt::LeftButton);
        f.tick();
        EXPECT_EQ(f.box(750)->text().toStdString(), c.multiplier);
        EXPECT_EQ(f.box(752)->text().toStdString(), c.pattern);
        EXPECT_EQ(f.box(833)->text().toStdString(), c.low) << "before: " << lowBefore;
        EXPECT_EQ(f.box(843)->text().toStdString(), c.high);
        EXPECT_EQ(f.box(823)->text().toStdString(), c.point2);
        expectWholeNumbers(f);
    }
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CalculatorPage, TableProposesItsOwnNameAndReplacesOnlyAfterYes) {
    const fs::path dir = fs::temp_directory_path() / ("vorn_table_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    testApplication();
    InputsPageFixture f;
    f.build(nullptr, loadWiringOptions(std::string(VORN_SOURCE_DIR_DEFAULT) + "/terminal/inputs/ainputs.txt", 'e'));
    prepareTable(f.table(), "VornLog S v1404");
    setParameterValue(f.table(), "a2", "k1*1.5+20,1,l=0");
    f.page->rebuildChannelTabs(true);
    f.page->selectPage(2);
    f.tick();
    const std::string config = (dir / "sites.txt").string();
    ASSERT_EQ(configSaveToFile(*f.config, config), 1);
    const std::string saved = readFile(config);
    ASSERT_EQ(f.config->lastFilePath, config);

    std::vector<QString> proposed, questions;
    QString choice;
    bool yes = false;
    f.page->saveDialogs.choosePath = [&](const QString&, const QString& path, const QString&) {
        proposed.push_back(path);
        return choice.isEmpty() ? path : choice;
    };
    f.page->saveDialogs.askYes = [&](const QString&, const QString& question) {
        questions.push_back(question);
        return yes;
    };
    std::vector<QString> opened;
    f.page->openTable = [&](const QString& path) { opened.push_back(path); };
    auto table = [&] { QTest::mouseClick(static_cast<QPushButton*>(f.page->control(886)), Qt::LeftButton); };

    // One click: a name of the table's own beside the configuration, written without a question.
    table();
    ASSERT_EQ(proposed.size(), 1u);
    EXPECT_EQ(proposed[0].toStdString(), (dir / "calib_a2.txt").string());
    ASSERT_TRUE(f.waitFor([&] { return opened.size() == 1; }, 10000));
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(readFile(dir / "calib_a2.txt").rfind("Raw\tmV\tValue\n\n", 0), 0u);
    // The next proposal is a name no file holds yet.
    table();
    EXPECT_EQ(proposed.back().toStdString(), (dir / "calib_a2_2.txt").string());
    ASSERT_TRUE(f.waitFor([&] { return opened.size() == 2; }, 10000));

    // The configuration chosen by hand, as typed without ".txt": asked, refused, left as it was.
    choice = QString::fromStdString((dir / "sites").string());
    table();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].toStdString(), config + " already exists. Replace it?");
    QTest::qWait(300);
    EXPECT_EQ(readFile(config), saved);
    EXPECT_EQ(opened.size(), 2u);
    // Replaced after a yes.
    yes = true;
    table();
    ASSERT_TRUE(f.waitFor([&] { return opened.size() == 3; }, 10000));
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(readFile(config).rfind("Raw\tmV\tValue\n\n", 0), 0u);
    EXPECT_EQ(f.config->lastFilePath, config);  // the table does not become the configuration's file
    fs::remove_all(dir);
}

}  // namespace
