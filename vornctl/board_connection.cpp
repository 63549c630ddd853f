/*
 * Opens a board link (TCP when a host is given, otherwise serial) and keeps the most recent
 * received lines in a bounded buffer, each numbered by a running count. keepLine, subscribed by
 * startReceiving, adds each line and wakes the waiters. A caller takes lineMark before writing,
 * then waitForLine, collectLines or waitForListingEnd reads the lines numbered from that mark.
 * syncWithReceiver then waits until the receive thread has counted the last kept line. identify
 * sends "conf" and falls back through the default speeds.
 */
#include "vornctl/board_connection.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>

#include "app/line_order.h"
#include "platform/serial_port_names.h"

namespace {

// The boards' default speeds (model S first, then E, F and 2), tried in this order.
constexpr int kDefaultSpeeds[] = {115200, 9600};

// 'S' gives 115200; every other model gives 9600.
int modelDefaultBaud(char model) { return model == 'S' ? 115200 : 9600; }

// The listing's last item is the upload counter "uc": a line holding it ends the listing.
bool holdsLastListingItem(const std::string& line) {
    // Counts "uc=" only at the start of the line or after a space, so "duc=1 uc=2" matches only at
    // its second occurrence.
    for (std::size_t at = line.find("uc="); at != std::string::npos; at = line.find("uc=", at + 1))
        if (at == 0 || line[at - 1] == ' ') return true;
    return false;
}

PortDescription describedPort(const GlobalOptions& options) {
    if (!options.tcpHost.empty()) return PortDescription::tcp(options.tcpHost, options.tcpPort);
    // An explicit baud above zero wins, then the model's default, then 115200. A zero model means
    // no model was given.
    const int baud = options.baud > 0 ? options.baud
                     : options.model  ? modelDefaultBaud(options.model)
                                      : kDefaultSpeeds[0];
    return PortDescription::serial(options.port, baud);
}

}  // namespace

BoardConnection::BoardConnection(const GlobalOptions& options, ConsoleOutput& console)
    : session(describedPort(options), SessionOptions{console, texts, true}), options_(options), console_(console) {}

BoardConnection::~BoardConnection() { session.stop(); }

bool BoardConnection::open() {
    std::string failure;
    // A result of 1 means open; any failure text from the session is printed as it stands.
    if (session.open(false, &failure) == 1) return true;
    if (!failure.empty()) {
        console_.error(failure);
        return false;
    }
    // The core's messages name the port, and the group that grants a port the user may not open;
    // a missing device gets a word on where to find the right one.
    if (!serialDeviceExists(options_.port))
        console_.error(strFormat("%s: no such device (vornctl ports lists the serial devices)", options_.port.c_str()));
    return false;
}

void BoardConnection::startReceiving() {
    // After the command's own configuration handlers (equal orders run in registration order).
    session.subscribeLines(
        line_order::kConfiguration, [this](const std::string& line) { keepLine(line); },
        LineDelivery::NotDuringFileUpload);
    // The subscription is made before the session starts, so keepLine is in place for the first
    // line.
    session.start();
}

void BoardConnection::keepLine(const std::string& line) {
    std::uint64_t number;
    {
        // The receive thread counts the line after its handlers ran: this one is the next.
        std::lock_guard lock(rx.replyMutex);
        number = rx.completedLines + 1;
    }
    {
        std::lock_guard lock(linesMutex_);
        // Recorded for syncWithReceiver, which waits until the receiver's count reaches this
        // number.
        lastKeptNumber_ = number;
        lines_.push_back(line);
        // Only kKeep lines stay; lineCount_ keeps the total, so the front of the buffer is line
        // number lineCount_ - lines_.size().
        if (lines_.size() > kKeep) lines_.pop_front();
        ++lineCount_;
    }
    linesChanged_.notify_all();
}

std::uint64_t BoardConnection::lineMark() {
    std::lock_guard lock(linesMutex_);
    return lineCount_;
}

std::optional<std::string>
BoardConnection::waitForLine(std::uint64_t mark, const std::function<bool(const std::string&)>& match, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(linesMutex_);
    std::uint64_t next = mark;
    for (;;) {
        // A mark older than the buffer starts at its front: with 300 lines counted and 200 kept,
        // mark 50 begins at 100. `next` persists across wakes, so each line is tested once.
        const std::uint64_t first = lineCount_ - lines_.size();
        if (next < first) next = first;
        for (; next < lineCount_; ++next) {
            const std::string& line = lines_[static_cast<std::size_t>(next - first)];
            if (match(line)) {
                const std::string found = line;
                // The lock is released because syncWithReceiver locks linesMutex_ itself, and that
                // mutex is not recursive.
                lock.unlock();
                syncWithReceiver();
                return found;
            }
        }
        // Gives up only after the deadline and once every counted line was tested. A line that
        // arrives just at the timeout is still scanned.
        if (linesChanged_.wait_until(lock, deadline) == std::cv_status::timeout && next == lineCount_)
            return std::nullopt;
    }
}

