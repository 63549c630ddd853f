// A Hayes-style modem in front of the simulated board (vornsim --modem): the PC talks to the
// modem's command state until a dial connects, then its bytes reach the board and the board's
// reach the PC; "+++" between two guard times returns to the command state, "ATH" hangs up.
//
// Pure: the run loop hands it the PC's bytes and the board's output with the time, and sends on
// what it returns; poll() runs the timers (connect delay, escape guard).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::boardsim {

struct ModemOptions {
    bool enabled = false;
    int connectMs = 500;  // --modem-connect-ms: from ATD to CONNECT
    bool busy = false;    // --modem-busy: every dial gets BUSY
    // --modem-result R: every dial ends after connectMs with the result R (ERROR, BUSY,
    // NO CARRIER, NO DIALTONE, NO ANSWER) instead of CONNECT; "silent": no result at all.
    std::string result;
    std::string number;   // --modem-number N: only N answers; empty: any number
    long dropAfter = -1;  // --modem-drop-after N: the remote hangs up after N board bytes
    int guardMs = 1000;   // silence before and after "+++"
};

class HayesModem {
public:
    explicit HayesModem(const ModemOptions& options) : o_(options) {}

    // Bytes from the PC at time nowMs; returns what reaches the board (data state only).
    std::string fromPc(std::string_view bytes, std::int64_t nowMs);
    // The board's output; returns what reaches the PC (nothing unless connected). May end the call
    // (--modem-drop-after).
    std::string fromBoard(std::string_view bytes);
    // Timers: the connect after a dial, the escape after its guard time.
    void poll(std::int64_t nowMs);
    // The modem's own result lines waiting for the PC (taken once).
    std::string takeReplies();
    // When poll() next has something to do; -1 nothing pending.
    std::int64_t nextWakeMs() const;

    bool dataState() const { return state_ == State::Data; }
    bool carrier() const { return state_ == State::Data || state_ == State::OnlineCommand; }

private:
    enum class State { Command, Dialling, Data, OnlineCommand };
    void commandLine(const std::string& line, std::int64_t nowMs);
    void reply(const char* text);

    ModemOptions o_;
    State state_ = State::Command;
    std::string line_;  // command being typed
    std::string replies_;
    std::int64_t connectAt_ = 0;        // dialling: when the call is answered
    bool dialFails_ = false;            // dialling: the answer is NO ANSWER
    std::int64_t lastPcMs_ = -1000000;  // time of the PC's last byte
    int pluses_ = 0;                    // '+' seen after a guard time of silence
    std::int64_t thirdPlusMs_ = 0;
    long boardBytes_ = 0;  // passed to the PC in this call
};

}  // namespace vorn::boardsim
