/*
 * Runs one factory test through three entry points: factoryStart on the GUI thread resets the
 * checks, arms the counters and sends the date and time with the model's commands, factoryTick
 * counts 100 ms ticks down and sends the second step, and factoryLine on the receive thread feeds
 * each line to the judge. Every entry point changes the shared state only under test.mutex and
 * calls the hooks (print, send, repaint, sound) after releasing it. A run ends through finishRun,
 * reached from either thread, and the reported flag lets only the first caller write the report
 * and summary.
 */
#include "factory/factory_run.h"

#include <cstdio>

#include "core/date_text.h"

namespace {

// Without a clock hook the PC's own time is used.
std::time_t nowOf(const FactoryTest& test) { return test.now ? test.now() : std::time(nullptr); }

// Without a model hook the test behaves as for model S.
char currentModel(const FactoryTest& test) { return test.modelLetter ? test.modelLetter() : 'S'; }

// Without a context or an output the line is dropped.
void print(FactoryTest& test, const std::string& line) {
    if (test.ctx && test.ctx->out) test.ctx->out->termMessage(line);
}

// Returns a copy, or an empty catalogue when there is no context or no texts.
Catalogue textsOf(const FactoryTest& test) { return test.ctx && test.ctx->texts ? *test.ctx->texts : Catalogue{}; }

// Nothing is sent while there is no receive side or no link, so tests without a board run the same
// code.
void send(FactoryTest& test, const std::string& command) {
    if (test.ctx && test.ctx->rx && test.ctx->rx->link) sendCommand(*test.ctx->rx, command);
}

void repaint(FactoryTest& test) {
    if (test.repaint) test.repaint();
}

// How many end markers a command asks the board for.
int markersIn(const std::string& command) {
    // Searching again from p + 1 counts every occurrence, so a command holding the marker twice
    // owes two markers.
    int count = 0;
    for (std::size_t p = command.find(kFactoryEndMarker); p != std::string::npos;
         p = command.find(kFactoryEndMarker, p + 1))
        ++count;
    return count;
}

// Ends the running test once: the checks still unjudged fail as "no answer", then the report line
// is written and the summary printed, all from one copy of the states.
void finishRun(FactoryTest& test) {
    // The run's state is copied under the lock, and everything after the block works on that copy,
    // so a line judged meanwhile cannot make the lamp, the report and the summary disagree.
    FactoryReport report;
    bool changed = false;
    {
        std::lock_guard lock(test.mutex);
        // No run (runModel 0) or an earlier finish makes this a no-op, so a silence on the tick
        // and a last line on the receive thread racing here give one report.
        if (test.runModel == 0 || test.reported) return;
        test.reported = true;
        changed = factoryFailUnanswered(test.checks, test.runModel);
        report.when = test.startedAt;
        report.model = test.runModel;
        report.checks = test.checks;
    }
    // Repainted outside the lock, and only when unjudged checks were turned into failures.
    if (changed) repaint(test);
    // The board text hook is called outside the lock; without it the board column is empty.
    report.board = test.boardText ? test.boardText() : std::string();
    report.passed = factoryAllShownPassed(report.checks, report.model);
    const Catalogue texts = textsOf(test);
    // An empty path skips the file, but the summary is still printed.
    if (!test.reportPath.empty()) {
        const ReportWrite written = factoryReportAppend(test.reportPath, report);
        // A failed write prints the write error with the path, and the pass or fail summary still
        // follows.
        if (!written.ok && test.ctx && test.ctx->out)
            termMessagef(*test.ctx->out, "%s %s", msgText(texts, "MerWrite").c_str(), test.reportPath.c_str());
    }
    if (report.passed) {
        print(test, msgFormat(texts, "MftPass", report.board.c_str()));
        return;
    }
    std::string failed;
    // Lists each check shown for the model that did not pass, joined by ", ", for example "file
    // data" or "file data, rtc"; a check that ended without an answer gets the no-answer text
    // after a colon.
    for (int i = 0; i < kCheckCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (!factoryCheckShown(i, report.model) || report.checks.state[k] == kCheckPassed) continue;
        if (!failed.empty()) failed += ", ";
        failed += factoryCheckName(i);
        if (report.checks.noAnswer[k]) failed += ": " + msgText(texts, "MftNoAnswer");
    }
    print(test, msgFormat(texts, "MftFail", report.board.c_str(), failed.c_str()));
}

}  // namespace

// The serial text for model S is the two-digit year then the two-digit month of the PC's local
// time, so a run in December 2026 ends in "sn=p77=2612".
std::string factoryStartCommands(char model, std::time_t now) {
    switch (model) {
    case 'E':
        return ";st;z;a4=a;ad=100ms;fo=1;go";
    case 'F':
        return ";st;z;rx=1;a12=a*3.814685+0,2;ad=100ms;fo=1;go";
    case 'S': {
        const LocalTime t = localTimeOf(now);
        char serial[32];
        std::snprintf(serial, sizeof serial, ";sn=p77=%02d%02d", t.year % 100, t.month);
        return std::string(";st;z;ad=100ms;go;wt 500;rm -f vornlog.adc") + serial;
    }
    default:
        // An empty text is how factoryStart learns that the model has no test.
        return {};
    }
}

// Model S sends two lines, and each carries the end marker, so the second step owes two markers
// before any retry.
std::vector<std::string> factoryStepCommands(char model) {
    switch (model) {
    case 'E':
        return {"st;up vornlog.adc;ls;z;rx=1;d"};
    case 'F':
        return {"st;up vornlog.adc;ls;ar12;t;z;rx=1;d"};
    case 'S':
        return {"st;up vornlog.adc;ls;ar;t;z;d;ec endTstS", "ar;ec endTstS"};
    default:
        return {};
    }
}

