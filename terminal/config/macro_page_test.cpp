// The Macros tab offscreen: tabs by model and firmware, the tick's commit through the form's edit
// detection, undecodable values kept, Apply's line and its refusals.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QWidget>

#include "config/config_feature.h"
#include "config/config_gui_test_support.h"
#include "config/config_test_support.h"
#include "config/macro_page.h"
#include "transfer/transfer_thread.h"
#include "app/line_order.h"
#include "session/board_session.h"

namespace {

// The fixture builds a board session, a config feature on a host whose current main tab is 3, and
// the Macros page from host page 3 inside a shown window, so visibility checks reflect real
// widgets.
class MacroPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApplication();
        ctx = boardSession.context();
        // Commands go to this queue, so the test itself decides when posted work runs through
        // runAll.
        ctx.commands = &commands;
        host.ctx = &ctx;
        host.currentMainTab = [] { return 3; };
        feature = configFeatureCreate(host);
        window = std::make_unique<QWidget>();
        window->resize(700, 400);
        page = static_cast<MacroPage*>(host.pages.at(3)(window.get()));
        page->setGeometry(0, 25, 700, 360);
        window->show();
        // Work posted while the feature was created runs before any test starts.
        commands.runAll(host);
    }
    // Board lines as the receive thread hands them, then the grid rebuild they post.
    void feed(std::initializer_list<std::string> lines, bool rebuild = true) {
        // With rebuild false the posted work waits for a later runAll, which lets a test tick
        // between a line's arrival and the rebuild.
        for (const auto& line : lines) receiverOfferLine(rx, line_order::kConfiguration, line);
        if (rebuild) commands.runAll(host);
    }
    void ticks(int n) {
        // Each tick calls every registered commit callback with main tab 3.
        for (int i = 0; i < n; ++i)
            for (auto& commit : host.commitEdits) commit(3);
    }
    std::string value(const char* id) { return parameterValue(feature->session.table, id).value_or("<none>"); }
    template <class W> W* control(int id) { return page->findChild<W*>(QStringLiteral("id%1").arg(id)); }
    QComboBox* field(int id) { return control<QComboBox>(id); }
    QLineEdit* command() { return control<QLineEdit>(750); }
    void clickKind(int kind) { control<QRadioButton>(710 + kind)->click(); }
    bool shown(int id) {
        QWidget* w = page->findChild<QWidget*>(QStringLiteral("id%1").arg(id));
        // Visibility relative to the page reflects setVisible on the control and its parents
        // inside the page.
        return w && w->isVisibleTo(page);
    }
    QLabel* note() { return page->findChild<QLabel*>(QStringLiteral("macroNote")); }

    MessageRecorder out;
    Catalogue texts;
    BoardSession boardSession{PortDescription{}, SessionOptions{out, texts}};
    Link& link = boardSession.link;
    Receiver& rx = boardSession.rx;
    TransferThread& transfer = boardSession.transfer;
    QueuedCommands commands;
    TermContext ctx;
    TermFeatureHost host;
    std::unique_ptr<ConfigFeature> feature;
    std::unique_ptr<QWidget> window;
    MacroPage* page = nullptr;
};

// The identities are fed in sequence, so the page rebuilds from 0 to 10 to 20 macros and back;
// only model F from v603 on and model S have macros, and a name without a model letter has none.
TEST_F(MacroPageTest, TabsByModelAndFirmware) {
    struct Case {
        const char* identity;
        int macros;
    };
    const Case cases[] = {{"VornLog E v1404", 0},  {"VornLog F v602", 0}, {"VornLog F v603", 10},
                          {"VornLog S v1404", 20}, {"VornLog v1404", 0},  {"VornLog F v1404", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identity);
        feed({c.identity});
        EXPECT_EQ(page->macroCount(), c.macros);
        auto* tabs = page->findChild<QTabBar*>(QStringLiteral("tabsMacro"));
        ASSERT_TRUE(tabs);
        EXPECT_EQ(tabs->count(), c.macros);
        if (c.macros) {
            EXPECT_EQ(tabs->tabText(c.macros - 1).toStdString(), "m" + std::to_string(c.macros - 1));
        }
        EXPECT_TRUE(shown(700));
        EXPECT_EQ(control<QLabel>(700)->text().isEmpty(), c.macros > 0);
        for (int id : {710, 715, 750, 751})
            EXPECT_EQ(shown(id), c.macros > 0 && id != 750) << id;  // kind 0: no command
    }
    // Model E: only the text, and the tick changes nothing in the table.
    feed({"VornLog E v1404"});
    EXPECT_EQ(control<QLabel>(700)->text().toStdString(), "This firmware does not support macros");
    // changeCount moves with every table write; fifty ticks with no macros must leave it where it
    // was.
    const std::uint64_t before = feature->session.table.changeCount;
    ticks(50);
    EXPECT_EQ(feature->session.table.changeCount, before);
}

