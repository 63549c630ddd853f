// The receive thread: reads everything the board sends, echoes it into the terminal view, cuts it
// into lines and hands each completed line to the consumers in a fixed order; then wakes whoever
// waits for a reply.
//
// Consumers are set before receiverStart and not changed afterwards. A transfer that reads raw
// bytes itself takes the link with receiverPause (clears receive-enable and waits for the paused
// acknowledgement) and gives it back with receiverResume.
// A reply wait is armed before the line is sent (replyArm gives the sequence number of the next
// line), so a fast "Ok" is never missed; the waiter compares a copy of the completed line.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "link.h"

using LineConsumer = std::function<void(const std::string& line)>;

// In the order they receive each line (the log comes first, inside the receiver itself).
struct LineConsumers {
    LineConsumer upload;          // data upload (always, also while an upload to a file runs)
    LineConsumer channelValues;   // channel page value lines
    LineConsumer dataValues;      // data page value lines
    LineConsumer factoryTest;     // factory test
    LineConsumer modem;           // modem and network replies (always, like the ones above)
    LineConsumer bootBanner;      // boot-loader banner recognition (not during an upload to a file)
    LineConsumer configLine;      // configuration items, clock answer, board identity (same)
};

struct Receiver {
    static constexpr int kLineMax = 998;

    Link* link = nullptr;          // required
    TermOutput* out = nullptr;     // required
    const Catalogue* texts = nullptr;  // required
    LineConsumers consumers;
    std::function<void()> rebuildInputs;   // called after a burst when newChannel was set

    std::atomic<bool> receiveEnable{true};
    std::atomic<bool> pausedAck{false};
    std::atomic<bool> quiet{false};        // no echo, sendLineAwaitOk prints nothing
    std::atomic<bool> uploadToFile{false}; // an upload into a file runs: no echo, no banner/config
    std::atomic<bool> romMonitor{false};   // '#' also ends a terminal line
    std::atomic<bool> newChannel{false};
    // Set by the network link to connect on this thread (the GUI never blocks in a connect).
    std::atomic<bool> connectRequest{false};
    std::function<void()> netConnect;

    // --- internal ---
    std::string line;                      // the line being received (at most kLineMax)
    std::mutex replyMutex;
    std::condition_variable replyCv;
    std::uint64_t completedLines = 0;      // guarded by replyMutex
    std::string lastLine;                  // copy of the last completed line, guarded by replyMutex
    std::deque<std::pair<std::uint64_t, std::string>> recentLines;  // numbered copies, guarded by replyMutex
    bool echoed = false;                   // the current burst echoed something (receive thread)
    std::mutex readGate;                   // held around each byte the thread reads; pause takes it
    std::mutex pauseMutex;
    std::condition_variable pauseCv;       // paused acknowledgement and resume
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};
    std::thread thread;

    ~Receiver();
};

void receiverStart(Receiver& rx);
void receiverStop(Receiver& rx);          // asks the thread to end and joins it

// Feed received bytes as the thread does (tests and the thread itself use it).
void receiverHandleByte(Receiver& rx, unsigned char c);

// Arm a reply wait: the sequence number of the next line to complete.
std::uint64_t replyArm(Receiver& rx);
// Wait for line number `armed` (at most timeoutMs); compare it whole, case-insensitively, with
// expected (cut at its first CR or LF). Prints MnoReply or "expected: %s got: %s" on failure.
int awaitReplyArmed(Receiver& rx, std::uint64_t armed, std::string_view expected, int timeoutMs = 3000);
// Arm and wait for the next completed line.
int awaitReply(Receiver& rx, std::string_view expected);
// Print the text (unless quiet), write it with "\n" and wait for "Ok". Empty text gives 1.
int sendLineAwaitOk(Receiver& rx, std::string_view text);
// Print the text as a message line, then write "%s\n" of it (logged).
void sendCommand(Receiver& rx, std::string_view text);

// Take the link from the receive thread: clear receive-enable and wait (at most timeoutMs) for the
// paused acknowledgement. Returns true when the thread has stopped reading.
bool receiverPause(Receiver& rx, int timeoutMs = 1000);
void receiverResume(Receiver& rx);
