// A model S listing of 200 channels, 20 of them defined, as a user meets it: Plan and Data one click
// from any channel, a channel page chosen by typing its number or name, an unused channel's page
// showing its editor with the channel off, the Data page listing the 20 defined channels (all 200 on request),
// and the editor reachable in full when the terminal view leaves the page little height.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include "config/config_line.h"
#include "inputs/data_page.h"
#include "inputs/inputs_page_fixture.h"

namespace {

WiringOptions shippedOptions() {
    return loadWiringOptions(std::string(VORN_SOURCE_DIR_DEFAULT) + "/terminal/inputs/ainputs.txt", 'e');
}

// Model S with a0 ... a199; a0 to a19 defined, a5 named "Oven", the rest off or empty.
void listTwoHundredChannels(InputsPageFixture& f) {
    ASSERT_TRUE(applyBoardIdentity(f.table(), "VornLog S v1404"));
    for (int ch = 0; ch < 200; ++ch) {
        const std::string id = "a" + std::to_string(ch);
        const std::string value = ch == 5 ? "k0*0.01,1,n=Oven,l=0" : ch < 20 ? "a*2,1,l=0" : ch % 2 ? "-" : "";
        parseConfigurationLine(f.table(), id + "=" + value);
    }
    f.page->rebuildChannelTabs(true);
    QCoreApplication::processEvents();
}

}  // namespace

TEST(InputsNavigation, PlanAndDataOneClickFromAnyChannel) {
    testApplication();
    InputsPageFixture f;
    f.build(nullptr, shippedOptions());
    listTwoHundredChannels(f);
    ASSERT_EQ(f.page->tabs()->count(), 202);
    for (int start : {0, 19, 199}) {
        SCOPED_TRACE(start);
        for (auto [button, page] :
             {std::pair{f.page->planButton(), kInputsPlanPage}, {f.page->dataButton(), kInputsDataPage}}) {
            f.page->selectPage(start);
            ASSERT_EQ(f.page->selectedPageId(), start);
            ASSERT_TRUE(button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(f.page->selectedPageId(), page);
        }
    }
}

TEST(InputsNavigation, TypedNumberOrNameSelectsTheChannelPage) {
    testApplication();
    InputsPageFixture f;
    f.build(nullptr, shippedOptions());
    listTwoHundredChannels(f);
    QComboBox* chooser = f.page->chooser();
    ASSERT_TRUE(chooser->isVisible());
    struct Case {
        const char* typed;
        int page;
    };
    const Case cases[] = {{"19", 19}, {"a150", 150}, {"oven", 5}, {"7", 7}, {"no such channel", 7}};
    for (const Case& c : cases) {
        chooser->lineEdit()->selectAll();
        QTest::keyClicks(chooser->lineEdit(), c.typed);
        QTest::keyClick(chooser->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(f.page->selectedPageId(), c.page) << c.typed;
    }
    // Picking from the list does the same.
    chooser->setCurrentIndex(chooser->findData(188));
    emit chooser->activated(chooser->currentIndex());
    EXPECT_EQ(f.page->selectedPageId(), 188);
    // The chooser names the shown channel.
    f.page->selectPage(5);
    EXPECT_EQ(chooser->currentText(), "a5  Oven");
}

TEST(InputsNavigation, UnusedChannelShowsItsEditorWithOff) {
    testApplication();
    InputsPageFixture f;
    f.build(nullptr, shippedOptions());
    listTwoHundredChannels(f);
    auto* list = static_cast<QComboBox*>(f.page->control(710));
    for (int ch : {20, 21, 150, 199}) {
        SCOPED_TRACE(ch);
        f.page->selectPage(ch);
        f.tick(2);
        EXPECT_EQ(f.page->text(700).toStdString(), "a" + std::to_string(ch));
        EXPECT_TRUE(f.page->control(701)->isVisible());
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->currentText(), "Channel off");   // the shipped option of mode "-"
        EXPECT_TRUE(f.page->control(720)->isVisible());  // Apply
    }
    // Choosing "off" for a used channel writes "-" and clears its type.
    f.page->selectPage(3);
    f.tick();
    const int off = list->findText(QStringLiteral("Channel off"));
    ASSERT_GE(off, 0);
    list->setCurrentIndex(off);
    emit list->activated(off);
    f.tick();
    EXPECT_EQ(parameterValue(f.table(), "a3").value_or("?").substr(0, 2), "-,");
    EXPECT_FALSE(f.page->control(750)->isVisible());
}

TEST(InputsNavigation, DataPageListsDefinedChannelsAndAllOnRequest) {
    testApplication();
    InputsPageFixture f;
    f.build(nullptr, shippedOptions());
    listTwoHundredChannels(f);
    f.page->selectPage(kInputsDataPage);
    QCoreApplication::processEvents();
    DataPage* data = f.inputs->dataPage;
    std::vector<int> defined;
    for (int ch = 0; ch < 20; ++ch) defined.push_back(ch);
    EXPECT_EQ(data->rowChannels(), defined);
    data->setShowAll(true);
    EXPECT_EQ(data->rowChannels().size(), 200u);
    data->setShowAll(false);
    EXPECT_EQ(data->rowChannels(), defined);
}

TEST(InputsNavigation, ShortPageScrollsToTheWholeEditor) {
    testApplication();
    InputsPageFixture f;
    f.build(nullptr, shippedOptions());
    listTwoHundredChannels(f);
    f.page->selectPage(3);
    f.tick();
    // The terminal view leaves the page 300 pixels: the calculator's last rows are scrolled to.
    f.page->setGeometry(0, 25, 800, 300);
    QCoreApplication::processEvents();
    auto* scroll = f.page->findChild<QScrollArea*>(QStringLiteral("channelEditorScroll"));
    ASSERT_NE(scroll, nullptr);
    for (int id : {821, 886}) {
        QWidget* w = f.page->control(id);
        ASSERT_TRUE(w->isVisibleTo(f.page));
        scroll->ensureWidgetVisible(w, 2, 2);
        const QRect shown(w->mapTo(f.page, QPoint(0, 0)), w->size());
        EXPECT_TRUE(f.page->rect().contains(shown))
            << id << " at " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height() << " in "
            << f.page->width() << "x" << f.page->height();
    }
    EXPECT_GE(f.page->terminalTop(), 25 + f.page->tabs()->height() + f.page->control(886)->geometry().bottom());
}
