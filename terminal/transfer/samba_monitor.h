// The processor's ROM boot monitor as VornTerm drives it over the transfer link (no Qt).
//
// The monitor runs in its interactive mode: it may echo what it receives (or not) and ends each
// answer with the prompt ">". SambaMonitor holds the link (taken by the caller) and speaks the
// monitor's commands: word writes and reads, XMODEM-CRC transfers into RAM and running code. Each
// command's echo is skipped before its answer is read, and every exchange reads up to its own
// prompt, so no wait ever takes a stale ">" left by an earlier one; both work with echo on and off.
//
// Waits are counted in budgets of reads with a time-out of unitMs each (100 ms on a real line).
// Results: true success; a failure prints its message line (the caller ends the download).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/catalogue.h"
#include "core/term_output.h"
#include "transfer/transfer_link.h"

// True when a flash status answer holds "0x" and hexadecimal digits whose value has bit 0 (ready)
// set. An answer without "0x" or without digits after it counts as not ready.
bool flashStatusReady(std::string_view answer);

class SambaMonitor {
public:
    SambaMonitor(TransferLink& link, TermOutput& out, const Catalogue& texts) : link_(link), out_(out), texts_(texts) {}

    bool verbose = false;                 // trace lines (commands, wrong hunt values)
    int unitMs = 100;                     // time-out of one read of a budget
    std::function<void(int ms)> sleepMs;  // default: really sleep

    // The monitor's automatic baud detection: 0x80, 0x80, "#", each followed by 100 ms.
    void autoBaud();
    // Read and drop what the line brings until it stays quiet for one unit (at most 4096 bytes).
    void drain();
    // Send text as it is (counted bytes).
    bool send(std::string_view text);
    // Send a command that gets no answer (the reset) and drop its echo, so that what the board
    // says next starts on its own.
    bool sendUnanswered(std::string_view text);
    // Read up to and including the prompt; carriage returns and line feeds are dropped, up to
    // capacity - 1 other characters before the prompt are kept in *answer. Fails (with the
    // "not in download mode" message) when budget reads in a row bring nothing.
    bool waitPrompt(std::string* answer = nullptr, std::size_t capacity = 100, int budget = 10);
    // Send a command ("W00201500,00000003#"), skip its echo and wait for the prompt.
    bool command(std::string_view text, std::string* answer = nullptr);
    // Up to tries reads for the wanted byte: 0 when it came; else the first value read whose low
    // byte is not 0 (a time-out reads as 0xFF), or -1. Bytes in `ignore` cost no try (at most 256).
    int hunt(int wanted, int tries, std::string_view ignore = "\r\n");
    // XMODEM-CRC send of length bytes to address ("S...,#"); the last block is filled with zeros
    // from a padded copy. Reads the monitor's prompt after the transfer.
    bool xmodemSend(const unsigned char* data, std::size_t length, std::uint32_t address);
    // Poll the flash status register up to 20 times until its ready bit is set.
    bool flashReady();

    enum class RunResult { Acknowledged, NoAcknowledgement, Failed };
    // "G" address "#": run the code there, require its 0x06 before the monitor's prompt, then read
    // that prompt.
    RunResult run(std::uint32_t address);

private:
    TransferLink& link_;
    TermOutput& out_;
    const Catalogue& texts_;

    void sleep(int ms) const;
    // Drop the monitor's echo of text when it comes; the first byte that is no echo is pushed back.
    void skipEcho(std::string_view text, int budget = 10);
    void unexpected(int value);
};
