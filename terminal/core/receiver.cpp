// The receive thread, line dispatch and reply wait; see receiver.h.
#include "core/receiver.h"

#include <algorithm>
#include <chrono>

namespace {

// Completed lines kept for reply waits that wake late.
constexpr std::size_t kRecentLines = 256;
// How long the thread waits for data before it looks at its flags again.
constexpr int kPollMs = 100;

// The handlers in their order (all of them, or those of *order only) get the line.
void offerLine(Receiver& rx, const std::string& line, const int* order) {
    std::shared_ptr<const std::vector<Receiver::Subscriber>> subscribers;
    {
        std::lock_guard<std::mutex> lock(rx.subscribersMutex);
        subscribers = rx.subscribers;
    }
    if (!subscribers) return;
    for (const auto& subscriber : *subscribers)
        if ((!order || subscriber.order == *order) && (subscriber.delivery == LineDelivery::Always || !rx.capturing))
            subscriber.handler(line);
}

void completeLine(Receiver& rx) {
    std::string copy = rx.line;
    rx.line.clear();
    rx.out->logWrite('<', copy + "\n");
    offerLine(rx, copy, nullptr);
    {
        std::lock_guard<std::mutex> lock(rx.replyMutex);
        ++rx.completedLines;
        rx.lastLine = copy;
        rx.recentLines.emplace_back(rx.completedLines, std::move(copy));
        if (rx.recentLines.size() > kRecentLines) rx.recentLines.pop_front();
    }
    rx.replyCv.notify_all();
}

// Read until nothing is waiting (a zero byte also ends the burst and is lost), or until a
// transfer takes the link.
void readBurst(Receiver& rx) {
    rx.echoed = false;
    for (;;) {
        int c;
        {
            std::lock_guard<std::mutex> gate(rx.readGate);
            if (!rx.receiveEnable) break;
            c = portReadByte(*rx.link, 0);
            if (c < 1) c = netReadByte(*rx.link, 0);
        }
        if (c < 1) break;
        receiverHandleByte(rx, static_cast<unsigned char>(c));
    }
    if (rx.echoed) rx.out->termFlush();
    if (rx.afterBurstPending.exchange(false) && rx.afterBurst) rx.afterBurst();
}

void receiverRun(Receiver& rx) {
    while (!rx.stopRequested) {
        if (rx.connectRequest) {
            if (rx.netConnect) rx.netConnect();
            rx.connectRequest = false;
        }
        if (!rx.receiveEnable) {
            std::unique_lock<std::mutex> lock(rx.pauseMutex);
            rx.pausedAck = true;
            rx.pauseCv.notify_all();
            rx.pauseCv.wait_for(lock, std::chrono::milliseconds(kPollMs), [&rx] {
                return rx.receiveEnable || rx.stopRequested || rx.connectRequest || !rx.pausedAck;
            });
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(rx.pauseMutex);
            rx.pausedAck = false;
        }
        // Wait for data at most kPollMs, so that a reply is handled as soon as it arrives.
        if (linkWaitReadable(*rx.link, kPollMs) > 0) readBurst(rx);
    }
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

Receiver::Receiver(Link& link, TermOutput& out, const Catalogue& texts) : link(&link), out(&out), texts(&texts) {}

Receiver::~Receiver() { receiverStop(*this); }

void Receiver::subscribeLines(int order, LineHandler handler, LineDelivery delivery) {
    if (!handler) return;
    std::lock_guard<std::mutex> lock(subscribersMutex);
    auto next = subscribers ? std::make_shared<std::vector<Subscriber>>(*subscribers)
                            : std::make_shared<std::vector<Subscriber>>();
    // After every handler of the same order: equal orders run in registration order.
    auto at =
        std::upper_bound(next->begin(), next->end(), order, [](int o, const Subscriber& s) { return o < s.order; });
    next->insert(at, Subscriber{order, std::move(handler), delivery});
    subscribers = std::move(next);
}

void receiverStart(Receiver& rx) {
    if (rx.running) return;
    rx.stopRequested = false;
    rx.running = true;
    rx.thread = std::thread(receiverRun, std::ref(rx));
}

void receiverStop(Receiver& rx) {
    if (!rx.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(rx.pauseMutex);
        rx.stopRequested = true;
    }
    rx.pauseCv.notify_all();
    rx.thread.join();
    rx.running = false;
}

void receiverHandleByte(Receiver& rx, unsigned char c) {
    if (!rx.quiet && !rx.capturing) {
        rx.out->termPutChar(static_cast<char>(c));
        rx.echoed = true;
    }
    if (c == '\r') return;  // carriage returns never reach the line
    if (c == '\n') {
        completeLine(rx);
        return;
    }
    if (rx.line.size() < static_cast<std::size_t>(Receiver::kLineMax)) rx.line.push_back(static_cast<char>(c));
    if (const char end = rx.extraLineEnd; end != 0 && static_cast<char>(c) == end)
        rx.out->termPutChar('\n');  // a prompt without a line end still ends a terminal line
}

void receiverOfferLine(Receiver& rx, int order, const std::string& line) { offerLine(rx, line, &order); }

bool receiverHasHandler(Receiver& rx, int order) {
    std::lock_guard<std::mutex> lock(rx.subscribersMutex);
    if (!rx.subscribers) return false;
    for (const auto& subscriber : *rx.subscribers)
        if (subscriber.order == order) return true;
    return false;
}

std::uint64_t replyArm(Receiver& rx) {
    std::lock_guard<std::mutex> lock(rx.replyMutex);
    return rx.completedLines + 1;
}

int awaitReplyArmed(Receiver& rx, std::uint64_t armed, std::string_view expected, int timeoutMs) {
    expected = expected.substr(0, expected.find_first_of("\r\n"));
    std::string got;
    {
        std::unique_lock<std::mutex> lock(rx.replyMutex);
        bool done =
            rx.replyCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return rx.completedLines >= armed; });
        if (!done) {
            lock.unlock();
            rx.out->termMessage(msgFormat(*rx.texts, "MnoReply", 1, 258));
            return 0;
        }
        got = rx.lastLine;
        for (const auto& [number, text] : rx.recentLines)
            if (number == armed) {
                got = text;
                break;
            }
    }
    if (equalIgnoringCase(got, expected)) return 1;
    termMessagef(*rx.out, "expected: %s got: %s", std::string(expected).c_str(), got.c_str());
    return 0;
}

