// The order in which VornTerm's line handlers see each line the board sends (after the log).
//
// Each feature subscribes its handler to the receiver with one of these values; the receiver runs
// the handlers in ascending order, so this list is the one place that states who sees a line first.
// The gaps leave room for a new handler between two others.
#pragma once

namespace line_order {

constexpr int kUpload = 100;         // data upload into a file (also while that upload runs)
constexpr int kChannelValues = 200;  // channel page value lines
constexpr int kDataValues = 300;     // data page value lines
constexpr int kFactoryTest = 400;    // factory test
constexpr int kModem = 500;          // modem and network replies
constexpr int kBootBanner = 600;     // boot-loader banner (not during an upload into a file)
constexpr int kConfiguration = 700;  // configuration items, clock answer, board identity (same)

}  // namespace line_order
