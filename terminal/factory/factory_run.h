// One factory test of a board in the test fixture, without windows: the start (date and time with
// the model's command text), the two tick counters (error window and step countdown), the second
// step's commands, the line consumer that feeds the judge (factory_judge.h), the status dump, the
// resets, the sound at the end of a model S test and the report of each run (factory_report.h).
//
// A run ends once the board has answered its second step: for model S when every end marker it
// was asked for ("ec endTstS", the retry's included) has come back; for the models without an end
// marker when every check shown for the model has its verdict; for any model when the board has
// been silent for the answer window after the second step. Only then are the report line and the
// summary made: a check still unjudged fails as "no answer", so lamp, summary and report agree.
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
    int answerWindow = 100;  // silence after the second step that ends the run
};

struct FactoryTest {
    TermContext* ctx = nullptr;  // out, texts, link, rx
    ClockSetting clock;          // sends the date and time that start the test
    FactoryTiming timing;

    // --- hooks (any may be empty) ---
    std::function<std::time_t()> now;         // the PC's clock; empty: std::time
    std::function<char()> modelLetter;        // the board's model letter
    std::function<std::string()> boardText;   // the board's identity line (report)
    std::function<void()> repaint;            // the states changed (any thread)
    std::function<void(FactorySound)> sound;  // beep or error sound (any thread)
    std::string reportPath;                   // factory-test.csv; empty: no report

    // The consumer judges only while the lamp exists (the debug setting is on).
    std::atomic<bool> lampShown{false};

    // --- state, guarded by mutex ---
    mutable std::mutex mutex;
    FactoryChecks checks;
    int errorWindow = 0;
    int stepCountdown = 0;
    char runModel = 0;  // the model the running test was started for; 0: none runs
    bool stepTwoSent = false;
    int quietTicks = 0;          // ticks since the last line, once the second step is sent
    int markersOwed = 0;         // end markers asked for and not yet received
    bool endsOnMarkers = false;  // the second step asked for end markers (model S)
    bool reported = false;
    std::time_t startedAt = 0;
    char lastModel = 0;  // the model letter last seen (reset when it changes)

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
// One 100 ms tick: counts the error window and the step countdown down and runs the second step
// when the countdown runs out; ends the run (report) when the board has been silent for the answer
// window since. True when the error window or the step countdown ran out on this tick (the main
// window's tick ends there).
bool factoryTick(FactoryTest& test);
// One received line (receive thread); it may end the run (report).
void factoryLine(FactoryTest& test, const std::string& line);
// The board identified itself: a model letter other than the last one seen resets the test.
void factoryModelSeen(FactoryTest& test, char model);
// Prints the status dump (lamp 894).
void factoryStatusDump(FactoryTest& test);
// A copy of the check states (the lamp, tests).
FactoryChecks factoryChecks(const FactoryTest& test);
