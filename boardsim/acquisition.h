// The board's data logging as the factory test sees it: "go" starts sampling, "st" stops it and
// the records of the time between are appended to the data file on the card (the value of "an"),
// one line per sample interval ("ad"): "yyyy:mm:dd hh:mm:ss" and three values separated by tabs,
// the values a good board of that model measures in the test fixture.
#pragma once

#include "board_model.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::boardsim {

// The sample interval of an "ad" value ("100ms", "1s", "10s", "2m", "1h"); 1000 when unreadable.
std::int64_t sampleIntervalMs(std::string_view ad);

// A fixture fault: column `column` (1..3) of the records reads `value`; in every record, or only in
// the `onlyRecord`-th (from 1) of each logging run.
struct RecordOverride {
    int column = 1;
    long value = 0;
    long onlyRecord = 0;
};

// `count` records from `startMs` (board clock, calendar milliseconds) on, `intervalMs` apart.
std::string makeRecords(Model model, std::int64_t startMs, std::int64_t intervalMs, long count,
                        const std::vector<RecordOverride>& overrides = {});

// "K=V" or "K=V@N" (column 1..3, N from 1); false when malformed.
bool parseRecordOverride(std::string_view text, RecordOverride& out);

// "yyyy:mm:dd hh:mm:ss" of a calendar time in milliseconds.
std::string stampText(std::int64_t calendarMs);

}  // namespace vorn::boardsim