int awaitReply(Receiver& rx, std::string_view expected) { return awaitReplyArmed(rx, replyArm(rx), expected); }

int sendLineAwaitOk(Receiver& rx, std::string_view text) {
    if (text.empty()) return 1;
    if (!rx.quiet) termMessagef(*rx.out, "%s", std::string(text).c_str());
    std::uint64_t armed = replyArm(rx);  // armed before writing: a fast "Ok" is never missed
    std::string line(text);
    line += '\n';
    linkWriteText(*rx.link, line);
    return awaitReplyArmed(rx, armed, "Ok");
}

void sendCommand(Receiver& rx, std::string_view text) {
    termMessagef(*rx.out, "%s", std::string(text).c_str());
    std::string line(text);
    line += '\n';
    linkWriteText(*rx.link, line);
}

bool receiverPause(Receiver& rx, int timeoutMs) {
    {
        // Once the gate is ours the thread cannot be inside a read, and it reads no more.
        std::lock_guard<std::mutex> gate(rx.readGate);
        std::lock_guard<std::mutex> lock(rx.pauseMutex);
        rx.pausedAck = false;
        rx.receiveEnable = false;
    }
    rx.pauseCv.notify_all();
    if (!rx.running) return true;
    std::unique_lock<std::mutex> lock(rx.pauseMutex);
    return rx.pauseCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&rx] { return rx.pausedAck.load(); });
}

void receiverResume(Receiver& rx) {
    {
        std::lock_guard<std::mutex> lock(rx.pauseMutex);
        rx.receiveEnable = true;
    }
    rx.pauseCv.notify_all();
}
