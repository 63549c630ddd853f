// The Upload tab's progress line: sizes, times, the rate, and the share when the size is known.
#include "transfer/upload_progress.h"

#include <gtest/gtest.h>

namespace {

// The rate is bytes over elapsed time: 12345 B in 3000 ms gives 4.1 kB/s, 12345 of 41150 B is 30
// %, and the 28805 B still to come take about 7 s at that rate.
TEST(UploadProgress, TextForAnUnknownAndAKnownSize) {
    Catalogue texts;
    EXPECT_EQ(uploadProgressText(texts, 12345, 3000, std::nullopt), "12.3 kB received, 4.1 kB/s, 0:03 elapsed");
    EXPECT_EQ(uploadProgressText(texts, 12345, 3000, 41150),
              "12.3 kB of 41.2 kB (30 %), 4.1 kB/s, 0:03 elapsed, 0:07 left");
    // With zero elapsed time a rate is still shown: 500 B over one millisecond gives the 500 kB/s
    // expected here.
    EXPECT_EQ(uploadProgressText(texts, 500, 0, 500), "500 B of 500 B (100 %), 500 kB/s, 0:00 elapsed, 0:00 left");
    // More than the listing said (the file grew while logging): 100 %, nothing left.
    EXPECT_EQ(uploadProgressText(texts, 2000, 1000, 1000),
              "2.0 kB of 1.0 kB (100 %), 2.0 kB/s, 0:01 elapsed, 0:00 left");
    // Nothing yet: no rate, no time left to promise.
    EXPECT_EQ(uploadProgressText(texts, 0, 1500, 1000), "0 B of 1.0 kB (0 %), 0 B/s, 0:01 elapsed, ? left");
    // The language 'd' changes only the words; 999 B over 61 s rounds to 16 B/s.
    texts.language = 'd';
    EXPECT_EQ(uploadProgressText(texts, 999, 61000, std::nullopt), "999 B empfangen, 16 B/s, 1:01 vergangen");
}

// Under 1000 bytes are shown whole, under 100 kB with one decimal, then whole kB, then MB with two
// decimals and no larger unit; durations drop partial seconds (59999 ms is 0:59), show hours from
// one hour on, and show negative times as zero.
TEST(UploadProgress, SizesAndDurations) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    } sizes[] = {{0, "0 B"},         {999, "999 B"},     {1000, "1.0 kB"},     {99949, "99.9 kB"},
                 {100000, "100 kB"}, {999499, "999 kB"}, {1234567, "1.23 MB"}, {4000000000ull, "4000.00 MB"}};
    for (const auto& c : sizes) EXPECT_EQ(byteCountText(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(durationText(0), "0:00");
    EXPECT_EQ(durationText(59999), "0:59");
    EXPECT_EQ(durationText(754000), "12:34");
    EXPECT_EQ(durationText(3723000), "1:02:03");
    EXPECT_EQ(durationText(-5), "0:00");
}

// The name matches whether the listing gives name and extension as separate upper-case words or
// the full name before a tab, with leading spaces and a trailing carriage return allowed; a wrong
// name or extension, a missing or non-numeric size, a time stamp line or an empty name yield no
// size.
TEST(UploadProgress, TheSizeComesFromACardListingLineOfThatFile) {
    struct Case {
        const char* line;
        const char* name;
        std::optional<std::uint64_t> size;
    } cases[] = {
        {"VORNLOG  ADC 49380", "vornlog.adc", 49380},
        {"vornlog.adc\t1200", "vornlog.adc", 1200},
        {"  TOUR_UP ADC 77\r", "tour_up.adc", 77},
        {"VORNLOG ADC 49380", "other.adc", std::nullopt},
        {"VORNLOG TXT 49380", "vornlog.adc", std::nullopt},
        {"VORNLOG ADC", "vornlog.adc", std::nullopt},
        {"VORNLOG ADC 12k", "vornlog.adc", std::nullopt},
        {">2024:03:01 10:00:00\t1", "vornlog.adc", std::nullopt},
        {"VORNLOG ADC 5", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(cardListingSize(c.line, c.name), c.size) << c.line;
}

}  // namespace
