// One factory test of a board in the test fixture, without windows: the start (date and time with
// the model's command text), the two tick counters (error window and step countdown), the second
// step's commands, the line consumer that feeds the judge (factory_judge.h), the status dump, the
// resets, the sound at the end of a model S test and the report of each run (factory_report.h).
//
// The GUI thread calls factoryStart, factoryTick, factoryReset and factoryStatusDump; the receive
// thread calls factoryLine. The state is guarded by one mutex; the hooks are called without it.
// The clock, the tick counts and the sound are injectable so that tests take no real seconds.
#pragma once

#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "config/clock_setting.h"
#include "core/term_context.h"
#include "factory/factory_judge.h"
#include "factory/factory_report.h"

// Tick counts of the test (100 ms ticks).
struct FactoryTiming {
    int startWindow = 130;   // error window after the start
    int stepWindow = 50;     // error window after the second step
    int countdownEF = 70;    // start to second step, models E and F
    int countdownS = 25;     // the same, model S
};

struct FactoryTest {
    TermContext* ctx = nullptr;   // out, texts, link, rx
    ClockSetting clock;           // sends the date and time that start the test
    FactoryTiming timing;

    // --- hooks (any may be empty) ---
    std::function<std::time_t()> now;                // the PC's clock; empty: std::time
    std::function<char()> modelLetter;               // the board's model letter
    std::function<std::string()> boardText;          // the board's identity line (report)
    std::function<void()> repaint;                   // the states changed (any thread)
    std::function<void(FactorySound)> sound;         // beep or error sound (any thread)
    std::string reportPath;                          // factory-test.csv; empty: no report

    // The consumer judges only while the lamp exists (the debug setting is on).
    std::atomic<bool> lampShown{false};

    // --- state, guarded by mutex ---
    mutable std::mutex mutex;
    FactoryChecks checks;
    int errorWindow = 0;
    int stepCountdown = 0;
    char runModel = 0;            // the model the running test was started for; 0: none runs
    bool stepTwoSent = false;
    bool reported = false;
    std::time_t startedAt = 0;
    char lastModel = 0;           // the model letter last seen (reset when it changes)

    FactoryTest() = default;
    FactoryTest(const FactoryTest&) = delete;
    FactoryTest& operator=(const FactoryTest&) = delete;
};

// The command text that follows the date and time at the start, and the second step's commands
// (model S sends two lines). Empty for a model without a test.
std::string factoryStartCommands(char model, std::time_t now);
std::vector<std::string> factoryStepCommands(char model);

// Button 891: reset, error window, countdown, then the date and time with the model's commands.
void factoryStart(FactoryTest& test);
// All checks unjudged, mask and retry count 0, no run; repaints.
void factoryReset(FactoryTest& test);
// One 100 ms tick: counts the error window and the step countdown down; runs the second step when
// the countdown runs out and ends the run (report) when the second step's window runs out.
// True when a counter ran out on this tick (the main window's tick ends there).
bool factoryTick(FactoryTest& test);
// One received line (receive thread).
void factoryLine(FactoryTest& test, const std::string& line);
// The board identified itself: a model letter other than the last one seen resets the test.
void factoryModelSeen(FactoryTest& test, char model);
// Prints the status dump (lamp 894).
void factoryStatusDump(FactoryTest& test);
// A copy of the check states (the lamp, tests).
FactoryChecks factoryChecks(const FactoryTest& test);