TEST_F(MacroPageTest, VisibilityFollowsTheKind) {
    // m0 gives a decodable macro; each case checks one control per row: 716 event, 720 and 734
    // date, 741 and 733 period, and 725, the Day label both rows share.
    feed({"VornLog S v1404", "m0=0,60,ld"});
    struct Case {
        int kind;
        bool event, date, period, cmd;
    };
    const Case cases[] = {{0, false, false, false, false}, {1, false, false, false, true},
                          {2, false, true, false, true},   {3, false, false, true, true},
                          {4, false, true, true, true},    {5, true, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        clickKind(c.kind);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(control<QRadioButton>(710 + k)->isChecked(), k == c.kind);
        EXPECT_EQ(shown(716), c.event);
        EXPECT_EQ(shown(720), c.date);
        EXPECT_EQ(shown(734), c.date);
        EXPECT_EQ(shown(741), c.period);
        EXPECT_EQ(shown(733), c.period);
        EXPECT_EQ(shown(725), c.date || c.period);
        EXPECT_EQ(shown(750), c.cmd);
    }
}

// Ticks with an untouched form write nothing, so values keep forms the encoder would rewrite, such
// as "0,1h,x" that it would commit as "0,3600,x".
TEST_F(MacroPageTest, ShowingTheTabChangesNoValue) {
    feed({"VornLog S v1404", "m0=0,1h,x", "m1=onAlarmend,x", "m2=0,1500ms,x"});
    for (int n = 0; n < 3; ++n) {
        page->selectMacro(n);
        ticks(20);
    }
    EXPECT_EQ(value("m0"), "0,1h,x");  // shown as 1 hour, kept as the board wrote it
    EXPECT_EQ(value("m1"), "onAlarmend,x");
    EXPECT_EQ(value("m2"), "0,1500ms,x");
    // m2 decodes as Regular and its event combo stays at index 0; selecting m1 again force-fills
    // onAlarmend.
    EXPECT_EQ(control<QComboBox>(716)->currentIndex(), 0);  // m2 shown now
    page->selectMacro(1);
    EXPECT_EQ(control<QComboBox>(716)->currentText().toStdString(), "onAlarmend");
}

TEST_F(MacroPageTest, UndecodableValuesStayUntouched) {
    // An unknown event, a negative time and an oversized number: 600 ticks on each must write
    // nothing, with the raw text read-only, the kind buttons disabled and the note shown.
    feed({"VornLog S v1404", "m0=onTimer,x", "m1=-5,0,x", "m2=99999999999999999999999,0,x"});
    for (int n = 0; n < 3; ++n) {
        page->selectMacro(n);
        ticks(600);  // a minute of ticks with the tab shown
        EXPECT_TRUE(command()->isReadOnly());
        EXPECT_TRUE(shown(750));
        EXPECT_TRUE(note()->isVisibleTo(page));
        EXPECT_FALSE(control<QRadioButton>(711)->isEnabled());
    }
    EXPECT_EQ(command()->text().toStdString(), "99999999999999999999999,0,x");
    EXPECT_EQ(value("m0"), "onTimer,x");
    EXPECT_EQ(value("m1"), "-5,0,x");
    EXPECT_EQ(value("m2"), "99999999999999999999999,0,x");
    // A decodable value arriving later makes the form editable again.
    feed({"m2=0,0,st"});
    EXPECT_FALSE(command()->isReadOnly());
    EXPECT_EQ(command()->text().toStdString(), "st");
    EXPECT_FALSE(note()->isVisibleTo(page));
}

TEST_F(MacroPageTest, BoardValueArrivingIsShownNotOverwritten) {
    feed({"VornLog S v1404", "m2=0,60,ld"});
    page->selectMacro(2);
    ticks(5);
    // Ticks before the refill see no edit in the still-shown 60-second form, so they do not write
    // it over the board's value; after runAll the period minutes field 743 shows 2 for 120
    // seconds.
    feed({"m2=0,120,ld"}, false);  // arrived; the rebuild it posted has not run yet
    ticks(5);
    EXPECT_EQ(value("m2"), "0,120,ld");
    commands.runAll(host);
    EXPECT_EQ(field(743)->currentText().toStdString(), "2");
    ticks(5);
    EXPECT_EQ(value("m2"), "0,120,ld");
}

// Each step edits widgets and one tick commits them; kind 4 keeps the 2070 date and adds 31 days
// 900 ms as a millisecond period, and kind 0 writes an empty value.
TEST_F(MacroPageTest, EditsAreWrittenByTheTick) {
    feed({"VornLog S v1404"});
    page->selectMacro(4);
    clickKind(1);
    command()->setText("st");
    ticks(1);
    EXPECT_EQ(value("m4"), "0,0,st");
    clickKind(2);
    field(720)->setCurrentText("2004");
    field(722)->setCurrentText("3");
    field(724)->setCurrentText("1");
    command()->setText("x");
    ticks(1);
    EXPECT_EQ(value("m4"), "131414400,0,x");
    field(720)->setCurrentText("2070");
    field(722)->setCurrentText("1");
    ticks(1);
    EXPECT_EQ(value("m4"), "2209075200,0,x");
    clickKind(4);
    field(741)->setCurrentText("31");
    field(745)->setCurrentText("900");
    ticks(1);
    EXPECT_EQ(value("m4"), "2209075200,2678400900ms,x");
    clickKind(5);
    control<QComboBox>(716)->setCurrentIndex(2);
    ticks(1);
    EXPECT_EQ(value("m4"), "onAlarmend,x");
    clickKind(0);
    ticks(1);
    EXPECT_EQ(value("m4"), "");
}

TEST_F(MacroPageTest, FieldOutsideItsListIsRefused) {
    feed({"VornLog S v1404", "m1=86400,0,x"});
    page->selectMacro(1);
    field(720)->setCurrentText("1999");  // once counted as 2000
    // The tick refuses and leaves the old value; the note names the Year label, Apply sends no
    // "m1=" line, and 2000 clears the note at the next tick.
    ticks(3);
    EXPECT_EQ(value("m1"), "86400,0,x");
    EXPECT_TRUE(note()->isVisibleTo(page));
    EXPECT_NE(note()->text().indexOf(QStringLiteral("Year")), -1);
    EXPECT_EQ(page->apply(), 0);
    EXPECT_FALSE(out.contains("m1="));
    field(720)->setCurrentText("2000");
    ticks(1);
    EXPECT_FALSE(note()->isVisibleTo(page));
}

TEST_F(MacroPageTest, ApplySendsTheMacroLine) {
    feed({"VornLog S v1404"});
    page->selectMacro(3);
    // An empty macro goes out as "m3=-" and the table then holds "-", which later ticks decode as
    // kind None with no note.
    page->apply();  // an empty macro clears the board's
    EXPECT_TRUE(out.contains("m3=-"));
    EXPECT_EQ(value("m3"), "-");
    ticks(3);
    EXPECT_TRUE(control<QRadioButton>(710)->isChecked());  // "-" shows as no macro
    EXPECT_FALSE(note()->isVisibleTo(page));

    clickKind(3);
    field(744)->setCurrentText("5");
    // The semicolon and the space are kept verbatim after the "0,5," prefix.
    command()->setText("ad=1s;wt 5");
    page->apply();
    EXPECT_TRUE(out.contains("m3=0,5,ad=1s;wt 5"));
    EXPECT_EQ(value("m3"), "0,5,ad=1s;wt 5");
}

TEST_F(MacroPageTest, TooLongCommandIsRefusedWithNothingSent) {
    // The tick refuses and keeps "0,5,st"; Apply then adds exactly one message with the command's
    // length and its room, and sends nothing.
    feed({"VornLog S v1404", "m3=0,5,st"});
    page->selectMacro(3);
    const std::string longCommand(96, 'c');  // "0,5," leaves room for 95
    command()->setText(QString::fromStdString(longCommand));
    ticks(3);
    EXPECT_EQ(value("m3"), "0,5,st");
    EXPECT_TRUE(note()->isVisibleTo(page));
    const auto before = out.messages().size();
    EXPECT_EQ(page->apply(), 0);
    const auto messages = out.messages();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back(), "m3 not sent: the command has 96 characters, room for 95");
    EXPECT_FALSE(out.contains("m3=0,5,ccc"));
}

}  // namespace
