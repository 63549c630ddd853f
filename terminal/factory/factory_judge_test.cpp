// The factory test's judge: each board line against its check, the bounds of every read, and the
// rule that a failed check stays failed until the next reset.
#include "factory/factory_judge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/date_text.h"

namespace {

using Lines = std::vector<std::string>;

// Every clock line is rendered from this value, and the same value is passed as now, so the clock
// cases hold in any time zone.
constexpr std::time_t kNow = 1'797'000'000;  // an injected PC clock

// Collects what a run of lines produced, in order. sounds keeps one entry per line that asked for
// a sound. changes counts lines whose verdict set changed, not single state changes, so one line
// that turns two checks counts once.
struct Judged {
    FactoryChecks checks;
    Lines messages;
    Lines commands;
    std::vector<FactorySound> sounds;
    int changes = 0;
};

// Feeds the lines one after another into factoryJudgeLine on one FactoryChecks, so states, the
// channel mask and the retry count carry over as in a live run. start lets a test begin from
// prepared states, such as every S check passed.
Judged judgeAll(const Lines& lines, char model, bool window = true, std::time_t now = kNow, FactoryChecks start = {}) {
    Judged j;
    j.checks = start;
    for (const std::string& line : lines) {
        FactoryVerdict v = factoryJudgeLine(j.checks, line, model, window, now);
        j.messages.insert(j.messages.end(), v.messages.begin(), v.messages.end());
        j.commands.insert(j.commands.end(), v.commands.begin(), v.commands.end());
        if (v.sound != FactorySound::None) j.sounds.push_back(v.sound);
        if (v.changed) ++j.changes;
    }
    return j;
}

// A data record is '>' first, then the date stamp and three tab-separated values. The cases below
// show which values each model judges: E only the third (a2), F all three (a0, a1, a12), and S the
// first two (a0, a1).
std::string record(long v1, long v2, long v3) {
    return ">2026:12:16 09:00:00\t" + std::to_string(v1) + "\t" + std::to_string(v2) + "\t" + std::to_string(v3);
}

// The board's clock line for a time `offset` seconds from the PC's.
std::string clockLine(std::time_t now, int offset) {
    // offset moves the stated time against now; -3 gives a board three seconds behind the PC.
    const LocalTime t = localTimeOf(now + offset);
    char line[40];
    std::snprintf(line, sizeof line, "%04d:%02d:%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return line;
}

std::string resolutionLine(int channel, double mv, double bits) {
    char line[80];
    // mV fills an 8-character field and bits a 5-character one, so channel 7 at 25.4 mV and 18.5
    // bits gives "a07: pivot=0     25.4mV  18.5bits". The judge reads its number from the 8
    // characters before mV.
    std::snprintf(line, sizeof line, "a%02d: pivot=0 %8.1fmV %5.1fbits", channel, mv, bits);
    return line;
}

// The sixteen good resolution lines of the fixture.
Lines goodResolution() {
    Lines lines;
    for (int c = 0; c < 16; ++c)
        lines.push_back(resolutionLine(c, c == 0 ? 1000.4 : c == 1 ? 238.4 : c % 2 ? 25.4 : 63.4, 18.5));
    return lines;
}

TEST(FactoryJudge, DataRecordsByModel) {
    struct Case {
        const char* what;
        char model;
        Lines lines;
        bool window;
        int state;
        Lines messages;
    };
    // The expected lines give the inclusive bounds: for E, the third value 476 to 528; for F, a0
    // 5000 to 5400, a1 55000 to 59000 and a12 1233 to 1248; for S, a0 970 to 1030 and a1 226 to
    // 250. A record out of range on several values prints one line each, in value order.
    const Case cases[] = {
        {"E value 3 = 500 passes", 'E', {record(205, 2250, 500)}, true, kCheckPassed, {}},
        {"E value 3 = 530 fails in the window",
         'E',
         {record(205, 2250, 530)},
         true,
         kCheckFailed,
         {"Error 0: a2 1240 mV 476<= 530 <= 528"}},
        {"E value 3 = 530 after the window: no line, still red",
         'E',
         {record(205, 2250, 530)},
         false,
         kCheckFailed,
         {}},
        {"E bounds are inclusive", 'E', {record(0, 0, 476), record(0, 0, 528)}, true, kCheckPassed, {}},
        {"F three ranges", 'F', {record(5200, 57000, 1240)}, true, kCheckPassed, {}},
        {"F a1 low",
         'F',
         {record(5200, 54999, 1240)},
         true,
         kCheckFailed,
         {"Error 0: a1 2200 mV 55000<= 54999 <= 59000"}},
        {"F a12 high and a0 low",
         'F',
         {record(4999, 57000, 1249)},
         true,
         kCheckFailed,
         {"Error 0: a0 200 mV 5000<= 4999 <= 5400", "Error 0: a12 1240 mV 1233<= 1249 <= 1248"}},
        {"S two ranges", 'S', {record(1000, 238, 25)}, true, kCheckPassed, {}},
        {"S a0 high",
         'S',
         {record(1031, 238, 25)},
         true,
         kCheckFailed,
         {"Error 0: a0 970<1000<1030 mV 970<= 1031 <= 1030"}},
        {"S a1 low", 'S', {record(1000, 225, 25)}, true, kCheckFailed, {"Error 0: a1 226<238<250 mV 226<= 225 <= 250"}},
        {"a missing value reads 0",
         'E',
         {">2026:12:16 09:00:00\t205\t2250"},
         true,
         kCheckFailed,
         {"Error 0: a2 1240 mV 476<= 0 <= 528"}},
        {"no tab: no record", 'E', {">2026:12:16 09:00:00 205 2250 530"}, true, kCheckUnjudged, {}},
        {"no '>': no record", 'E', {"2026:12:16\t205\t2250\t530"}, true, kCheckUnjudged, {}},
    };
    // Each case starts from fresh checks, so no case depends on the one before.
    for (const Case& c : cases) {
        const Judged j = judgeAll(c.lines, c.model, c.window);
        EXPECT_EQ(j.checks.state[kCheckFileData], c.state) << c.what;
        EXPECT_EQ(j.messages, c.messages) << c.what;
    }
}

// A record out of range is not undone by good records after it (a run whose third of 25 records
// is bad ends red); nor is any other failed check turned green by a later good line.
TEST(FactoryJudge, AFailedCheckStaysRedUntilTheReset) {
    Lines run;
    // Only record index 2 is out of range. 502 lies inside 476 to 528, so the 22 good records
    // after it test that a failure is never undone.
    for (int i = 0; i < 25; ++i) run.push_back(record(205, 2250, i == 2 ? 530 : 502));
    Judged j = judgeAll(run, 'E');
    EXPECT_EQ(j.checks.state[kCheckFileData], kCheckFailed);
    EXPECT_EQ(j.messages, Lines{"Error 0: a2 1240 mV 476<= 530 <= 528"});
    // value keeps what decided the failure, the bad record's 530, not the last record read.
    EXPECT_EQ(j.checks.value[kCheckFileData], "a2 1240 mV=530");

    struct Case {
        const char* what;
        char model;
        Lines lines;
        int check;
    };
    // In each pair the first line fails the check and the second would pass it on fresh checks, so
    // the red must come from the first line.
    const Case cases[] = {
        {"dr=3 then dr=0", 'E', {"dr=3 de=0 ad=0 dg=0", "dr=0 de=0 ad=0 dg=0"}, kCheckDisk},
        {"listing 999 then 1000", 'S', {"VORNRS2 TXT 999", "VORNRS2 TXT 1000"}, kCheckListing},
        {"delta 13 then 16",
         'F',
         {"res a12 min=1 max=2 delta=7 13 bits", "res a12 min=1 max=2 delta=7 16 bits"},
         kCheckResolution},
        {"ad=5 then ad=0", 'E', {"dr=0 de=0 ad=5 dg=0", "dr=0 de=0 ad=0 dg=0"}, kCheckInterval},
        {"clock 3 s off then right", 'E', {clockLine(kNow, -3), clockLine(kNow, 0)}, kCheckClock},
        {"t=40 then t=24", 'F', {"t=40", "t=24"}, kCheckTemperature},
        {"v=12.6 then v=12.1", 'S', {"t=24 v=12.6", "t=24 v=12.10"}, kCheckTemperature},
    };
    for (const Case& c : cases) {
        j = judgeAll(c.lines, c.model);
        EXPECT_EQ(j.checks.state[static_cast<std::size_t>(c.check)], kCheckFailed) << c.what;
    }
    // A passed check still turns red on a bad line.
    j = judgeAll({"dr=0 de=0 ad=0 dg=0", "dr=2 de=0 ad=0 dg=0"}, 'E');
    EXPECT_EQ(j.checks.state[kCheckDisk], kCheckFailed);
    // The reset makes every check unjudged again.
    factoryResetChecks(j.checks);
    for (int s : j.checks.state) EXPECT_EQ(s, kCheckUnjudged);
}

TEST(FactoryJudge, CardListingIntervalAndSummary) {
    struct Case {
        const char* line;
        char model;
        int check;
        int state;
    };
    // One line may judge two checks: "dr=0 de=0 ad=0 dg=0" passes the disk check by dr and the
    // interval check by ad. The listing passes at 0 and 1000 and fails at 999. Resolution bits
    // pass from 14 to 16. Temperature passes at 15 and 24 and fails at 14 and 35.
    const Case cases[] = {
        {"dr=0 de=0 ad=0 dg=0", 'E', kCheckDisk, kCheckPassed},
        {"dr=0 de=0 ad=0 dg=0", 'E', kCheckInterval, kCheckPassed},
        {"dr=3 de=0 ad=0 dg=0", 'E', kCheckDisk, kCheckFailed},
        {"dr=0 de=0 ad=12 dg=0", 'E', kCheckInterval, kCheckFailed},
        {"dr=0 de=0 ad=0", 'E', kCheckInterval, kCheckPassed},  // at the line's end
        {"dr=0 de=0 ad=0x", 'E', kCheckInterval, kCheckFailed},
        {"VORNRS2 TXT 1000", 'S', kCheckListing, kCheckPassed},
        {"VORNRS2 TXT 0", 'S', kCheckListing, kCheckPassed},
        {"VORNRS2 TXT 999", 'S', kCheckListing, kCheckFailed},
        {"res a12 min=1236 max=1243 delta=7 16 bits", 'F', kCheckResolution, kCheckPassed},
        {"res a12 min=1236 max=1243 delta=7 14 bits", 'F', kCheckResolution, kCheckPassed},
        {"res a12 min=1236 max=1243 delta=7 13 bits", 'F', kCheckResolution, kCheckFailed},
        {"res a12 min=1236 max=1243 delta=7 17 bits", 'F', kCheckResolution, kCheckFailed},
        {"t=24", 'F', kCheckTemperature, kCheckPassed},
        {"t=15", 'F', kCheckTemperature, kCheckPassed},
        {"t=14", 'F', kCheckTemperature, kCheckFailed},
        {"t=35", 'F', kCheckTemperature, kCheckFailed},
        {"t=24", 'S', kCheckTemperature, kCheckFailed},  // model S needs the supply too
    };
    for (const Case& c : cases) {
        const Judged j = judgeAll({c.line}, c.model);
        EXPECT_EQ(j.checks.state[static_cast<std::size_t>(c.check)], c.state) << c.line;
        // changes is 1 even where a line sets two checks, since it counts verdicts that changed,
        // one per line.
        EXPECT_EQ(j.changes, 1) << c.line;
    }
}

TEST(FactoryJudge, SupplyOfModelS) {
    struct Case {
        const char* line;
        int state;
        Lines messages;
    };
    // The supply bounds are inclusive from 11.0 to 12.5 and print with three decimals. "v=" with
    // no number, and a temperature out of range, fail without an error line.
    const Case cases[] = {
        {"t=24 v=12.10", kCheckPassed, {}},
        {"t=24 v=11.0", kCheckPassed, {}},
        {"t=24 v=12.5", kCheckPassed, {}},
        {"t=24 v=12.6", kCheckFailed, {"Error 6: v= 11.000<= 12.600 <= 12.500"}},
        {"t=24 v=10.95", kCheckFailed, {"Error 6: v= 11.000<= 10.950 <= 12.500"}},
        {"t=24 v=", kCheckFailed, {}},
        {"t=40 v=12.10", kCheckFailed, {}},
    };
    for (const Case& c : cases) {
        const Judged j = judgeAll({c.line}, 'S');
        EXPECT_EQ(j.checks.state[kCheckTemperature], c.state) << c.line;
        EXPECT_EQ(j.messages, c.messages) << c.line;
    }
}

TEST(FactoryJudge, ClockWithinTwoSeconds) {
    struct Case {
        int offset;
        int state;
    };
    // The board may be up to two seconds behind or ahead. Three seconds either way, or an hour,
    // fails.
    const Case cases[] = {{0, kCheckPassed}, {-1, kCheckPassed}, {-2, kCheckPassed},  {-3, kCheckFailed},
                          {2, kCheckPassed}, {3, kCheckFailed},  {3600, kCheckFailed}};
    for (const Case& c : cases) {
        const Judged j = judgeAll({clockLine(kNow, c.offset)}, 'E', true, kNow);
        EXPECT_EQ(j.checks.state[kCheckClock], c.state) << c.offset;
    }
    // A line that begins like a date but states none fails.
    EXPECT_EQ(judgeAll({"2026"}, 'E').checks.state[kCheckClock], kCheckFailed);
}

TEST(FactoryJudge, ResolutionPerChannel) {
    struct Row {
        int channel;
        double mv;
        long lower;
        long upper;
        long expected;
    };
    // Each row gives a channel's inclusive mV bounds and the nominal value printed after the
    // tilde. lower - 1, lower, upper and upper + 1 probe both edges.
    const Row rows[] = {
        {0, 1000.4, 970, 1030, 1000}, {1, 238.4, 226, 250, 238}, {7, 25.4, 22, 28, 25}, {8, 63.4, 60, 66, 63}};
    for (const Row& r : rows) {
        char label[64];
        std::snprintf(label, sizeof label, "Error 3: a%d ~ %ld mV", r.channel, r.expected);
        for (long value : {r.lower - 1, r.lower, r.upper, r.upper + 1}) {
            const Judged j = judgeAll({resolutionLine(r.channel, static_cast<double>(value), 18.5)}, 'S');
            const bool inside = value >= r.lower && value <= r.upper;
            // A passing channel only sets its bit in channelMask and leaves the check unjudged.
            // One channel out of range turns the whole check red and leaves its bit clear.
            EXPECT_EQ(j.checks.state[kCheckResolution], inside ? kCheckUnjudged : kCheckFailed)
                << r.channel << " " << value;
            EXPECT_EQ(j.checks.channelMask, inside ? 1u << r.channel : 0u) << r.channel << " " << value;
            if (!inside) {
                ASSERT_EQ(j.messages.size(), 1u);
                EXPECT_EQ(j.messages[0], std::string(label) + " " + std::to_string(r.lower) +
                                             "<= " + std::to_string(value) + " <= " + std::to_string(r.upper));
            }
        }
    }
    // Bits from 16 to 22.
    for (double bits : {15.9, 16.0, 22.0, 23.0}) {
        const Judged j = judgeAll({resolutionLine(3, 25.4, bits)}, 'S');
        // At the tested points, 15.9 and 23.0 fail, while 16.0 and 22.0 pass.
        const bool inside = bits >= 16 && bits < 23;
        EXPECT_EQ(j.checks.state[kCheckResolution], inside ? kCheckUnjudged : kCheckFailed) << bits;
        if (!inside) {
            ASSERT_EQ(j.messages.size(), 1u);
            // rfind at position 0 tests that the message begins with this text, leaving the
            // printed bits value open.
            EXPECT_EQ(j.messages[0].rfind("Error 3: a3 res >=16 bits 16<= ", 0), 0u) << j.messages[0];
        }
    }
    // The mask complete: green.
    Judged j = judgeAll(goodResolution(), 'S');
    // The check turns green only when the sixteenth line sets the last bit of kAllChannels.
    EXPECT_EQ(j.checks.channelMask, kAllChannels);
    EXPECT_EQ(j.checks.state[kCheckResolution], kCheckPassed);
    EXPECT_TRUE(j.messages.empty());
    // Channel 7 misread: red, and the others do not turn it green.
    Lines misread = goodResolution();
    misread[7] = resolutionLine(7, 37.9, 18.5);
    j = judgeAll(misread, 'S');
    EXPECT_EQ(j.checks.state[kCheckResolution], kCheckFailed);
    // 37.9 mV is printed as 37: the fraction is dropped, not rounded.
    EXPECT_EQ(j.messages, Lines{"Error 3: a7 ~ 25 mV 22<= 37 <= 28"});
}

// Lines too short or too odd for the check they resemble change no state and print nothing.
TEST(FactoryJudge, ShortAndMalformedLinesChangeNothing) {
    const Lines lines = {
        ": pivot=",
        "7: pivot=0 25.4mV 18.5bits",         // one character before the marker
        "ab: pivot=0     25.4mV  18.5bits",   // no channel number
        "a16: pivot=0     25.4mV  18.5bits",  // no such channel
        "a07: pivot=0",                       // neither mV nor bits
        "a07: pivot=0 25mV 18.5bits",         // no number in the 8 characters before mV
        "a07: pivot=0     25.4mV",            // no bits
        "a07: pivot=0     25.4mV 18bits",     // bits too close
        "a07: pivot=0 xxxxxxxxmV  18.5bits",  // no number before mV
        "mV a07: pivot=0 bits",
        "VORNRS2 TXT",
        "VORNRS2 TXT ",
        "VORNRS2 TXT x",
        "ad=",
        "ad= 0",
        "xad=",
        "dr=",
        "dr=x",
        "t=",
        "t=warm",
        "res a12 delta=",
        "res a12 delta=7",
        "res a12 delta=7 ",
        "res a12",
        ">",
        "",
        "endTst",
    };
    // Every line is tried under all three models, since each model judges a different set of
    // checks.
    for (char model : {'E', 'F', 'S'})
        for (const std::string& line : lines) {
            const Judged j = judgeAll({line}, model);
            for (int i = 0; i < kCheckCount; ++i)
                EXPECT_EQ(j.checks.state[static_cast<std::size_t>(i)], kCheckUnjudged)
                    << "'" << line << "' check " << i;
            EXPECT_EQ(j.checks.channelMask, 0u) << line;
            EXPECT_TRUE(j.messages.empty()) << line;
            // changes 0 also means no verdict asked for a repaint.
            EXPECT_EQ(j.changes, 0) << line;
            EXPECT_TRUE(j.sounds.empty()) << line;
        }
}

// Every check shown for S is passed and all sixteen channel bits are set. The listing, shown for
// no model, stays unjudged.
FactoryChecks passedForS() {
    FactoryChecks c;
    for (int i = 0; i < kCheckCount; ++i)
        if (factoryCheckShown(i, 'S')) c.state[static_cast<std::size_t>(i)] = kCheckPassed;
    c.channelMask = kAllChannels;
    return c;
}

TEST(FactoryJudge, EndMarkerOfModelS) {
    // Every check passed: the beep.
    Judged j = judgeAll({"endTstS"}, 'S', true, kNow, passedForS());
    EXPECT_EQ(j.sounds, std::vector<FactorySound>{FactorySound::Beep});
    EXPECT_TRUE(j.commands.empty());

    // Only the resolution failed: one more resolution run, then the verdict of that run.
    FactoryChecks c = passedForS();
    c.state[kCheckResolution] = kCheckFailed;
    j = judgeAll({"endTstS"}, 'S', true, kNow, c);
    EXPECT_TRUE(j.sounds.empty());
    // Only a failed resolution gets a second run: the command reruns it and ends by asking the
    // board to echo the end marker again. The check goes back to unjudged, its mask to 0, and
    // retryCount records the retry.
    EXPECT_EQ(j.commands, Lines{"ar;ec endTstS"});
    EXPECT_EQ(j.checks.state[kCheckResolution], kCheckUnjudged);
    EXPECT_EQ(j.checks.channelMask, 0u);
    EXPECT_EQ(j.checks.retryCount, 1);
    Lines retry = goodResolution();
    retry.push_back("endTstS");
    // Both follow-ups start from the retried checks, where retryCount is 1, so the second end
    // marker gives a verdict and sends no further command, even when a7 fails again.
    Judged good = judgeAll(retry, 'S', true, kNow, j.checks);
    EXPECT_EQ(good.sounds, std::vector<FactorySound>{FactorySound::Beep});
    EXPECT_TRUE(good.commands.empty());
    Lines bad = goodResolution();
    bad[7] = resolutionLine(7, 37.9, 18.5);
    bad.push_back("endTstS");
    Judged failed = judgeAll(bad, 'S', true, kNow, j.checks);
    EXPECT_EQ(failed.sounds, std::vector<FactorySound>{FactorySound::Error});
    EXPECT_TRUE(failed.commands.empty());

    // Another check failed, or one unjudged: the error sound at once.
    c = passedForS();
    c.state[kCheckResolution] = kCheckFailed;
    c.state[kCheckClock] = kCheckFailed;
    EXPECT_EQ(judgeAll({"endTstS"}, 'S', true, kNow, c).sounds, std::vector<FactorySound>{FactorySound::Error});
    c = passedForS();
    c.state[kCheckFileData] = kCheckUnjudged;
    EXPECT_EQ(judgeAll({"endTstS"}, 'S', true, kNow, c).sounds, std::vector<FactorySound>{FactorySound::Error});
    // The listing (shown for no model) does not count.
    c = passedForS();
    c.state[kCheckListing] = kCheckFailed;
    EXPECT_EQ(judgeAll({"endTstS"}, 'S', true, kNow, c).sounds, std::vector<FactorySound>{FactorySound::Beep});
}

TEST(FactoryJudge, ShownChecksAndStatusDump) {
    // Lists which models show each check, in check order: the listing is shown for none,
    // resolution and temperature only for F and S, and '2' and 'X' show no check.
    const char* shown[] = {"EFS", "EFS", "", "FS", "EFS", "EFS", "FS"};
    for (int i = 0; i < kCheckCount; ++i)
        for (char model : {'E', 'F', 'S', '2', 'X'})
            EXPECT_EQ(factoryCheckShown(i, model), std::string(shown[i]).find(model) != std::string::npos)
                << i << model;
    FactoryChecks c;
    c.state = {2, 1, 0, 2, 2, 1, 0};
    EXPECT_EQ(factoryStatusDump(c),
              (Lines{"2 file data", "1 disk dr=0", "0 vornrs232.txt 0/1000", "2 res a12", "2 ad=0", "1 rtc", "0 t="}));
    EXPECT_FALSE(factoryAllShownPassed(c, 'E'));
    c.state = {2, 2, 0, 0, 2, 2, 0};
    // E passes with checks 2, 3 and 6 unjudged, since E shows none of them. F shows resolution and
    // temperature, so the same states fail it.
    EXPECT_TRUE(factoryAllShownPassed(c, 'E'));
    EXPECT_FALSE(factoryAllShownPassed(c, 'F'));
    EXPECT_FALSE(factoryAllShownPassed(c, '2'));  // no checks: never a pass
}

// The end of a run: a shown check still unjudged fails as "no answer"; a verdict already given and a
// check the model does not show stay as they are.
TEST(FactoryJudge, UnansweredChecksFailAtTheEnd) {
    FactoryChecks c;
    // For F, checks 3, 5 and 6 are shown and unjudged. The listing, also unjudged, is not shown
    // and stays 0.
    c.state = {2, 1, 0, 0, 2, 0, 0};
    EXPECT_FALSE(factoryAllShownJudged(c, 'F'));
    EXPECT_TRUE(factoryFailUnanswered(c, 'F'));
    EXPECT_EQ(c.state, (std::array<int, kCheckCount>{2, 1, 0, 1, 2, 1, 1}));
    EXPECT_EQ(c.noAnswer, (std::array<bool, kCheckCount>{false, false, false, true, false, true, true}));
    EXPECT_TRUE(factoryAllShownJudged(c, 'F'));
    // A second call finds nothing unjudged and reports no change.
    EXPECT_FALSE(factoryFailUnanswered(c, 'F'));
    // A late answer cannot turn a check that had no answer green.
    factoryJudgeLine(c, "t=24", 'F', false, 0);
    EXPECT_EQ(c.state[kCheckTemperature], kCheckFailed);
}

}  // namespace
