/*
 * Checks the text usageReport builds from a processor name, an application name, a flash size and
 * a RAM end address, where an overflow adds a line starting with E and a short stack adds one
 * starting with W, and checks that findProcessor ignores letter case.
 */
#include "usage_report.h"

#include <gtest/gtest.h>

using namespace vorn::chipmake;

TEST(UsageReport, ReportsAndWarnings) {
    struct Case {
        const char* processor;
        std::uint32_t flash, ramEnd;
        const char* expected;
    } cases[] = {
        {"atmega64", 1000, 0x300, "atmega64 app: flash: 1000 (2%) ram: 512 (13%) stack: 3584\n"},
        {"ATMEGA32", 31744, 0x100, "ATMEGA32 app: flash: 31744 (100%) ram: 160 (8%) stack: 1888\n"},
        {"atmega32", 31745, 0x100,
         "atmega32 app: flash: 31745 (100%) ram: 160 (8%) stack: 1888\nE!!! flash overflow !!!\n"},
        {"atmega8", 100, 0x460, "atmega8 app: flash: 100 (1%) ram: 1024 (100%) stack: 0\nE!!! ram overflow !!!\n"},
        {"atmega8", 100, 0x42E, "atmega8 app: flash: 100 (1%) ram: 974 (95%) stack: 50\nW!!! little stack !!!\n"},
        {"atmega8", 100, 0x20, "atmega8 app: flash: 100 (1%) ram: 0 (0%) stack: 1024\n"},
        {"atmega2560", 90000, 0x207, "atmega2560 app: bytes flash: 90000 ram: 519\n"},
        {"atmega32", 0, 0x70, "atmega32 app: bytes flash: 0 ram: 16\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(usageReport(c.processor, "app", c.flash, c.ramEnd), c.expected);
    // ASSERT rather than EXPECT, so a failed lookup stops the test before the next line
    // dereferences the result.
    ASSERT_NE(findProcessor("AtMeGa128"), nullptr);
    EXPECT_EQ(findProcessor("atmega128")->flashKiB, 128);
}
