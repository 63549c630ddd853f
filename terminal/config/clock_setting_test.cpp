// The clock command's formatter and the clock comparison of the receive thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "config/clock_setting.h"
#include "config/config_test_support.h"

namespace {

// Pins the local time zone to UTC for the calendar conversions of a test.
class UtcZone {
public:
    // Saves TZ if it is set and then switches to UTC; tzset makes the C library reread the
    // variable, so local conversions follow it.
    UtcZone() {
        if (const char* tz = std::getenv("TZ")) saved_ = tz, had_ = true;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // Restores the saved TZ, or removes it when none was set, then rereads it so later tests see
    // the original zone.
    ~UtcZone() {
        if (had_) ::setenv("TZ", saved_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string saved_;
    bool had_ = false;
};

// timegm reads the fields as UTC regardless of TZ, so the test inputs do not depend on the zone.
std::time_t utc(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return ::timegm(&tm);
}

TEST(ClockLine, Formatter) {
    UtcZone zone;
    struct Case {
        int mode;
        std::time_t now;
        const char* suffix;
        const char* line;
    };
    // The mode 1 case crosses both midnight and the year: 2015-01-01 00:30 minus an hour is
    // 2014-12-31 23:30. dateTimeFor treats mode 2 like mode 0. The last case writes the year 2100
    // as 00.
    const Case cases[] = {
        {0, utc(2014, 4, 9, 21, 54, 30), "", "ti=215430 dt=140409"},
        {0, utc(2014, 4, 9, 21, 54, 30), ";ft 1", "ti=215430 dt=140409;ft 1"},
        {1, utc(2015, 1, 1, 0, 30, 0), "", "ti=233000 dt=141231"},
        {2, utc(2026, 12, 16, 7, 5, 9), "", "ti=070509 dt=261216"},
        {0, utc(2100, 2, 28, 23, 59, 59), "", "ti=235959 dt=000228"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dateTimeLine(localTimeOf(dateTimeFor(c.mode, c.now)), c.suffix), c.line) << c.line;
}

TEST(ClockCheck, TargetNeedsSixDigits) {
    EXPECT_EQ(clockLineTargetMs("ti=120000"), 43'200'000);
    EXPECT_EQ(clockLineTargetMs("ti=235959 dt=141231"), (23 * 3600 + 59 * 60 + 59) * 1000LL);
    // Each of these fails the prefix, the length or the digit check: too short, a letter, sign or
    // space among the six characters, or a wrong prefix.
    for (const char* line : {"ti=", "ti=1200", "ti=12a000", "ti=-10000", "ti= 120000", "xti=120000", "ti"})
        EXPECT_FALSE(clockLineTargetMs(line)) << line;
}

TEST(ClockCheck, DeltaFoldsAcrossMidnight) {
    const std::int64_t h = 3'600'000;
    struct Case {
        std::int64_t pc, target, delta;
    };
    // 0 against 12 h lands exactly on -12 h, the lower bound of the folded range, while 13 h
    // against 0 folds to -11 h.
    const Case cases[] = {
        {500, 86'399'000, 1500},  // 00:00:00.5 against 23:59:59
        {86'399'000, 500, -1500}, {43'200'000, 43'199'000, 1000}, {13 * h, 0, -11 * h}, {0, 12 * h, -12 * h},
    };
    for (const Case& c : cases) EXPECT_EQ(foldDayDeltaMs(c.pc - c.target), c.delta) << c.pc << " " << c.target;
}

TEST(ClockCheck, ComparesAndAverages) {
    MessageRecorder out;
    TermContext ctx;
    ctx.out = &out;
    ClockSetting clock;
    clock.ctx = &ctx;
    std::atomic<bool> enabled{false};
    clock.checkEnabled = &enabled;

    // While the option is off, the line is neither consumed nor printed.
    EXPECT_FALSE(clockCheck(clock, "ti=120000"));  // option off: the line is left alone
    enabled = true;
    EXPECT_FALSE(clockCheck(clock, "ti=12:00:00"));
    EXPECT_FALSE(clockCheck(clock, "ad=10s"));
    EXPECT_TRUE(out.messages().empty());

    // clockCheckAt ignores the enabled flag and takes a fixed PC time, so the output is exact. The
    // deltas are 500 and 1500 ms: 23:59:59 against 0.5 s folds across midnight.
    EXPECT_TRUE(clockCheckAt(clock, "ti=000000", 500));
    EXPECT_TRUE(clockCheckAt(clock, "ti=235959 x", 500));
    const auto lines = out.messages();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "time tgt=0.000 pc=0.500 delta=0.500");
    EXPECT_EQ(lines[1], "time tgt=86399.000 pc=0.500 delta=1.500");
    EXPECT_EQ(lines[2], "time delta=1.000 3601.000");
    EXPECT_EQ(clock.count, 0);
    EXPECT_EQ(clock.sumMs, 0);
}

TEST(ClockCheck, LocalTimeOfDayFollowsTheZone) {
    UtcZone zone;
    const std::time_t now = std::time(nullptr);
    const std::int64_t ms = localMsOfDay();
    // Under UTC, the local time of day is the epoch seconds modulo a day; 2000 ms of slack covers
    // the gap between the two clock reads.
    const std::int64_t expected = (now % 86400) * 1000;
    EXPECT_LE(std::llabs(foldDayDeltaMs(ms - expected)), 2000);
}

}  // namespace
