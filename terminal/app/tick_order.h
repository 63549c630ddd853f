// The order of the features' steps within each stage of the main window's 100 ms tick
// (core/feature_host.h): lower values run first. Early: the factory test's countdowns (one that
// expired ends the tick). Main: the phone book window's watch, then the online state machine.
//
#pragma once

namespace tick_order {
inline constexpr int kFactoryCountdowns = 100;  // TickStage::Early
inline constexpr int kPhoneBookWatch = 100;     // TickStage::Main
inline constexpr int kOnlineStep = 200;         // TickStage::Main
}  // namespace tick_order
