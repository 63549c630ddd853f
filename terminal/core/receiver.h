// The receive thread: reads everything the board sends, echoes it into the terminal view, cuts it
// into lines and hands each completed line to the line handlers subscribed to it; then wakes
// whoever waits for a reply.
//
// Line handlers: subscribeLines registers a handler with an order; each completed line goes first
// to the log, then to the handlers in ascending order (equal orders in registration order). The
// receiver knows nothing of what the handlers do; the program states their orders in one place.
// Handlers are registered before receiverStart (a registration while the thread runs is safe and
// takes effect from the next line). While `capturing` is set (the received bytes go into a file)
// nothing is echoed and the NotDuringFileUpload handlers are skipped.
// After a burst of received bytes in which afterBurstPending was set, afterBurst runs on the
// receive thread (for work that must follow a whole burst, not each line).
//
// A transfer that reads raw bytes itself takes the link with receiverPause (clears receive-enable
// and waits for the paused acknowledgement) and gives it back with receiverResume.
// A reply wait is armed before the line is sent (replyArm gives the sequence number of the next
// line), so a fast "Ok" is never missed; the waiter compares a copy of the completed line.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "link.h"

using LineHandler = std::function<void(const std::string& line)>;

// Which lines a handler receives: all, or none while a capture into a file runs.
enum class LineDelivery { Always, NotDuringFileUpload };

struct Receiver {
    static constexpr int kLineMax = 998;

    // Reads from link, echoes and prints to out, in the texts of the catalogue; all three outlive
    // the receiver.
    Receiver(Link& link, TermOutput& out, const Catalogue& texts);
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // Registers a handler for every completed line, run on the receive thread in ascending order.
    void subscribeLines(int order, LineHandler handler, LineDelivery delivery);

    Link* const link;
    TermOutput* const out;
    const Catalogue* const texts;
    std::function<void()> afterBurst;  // run after a burst in which afterBurstPending was set

    std::atomic<bool> receiveEnable{true};
    std::atomic<bool> pausedAck{false};
    std::atomic<bool> quiet{false};      // no echo, sendLineAwaitOk prints nothing
    std::atomic<bool> capturing{false};  // received bytes go into a file: no echo, see LineDelivery
    std::atomic<char> extraLineEnd{0};   // when not 0: this character also ends a terminal line
    std::atomic<bool> afterBurstPending{false};
    // Set by the network link to connect on this thread (the GUI never blocks in a connect).
    std::atomic<bool> connectRequest{false};
    std::function<void()> netConnect;

    // --- internal ---
    std::string line;  // the line being received (at most kLineMax)
    std::mutex replyMutex;
    std::condition_variable replyCv;
    std::uint64_t completedLines = 0;  // guarded by replyMutex
    std::string lastLine;              // copy of the last completed line, guarded by replyMutex
    std::deque<std::pair<std::uint64_t, std::string>> recentLines;  // numbered copies, guarded by replyMutex
    bool echoed = false;  // the current burst echoed something (receive thread)
    std::mutex readGate;  // held around each byte the thread reads; pause takes it
    std::mutex pauseMutex;
    std::condition_variable pauseCv;  // paused acknowledgement and resume
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};
    std::thread thread;

    struct Subscriber {
        int order;
        LineHandler handler;
        LineDelivery delivery;
    };
    std::mutex subscribersMutex;
    // Sorted by order; replaced whole on each registration, so the thread runs a stable copy.
    std::shared_ptr<const std::vector<Subscriber>> subscribers;
};

void receiverStart(Receiver& rx);
void receiverStop(Receiver& rx);  // asks the thread to end and joins it

// Feed received bytes as the thread does (tests and the thread itself use it).
void receiverHandleByte(Receiver& rx, unsigned char c);

// Hand a completed line to the handlers subscribed with this order only (no log, no echo, no reply
// count), as the thread would; tests play lines to one handler with it.
void receiverOfferLine(Receiver& rx, int order, const std::string& line);
// Whether a handler is subscribed with this order.
bool receiverHasHandler(Receiver& rx, int order);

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