// Only the check states are reset here; the run fields (runModel, counters, reported) keep their
// values until factoryStart sets them.
void factoryReset(FactoryTest& test) {
    {
        std::lock_guard lock(test.mutex);
        factoryResetChecks(test.checks);
    }
    repaint(test);
}

// The model and the time are read before the reset so the start commands, startedAt and lastModel
// all use the same values.
void factoryStart(FactoryTest& test) {
    const char model = currentModel(test);
    const std::time_t now = nowOf(test);
    const std::string commands = factoryStartCommands(model, now);
    // The checks are reset before anything is sent, so that no early answer is wiped.
    factoryReset(test);
    {
        std::lock_guard lock(test.mutex);
        test.errorWindow = test.timing.startWindow;
        // A model without commands gets no countdown, so no second step is ever sent; with the
        // default timing, model S waits 25 ticks and models E and F wait 70.
        test.stepCountdown = commands.empty() ? 0 : model == 'S' ? test.timing.countdownS : test.timing.countdownEF;
        // runModel 0 for a model without a test keeps finishRun from ever writing a report for it.
        test.runModel = commands.empty() ? 0 : model;
        test.stepTwoSent = false;
        test.quietTicks = 0;
        test.markersOwed = 0;
        test.endsOnMarkers = false;
        test.reported = false;
        test.startedAt = now;
        test.lastModel = model;
    }
    // The date and time are sent even when the model has no commands.
    sendDateTime(test.clock, 0, commands);
    if (commands.empty()) print(test, msgFormat(textsOf(test), "MftNoModel", std::string(1, model).c_str()));
}

// Each counter is decremented only while positive, so a counter at 0 stays there and reports
// nothing.
bool factoryTick(FactoryTest& test) {
    bool windowEnded = false;
    bool stepDue = false;
    bool silent = false;
    std::vector<std::string> commands;
    {
        std::lock_guard lock(test.mutex);
        if (test.errorWindow > 0 && --test.errorWindow == 0) windowEnded = true;
        // The step's own window of 50 ticks replaces whatever remained of the start window of 130
        // ticks.
        if (test.stepCountdown > 0 && --test.stepCountdown == 0) {
            stepDue = true;
            test.errorWindow = test.timing.stepWindow;
            test.stepTwoSent = true;
            test.quietTicks = 0;
            commands = factoryStepCommands(test.runModel);
            // Owed before anything is sent, so that the quickest answer finds its count.
            for (const std::string& command : commands) test.markersOwed += markersIn(command);
            // Models E and F ask for no marker, so their run ends once every shown check is judged
            // instead.
            test.endsOnMarkers = test.markersOwed > 0;
        } else if (test.stepTwoSent && test.runModel != 0 && !test.reported) {
            silent = ++test.quietTicks >= test.timing.answerWindow;
        }
    }
    // The step commands are sent after the lock is released, and the tick reports true even if the
    // error window did not end on it.
    if (stepDue) {
        for (const std::string& command : commands) send(test, command);
        return true;
    }
    // finishRun takes the mutex itself, so it must be called after the block above.
    if (silent) finishRun(test);
    return windowEnded;
}

// Without the lamp the line is not judged at all and cannot end a run.
void factoryLine(FactoryTest& test, const std::string& line) {
    if (!test.lampShown.load()) return;
    const char model = currentModel(test);
    const std::time_t now = nowOf(test);
    FactoryVerdict verdict;
    bool ended = false;
    {
        std::lock_guard lock(test.mutex);
        // The judge is told whether the error window is still open.
        verdict = factoryJudgeLine(test.checks, line, model, test.errorWindow > 0, now);
        // Lines that arrive before the second step are judged but never count toward the end of
        // the run.
        if (test.runModel != 0 && !test.reported && test.stepTwoSent) {
            test.quietTicks = 0;
            // Commands the judge sends back add their markers before they are sent. For example,
            // model S owes 2 after the second step, a resolution retry raises that to 3, and the
            // run ends on the third marker.
            for (const std::string& command : verdict.commands) test.markersOwed += markersIn(command);
            // A stray marker with nothing owed leaves the count at 0 rather than below.
            if (verdict.endMarker && test.markersOwed > 0) --test.markersOwed;
            ended = test.endsOnMarkers ? verdict.endMarker && test.markersOwed == 0
                                       : factoryAllShownJudged(test.checks, test.runModel);
        }
    }
    // The hooks run outside the lock in this order, and finishRun comes last, so the summary is
    // always the final message of a run.
    for (const std::string& message : verdict.messages) print(test, message);
    for (const std::string& command : verdict.commands) send(test, command);
    if (verdict.changed) repaint(test);
    if (verdict.sound != FactorySound::None && test.sound) test.sound(verdict.sound);
    if (ended) finishRun(test);
}

// The first model seen differs from the initial lastModel of 0, so it also resets the checks.
void factoryModelSeen(FactoryTest& test, char model) {
    bool changed = false;
    {
        std::lock_guard lock(test.mutex);
        changed = model != test.lastModel;
        test.lastModel = model;
    }
    if (changed) factoryReset(test);
}

void factoryStatusDump(FactoryTest& test) {
    // The dump is built from a copy of the states taken under the lock, so printing does not hold
    // the mutex.
    for (const std::string& line : factoryStatusDump(factoryChecks(test))) print(test, line);
}

// The mutex is mutable so a copy can be taken through a const reference.
FactoryChecks factoryChecks(const FactoryTest& test) {
    std::lock_guard lock(test.mutex);
    return test.checks;
}
