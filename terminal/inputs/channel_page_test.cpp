// The Inputs page offscreen, against the simulated board: viewing channels changes nothing, unsafe
// names are refused, Listen polls the channel's value, Catch fills a calibration point, and the
// calculator finds the model's operation.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include "config/config_feature.h"
#include "config/config_gui_test_support.h"
#include "config/config_sim_support.h"
#include "config/config_test_support.h"
#include "inputs/calibration.h"
#include "inputs/channel_page.h"
#include "inputs/inputs_feature.h"
#include "inputs/inputs_page_fixture.h"
#include "transfer/transfer_thread.h"

namespace {

// The shared page fixture, plus loading the table from the board.
struct InputsFixture : InputsPageFixture {
    void loadFromBoard() {
        const auto before = identityGenerationOf(table());
        host.commands.at(860)("");
        ASSERT_TRUE(waitForListing(table(), before));
        QCoreApplication::processEvents();
        commands.runAll(host);
        page->rebuildChannelTabs(true);
    }
};

TEST(InputsPageOnBoard, ViewingEveryChannelWithoutOptionsChangesNothing) {
    if (vornsimPath().empty()) GTEST_SKIP() << "vornsim is not built";
    testApplication();
    InputsFixture f;
    SimulatedBoard board(f.out, f.texts, {"--model", "S"});
    ASSERT_TRUE(board.started());
    f.build(&board.session);  // no ainputs.txt: no options at all
    board.startReceiver();
    f.loadFromBoard();
    const auto before = channelValues(f.table());
    ASSERT_GT(f.page->tabs()->count(), 3);
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < f.page->tabs()->count(); ++i) {
            f.page->tabs()->setCurrentIndex(i);
            f.tick(20);
        }
    EXPECT_EQ(channelValues(f.table()), before);

    // A definition the board sends for the channel on screen is shown, not overwritten.
    f.page->selectPage(2);
    f.tick(3);
    configBoardLine(f.config->session, "a2=k1*2+1,1,l=0");
    f.tick(3);
    EXPECT_EQ(parameterValue(f.table(), "a2"), "k1*2+1,1,l=0");
    EXPECT_EQ(f.box(750)->text(), "2");

    // The board's name "Oven temperature" cannot go into the definition: nothing is written.
    f.box(894)->setText("3");
    f.tick(2);
    EXPECT_EQ(parameterValue(f.table(), "a2"), "k1*2+1,1,l=0");
    // With a name that can, the user's change is written.
    f.box(701)->setText("Oven");
    f.tick(2);
    EXPECT_EQ(parameterValue(f.table(), "a2"), "k1*2+1,1,n=Oven,l=3");
    EXPECT_EQ(recordOf(tableSnapshot(f.table()), "a2").description, "Oven");
}

TEST(InputsPageOnBoard, UnsafeNameAndOverlongDefinitionAreRefused) {
    if (vornsimPath().empty()) GTEST_SKIP() << "vornsim is not built";
    testApplication();
    InputsFixture f;
    SimulatedBoard board(f.out, f.texts, {"--model", "S"});
    ASSERT_TRUE(board.started());
    f.build(&board.session);
    board.startReceiver();
    f.loadFromBoard();
    f.page->selectPage(0);
    f.tick();
    const auto before = channelValues(f.table());
    auto* apply = static_cast<QPushButton*>(f.page->control(720));

    f.box(701)->setText("x;z");
    f.tick(3);
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_TRUE(f.out.contains("Apply refused: the name may not hold ';'"));
    EXPECT_EQ(channelValues(f.table()), before);
    for (const auto& m : f.out.messages()) EXPECT_EQ(m.rfind("a0=", 0), std::string::npos) << m;

    const QString longName(95, 'n');
    f.box(701)->setText(longName);
    f.tick(3);
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_TRUE(f.out.contains("Apply refused: the definition has"));
    EXPECT_EQ(f.box(701)->text(), longName);  // the edit is kept
    EXPECT_EQ(channelValues(f.table()), before);

    // A safe name goes to the board.
    f.box(701)->setText("Oven2");
    f.tick(2);
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_TRUE(f.out.contains("a0=a*3.8146851,2,n=Oven2,l=1"));
}