// Waits up to firstWaitMs for a new line, then extends the deadline by quietMs after each one.
// With 1000 and 200, lines arriving at 300 and 450 ms end the wait near 650 ms. Lines between the
// mark and the call are returned, but they do not restart the wait.
std::vector<std::string> BoardConnection::collectLines(std::uint64_t mark, int firstWaitMs, int quietMs) {
    std::unique_lock lock(linesMutex_);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(firstWaitMs);
    std::uint64_t seen = lineCount_;
    for (;;) {
        if (linesChanged_.wait_until(lock, deadline) == std::cv_status::timeout) {
            if (lineCount_ == seen) break;
        }
        if (lineCount_ != seen) {
            seen = lineCount_;
            deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(quietMs);
        }
    }
    lock.unlock();
    syncWithReceiver();
    lock.lock();
    std::vector<std::string> result;
    const std::uint64_t first = lineCount_ - lines_.size();
    // Lines already dropped from the buffer are skipped, not waited for.
    for (std::uint64_t i = std::max(mark, first); i < lineCount_; ++i)
        result.push_back(lines_[static_cast<std::size_t>(i - first)]);
    return result;
}

void BoardConnection::syncWithReceiver() {
    std::uint64_t number;
    {
        std::lock_guard lock(linesMutex_);
        number = lastKeptNumber_;
    }
    std::unique_lock lock(rx.replyMutex);
    // Gives up after one second, whether or not the count has been reached.
    rx.replyCv.wait_for(lock, std::chrono::seconds(1), [&] { return rx.completedLines >= number; });
}

std::optional<BoardIdentity> BoardConnection::identify() {
    if (options_.model) {
        // With a model given, the board is not asked: its identity is built from the built-in
        // text, and the firmware defaults to kProgramVersion.
        const int firmware = options_.firmware ? options_.firmware : kProgramVersion;
        return parseBoardIdentity(builtInIdentityText(texts.productName, options_.model, firmware));
    }
    std::vector<int> speeds;
    // An explicit baud or a TCP link tries only the current speed; otherwise 115200 and then 9600
    // are tried.
    if (options_.baudGiven || link.comText == "tcp/ip") speeds.push_back(link.currentBaud.load());
    else
        speeds.assign(std::begin(kDefaultSpeeds), std::end(kDefaultSpeeds));
    std::string tried;
    for (std::size_t i = 0; i < speeds.size(); ++i) {
        if (i > 0) {
            console_.termMessage(strFormat("no identity line at %d baud; trying %d baud", speeds[i - 1], speeds[i]));
            if (portSetBaud(link, speeds[i], false) < 0) return std::nullopt;
        }
        // Each retry first sends a newline before "conf".
        if (auto identity = listingIdentity(i > 0)) return identity;
        tried += (tried.empty() ? "" : " and ") + std::to_string(speeds[i]);
    }
    // Serial links name the speeds they tried, e.g. " at 115200 and 9600 baud"; TCP links name
    // none.
    const std::string where = link.comText == "tcp/ip" ? std::string() : " at " + tried + " baud";
    console_.error("Error no reply: the board sent no identity line in answer to \"conf\"" + where);
    return std::nullopt;
}

std::optional<BoardIdentity> BoardConnection::listingIdentity(bool clearFirst) {
    // The mark is taken before writing, so a reply that arrives quickly is still found.
    const std::uint64_t mark = lineMark();
    if (clearFirst && linkWriteText(link, "\n") != 1) return std::nullopt;
    if (linkWriteText(link, "conf\n") != 1) return std::nullopt;
    const auto line = waitForLine(
        mark, [](const std::string& l) { return parseBoardIdentity(l).has_value(); }, identityWaitMs);
    if (!line) return std::nullopt;
    // Lets the rest of the listing arrive before returning.
    waitForListingEnd();
    return parseBoardIdentity(*line);
}

void BoardConnection::waitForListingEnd() {
    using namespace std::chrono;
    std::unique_lock lock(linesMutex_);
    std::uint64_t seen = lineCount_;
    auto quietFor = [&] {
        // Once the last line holds "uc=", listingEndQuietMs is the quiet time; otherwise it is
        // listingQuietMs. Each new line restarts the wait.
        return milliseconds(!lines_.empty() && holdsLastListingItem(lines_.back()) ? listingEndQuietMs
                                                                                   : listingQuietMs);
    };
    auto deadline = steady_clock::now() + quietFor();
    for (;;) {
        linesChanged_.wait_until(lock, deadline);
        if (lineCount_ != seen) {
            seen = lineCount_;
            deadline = steady_clock::now() + quietFor();
        } else if (steady_clock::now() >= deadline) {
            break;
        }
    }
    lock.unlock();
    syncWithReceiver();
}

int openBoard(const GlobalOptions& options, BoardConnection& board, ConsoleOutput& console) {
    // Without a port or a TCP host nothing is opened, and the usage exit code is returned.
    if (options.port.empty() && options.tcpHost.empty()) {
        console.error("vornctl: this command needs --port PATH or --tcp HOST:PORT");
        return kExitUsage;
    }
    return board.open() ? kExitOk : kExitFailed;
}
