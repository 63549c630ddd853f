#include "core/tick_form.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A page with one box over a one-value "board table", committed by the tick.
struct FormFixture : ::testing::Test {
    TickForm form;
    std::string table = "9600";
    std::string box;
    std::vector<std::string> writes;

    void fillPage() {
        box = table;
        form.fill(801, table);
    }
    bool tick() {
        return form.commit(801, box, [this](const std::string& text) {
            table = text;
            writes.push_back(text);
        });
    }
};

TEST_F(FormFixture, ShowingAndTickingNeverWrites) {
    fillPage();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(tick());
    EXPECT_TRUE(writes.empty());
}

TEST_F(FormFixture, StaleUntouchedBoxKeepsTheBoardsNewValue) {
    fillPage();
    table = "115200";  // the board sent a new value after the fill
    EXPECT_FALSE(tick());
    EXPECT_EQ(table, "115200");
}

TEST_F(FormFixture, AnEditIsWrittenOnceAndAgainAfterTheNextEdit) {
    fillPage();
    box = "19200";
    EXPECT_TRUE(tick());
    EXPECT_FALSE(tick());
    box = "";  // a cleared box is an edit too
    EXPECT_TRUE(tick());
    EXPECT_EQ(writes, (std::vector<std::string>{"19200", ""}));
    EXPECT_EQ(table, "");
}

TEST_F(FormFixture, TypingBackTheFilledTextIsNoEdit) {
    fillPage();
    box = "96000";
    box = "9600";
    EXPECT_FALSE(tick());
}

TEST_F(FormFixture, RefillForgetsAnUncommittedEdit) {
    fillPage();
    box = "300";
    table = "4800";
    fillPage();  // the page was refilled from the table before the tick
    EXPECT_FALSE(tick());
    EXPECT_EQ(table, "4800");
}

TEST_F(FormFixture, FieldsNeverFilledOrForgottenAreNotWritten) {
    box = "1200";
    EXPECT_FALSE(tick());  // never filled
    EXPECT_EQ(form.filledText(801), nullptr);
    fillPage();
    ASSERT_NE(form.filledText(801), nullptr);
    EXPECT_EQ(*form.filledText(801), "9600");
    form.forget();
    box = "1200";
    EXPECT_FALSE(tick());
    EXPECT_TRUE(writes.empty());
}

TEST(TickForm, FieldsAreIndependent) {
    TickForm form;
    form.fill(1, "a");
    form.fill(2, "b");
    EXPECT_FALSE(form.takeEdit(1, "a"));
    EXPECT_TRUE(form.takeEdit(2, "c"));
    EXPECT_FALSE(form.takeEdit(2, "c"));
    EXPECT_EQ(*form.filledText(1), "a");
    EXPECT_EQ(*form.filledText(2), "c");
}

}  // namespace