TEST(InputsPageOnBoard, ListenPollsAndCatchFillsThePoint) {
    if (vornsimPath().empty()) GTEST_SKIP() << "vornsim is not built";
    testApplication();
    InputsFixture f;
    SimulatedBoard board(f.out, f.texts, {"--model", "S", "--raw", "a5=1234"});
    ASSERT_TRUE(board.started());
    f.build(&board.session);
    board.startReceiver();
    configSendLine(f.config->session, "a5=a*2,1");
    f.loadFromBoard();
    f.page->selectPage(5);
    f.tick();
    ASSERT_EQ(f.page->selectedPageId(), 5);

    auto* listen = static_cast<QCheckBox*>(f.page->control(721));
    QTest::mouseClick(listen, Qt::LeftButton);
    EXPECT_TRUE(listen->isChecked());
    ASSERT_TRUE(f.waitFor([&] { return f.box(722)->text().startsWith("a5: 1234 "); }));
    ASSERT_TRUE(f.waitFor([&] { return f.messagesEqual("a5") >= 3; }, 20000));
    QElapsedTimer timer;
    timer.start();
    const int polled = f.messagesEqual("a5");
    ASSERT_TRUE(f.waitFor([&] { return f.messagesEqual("a5") >= polled + 2; }, 20000));
    // Two more polls take at least two periods of 1.1 s.
    EXPECT_GE(timer.elapsed(), 1100);
    QTest::mouseClick(listen, Qt::LeftButton);
    EXPECT_FALSE(listen->isChecked());

    // Catch before a value arrives: the next value line completes it.
    f.box(811)->clear();
    QTest::mouseClick(static_cast<QPushButton*>(f.page->control(815)), Qt::LeftButton);
    ASSERT_TRUE(f.waitFor([&] { return f.box(811)->text() == "1234"; }));
    EXPECT_EQ(f.box(814)->text().toStdString(), millivoltText('S', 1234));
    EXPECT_EQ(f.box(813)->text(), "246.8");
}

TEST(InputsPage, CalculatorFindsModelEOperation) {
    testApplication();
    InputsFixture f;
    f.build(nullptr, parseWiringOptions("board\tE\ntitle\tVoltage\ninput\t0-7\nmode\ta0\n", 'e'));
    prepareTable(f.table(), "VornLog E v600");
    setParameterValue(f.table(), "a0", "a*1+0,0");
    f.page->rebuildChannelTabs(true);
    f.page->selectPage(0);
    f.tick();
    for (auto [id, text] : {std::pair{811, "0"}, {812, "0.0"}, {821, "1023"}, {822, "10.0"}}) f.box(id)->setText(text);
    QTest::mouseClick(static_cast<QPushButton*>(f.page->control(885)), Qt::LeftButton);
    EXPECT_EQ(f.box(750)->text(), "10");
    EXPECT_EQ(f.box(751)->text(), "-115");
    EXPECT_EQ(f.box(752)->text(), "#.###");
    EXPECT_FALSE(f.out.contains("trying"));  // trace lines only with the Verbose option
    f.tick();
    EXPECT_EQ(parameterValue(f.table(), "a0"), "a*10-115,3");  // the definition keeps its own mode code
    EXPECT_EQ(f.box(823)->text(), "10.115");

    // A search that fails says so, with the trace under the Verbose option.
    TransferThread transfer;
    transfer.verbose = true;
    f.ctx.transfer = &transfer;
    f.box(822)->setText("99999999");
    QTest::mouseClick(static_cast<QPushButton*>(f.page->control(885)), Qt::LeftButton);
    EXPECT_TRUE(f.out.contains("Calculate: no integer operation fits the points"));
    EXPECT_TRUE(f.out.contains("trying *"));
    EXPECT_TRUE(f.out.contains("ddn=0 !!!"));
}

}  // namespace

namespace {

// The configuration parser fills an empty channel type from the last matching wiring option.
TEST(InputsPage, ParserFillsTypeFromLastMatchingOption) {
    testApplication();
    InputsFixture f;
    f.build(nullptr, parseWiringOptions("board\tS\ntitle\tFirst\ninput\t0\nmode\tk1\n\n"
                                        "board\tS\ntitle\tSecond\ninput\t1\nmode\tk1*2,1\n\n"
                                        "board\tS\ntitle\tOther\ninput\t0\nmode\tk2\n",
                                        'e'));
    prepareTable(f.table());
    parseConfigurationLine(f.table(), "a3=k1*1.5+20,1 a4=k3 a5=k2", &f.config->session.hooks);
    const TableSnapshot snapshot = tableSnapshot(f.table());
    EXPECT_EQ(recordOf(snapshot, "a3").type, "Second");
    EXPECT_EQ(recordOf(snapshot, "a4").type, "");
    EXPECT_EQ(recordOf(snapshot, "a5").type, "Other");
}

}  // namespace
