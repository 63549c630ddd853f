#include "sim_runner.h"

#include "board.h"
#include "card_folder.h"
#include "hayes_modem.h"
#include "pacer.h"
#include "platform/atomic_file.h"
#include "pty_endpoint.h"
#include "tcp_endpoint.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace vorn::boardsim {

namespace {

// The host's local wall time in milliseconds, the base of the board's clock.
std::int64_t localWallMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    ::localtime_r(&ts.tv_sec, &local);
    return (static_cast<std::int64_t>(ts.tv_sec) + local.tm_gmtoff) * 1000 + ts.tv_nsec / 1'000'000;
}

std::int64_t nowNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// One trace line: the direction and the bytes, printable ones as they are; with a time (ns of the
// monotonic clock) the line begins with it in milliseconds.
void trace(std::FILE* to, std::int64_t timeNs, const char* direction, std::string_view bytes) {
    std::string text;
    if (timeNs >= 0) {
        char stamp[48];
        std::snprintf(stamp, sizeof stamp, "%lld.%03lld ", static_cast<long long>(timeNs / 1'000'000),
                      static_cast<long long>(timeNs / 1000 % 1000));
        text = stamp;
    }
    text += direction;
    for (char c : bytes) {
        auto u = static_cast<unsigned char>(c);
        if (c == '\r') text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\\')
            text += "\\\\";
        else if (u < 32 || u >= 127) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            text += "\\x";
            text += kHex[u >> 4];
            text += kHex[u & 15];
        } else {
            text += c;
        }
    }
    text += '\n';
    std::fputs(text.c_str(), to);
    std::fflush(to);
}

class Runner {
public:
    explicit Runner(const SimOptions& o) : o_(o) {
        if (!o.cardDir.empty()) card_ = std::make_unique<FolderCard>(o.cardDir);
        initBoard(board_, o.board, card_.get());
        pacerSetBaud(pacer_, o.paced ? board_.baud : 0);
        pacerSetBaud(inPacer_, o.paced && o.paceInput ? board_.baud : 0);
        if (!o.traceFile.empty()) {
            traceFile_ = std::fopen(o.traceFile.c_str(), "w");
            if (!traceFile_) std::fprintf(stderr, "vornsim: %s: %s\n", o.traceFile.c_str(), std::strerror(errno));
        }
        if (o.modem.enabled) modem_ = std::make_unique<HayesModem>(o.modem);
        if (o.tcp) endpoint_ = std::make_unique<TcpEndpoint>(o.tcpPort);
        else
            endpoint_ = std::make_unique<PtyEndpoint>(o.linkPath, board_.baud);
    }

    ~Runner() {
        if (traceFile_) std::fclose(traceFile_);
    }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    int run();

private:
    bool appear();
    void vanish();
    void connected();
    void hangUp();
    void clientLeft();
    void hangUpWhenRead();
    void readInput();
    void handleEvents();
    void writeOutput(std::int64_t now);
    void saveFlash();
    void traceBytes(std::int64_t timeNs, const char* direction, std::string_view bytes) {
        if (o_.trace) trace(stderr, -1, direction, bytes);
        if (traceFile_) trace(traceFile_, timeNs, direction, bytes);
    }

    const SimOptions& o_;
    std::FILE* traceFile_ = nullptr;  // --trace-file
    std::unique_ptr<CardStore> card_;
    Board board_;
    Pacer pacer_;
    Pacer inPacer_;  // --pace-input: when what the PC sent has arrived on the line
    std::unique_ptr<Endpoint> endpoint_;
    std::unique_ptr<HayesModem> modem_;  // --modem: a Hayes modem between the PC and the board
    std::string carry_;                  // output taken from the board, not yet written
    bool writeBlocked_ = false;          // the PC does not read: wait until the descriptor takes more
    long long sentTotal_ = 0;
    long long receivedTotal_ = 0;
    bool hungUp_ = false;         // the hang-up fault happened (once per run)
    bool hangUpPending_ = false;  // hang up once the PC has read what was sent
    std::int64_t hangUpDeadline_ = 0;
};

bool Runner::appear() {
    std::string error;
    if (!endpoint_->open(error)) {
        std::fprintf(stderr, "vornsim: %s\n", error.c_str());
        return false;
    }
    std::printf("%s\n", endpoint_->announcement().c_str());
    std::fflush(stdout);
    if (!o_.tcp) connected();  // a pseudo-terminal is there for whoever opens it
    return true;
}

void Runner::connected() {
    boardLineReset(board_);
    carry_.clear();
    writeBlocked_ = false;
    if (!o_.greeting.empty() && !board_.options.noReply) {
        std::string line = o_.greeting + (board_.options.lfOnly ? "\n" : "\r\n");
        carry_ = line;
    }
}

void Runner::vanish() {
    endpoint_->close();
    boardLineReset(board_);
    carry_.clear();
}

// Sending stops now; the line drops once the PC has taken the bytes already on their way
// (at most five seconds later), so the bytes before the hang-up are never lost.
void Runner::hangUpWhenRead() {
    hungUp_ = true;
    hangUpPending_ = true;
    hangUpDeadline_ = nowNs() + 5'000'000'000;
}

void Runner::hangUp() {
    hungUp_ = true;
    hangUpPending_ = false;
    std::fprintf(stderr, "vornsim: hanging up\n");
    if (o_.tcp) {
        endpoint_->dropClient();
        boardLineReset(board_);
        carry_.clear();
    } else {
        vanish();
    }
}

void Runner::clientLeft() {
    endpoint_->dropClient();
    boardLineReset(board_);
    carry_.clear();
}

void Runner::saveFlash() {
    if (o_.flashOut.empty() || !board_.flash.written) return;
    const AtomicWriteResult r = writeFileAtomically(o_.flashOut, flashImage(board_));
    if (r.ok) board_.flash.written = false;
    else
        std::fprintf(stderr, "vornsim: %s\n", atomicWriteError(o_.flashOut, r).c_str());
}

void Runner::readInput() {
    char buf[4096];
    std::size_t want = sizeof buf;
    if (!hungUp_ && o_.hangupAfterReceived >= 0)
        want = static_cast<std::size_t>(std::min<long long>(want, o_.hangupAfterReceived - receivedTotal_ + 0LL));
    if (want == 0) return hangUp();
    ssize_t n = ::read(endpoint_->dataFd(), buf, want);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {  // the client went away
        if (o_.tcp) clientLeft();
        return;
    }
    receivedTotal_ += n;
    traceBytes(nowNs(), "rx: ", std::string_view(buf, static_cast<std::size_t>(n)));
    // With --pace-input the bytes are taken at once, but an answer to them cannot leave before
    // they would have arrived over the line (one wait instead of two per question and answer).
    bool quiet = carry_.empty() && !boardHasOutput(board_);
    std::int64_t arrived = 0;
    if (o_.paced && o_.paceInput) arrived = pacerBook(inPacer_, nowNs(), static_cast<std::size_t>(n));
    board_.hostTimeMs = localWallMs();
    board_.monoMs = nowNs() / 1'000'000;
    if (modem_) {
        std::string data = modem_->fromPc(std::string_view(buf, static_cast<std::size_t>(n)), nowNs() / 1'000'000);
        if (!data.empty()) boardReceive(board_, data);
    } else {
        boardReceive(board_, std::string_view(buf, static_cast<std::size_t>(n)));
    }
    if (arrived > 0 && quiet) pacerHoldUntil(pacer_, arrived);
    if (!hungUp_ && o_.hangupAfterReceived >= 0 && receivedTotal_ >= o_.hangupAfterReceived) hangUp();
}

// Pauses, speed changes and the loader's end take effect once the bytes before them are out.
void Runner::handleEvents() {
    while (carry_.empty() && boardHasOutput(board_) && boardPendingData(board_) == 0) {
        OutChunk c;
        boardNextChunk(board_, 0, c);
        switch (c.kind) {
        case OutChunk::Kind::Pause:
            pacerPause(pacer_, nowNs(), c.value);
            break;
        case OutChunk::Kind::Baud:
            if (o_.paced) pacerSetBaud(pacer_, c.value);
            if (o_.paced && o_.paceInput) pacerSetBaud(inPacer_, c.value);
            break;
        case OutChunk::Kind::LoaderLeft:
            saveFlash();
            break;
        case OutChunk::Kind::Data:
            break;
        }
    }
}

void Runner::writeOutput(std::int64_t now) {
    int fd = endpoint_->dataFd();
    if (fd < 0 || hangUpPending_) return;
    boardHasOutput(board_);  // lets a running upload queue its next line
    std::size_t waiting = carry_.size() + boardPendingData(board_);
    std::size_t allowed = pacerAllowance(pacer_, now, waiting);
    if (!hungUp_ && o_.hangupAfter >= 0)
        allowed = std::min<std::size_t>(allowed, static_cast<std::size_t>(o_.hangupAfter - sentTotal_));
    allowed = std::min<std::size_t>(allowed, 65536);
    // Take whole data chunks up to the allowance; a pause or speed change stops the take.
    while (carry_.size() < allowed && boardHasOutput(board_) && boardPendingData(board_) > 0) {
        OutChunk c;
        if (!boardNextChunk(board_, allowed - carry_.size(), c)) break;
        carry_ += modem_ ? modem_->fromBoard(c.data) : c.data;
    }
    std::size_t n = std::min(allowed, carry_.size());
    if (n == 0) return;
    ssize_t w = ::write(fd, carry_.data(), n);
    if (w < 0) {
        writeBlocked_ = errno == EAGAIN;
        return;
    }
    writeBlocked_ = static_cast<std::size_t>(w) < n;
    traceBytes(nowNs(), "tx: ", std::string_view(carry_.data(), static_cast<std::size_t>(w)));
    carry_.erase(0, static_cast<std::size_t>(w));
    pacerSent(pacer_, static_cast<std::size_t>(w));
    sentTotal_ += w;
    if (!hungUp_ && o_.hangupAfter >= 0 && sentTotal_ >= o_.hangupAfter) hangUpWhenRead();
}

int Runner::run() {
    sigset_t mask;
    sigemptyset(&mask);
    for (int s : {SIGUSR1, SIGUSR2, SIGINT, SIGTERM, SIGHUP}) sigaddset(&mask, s);
    ::sigprocmask(SIG_BLOCK, &mask, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    int sfd = ::signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
    if (sfd < 0) {
        std::perror("vornsim: signalfd");
        return 1;
    }
    if (o_.dieWithParent) ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (!appear()) return 1;

    bool running = true;
    while (running) {
        if (hangUpPending_ && (endpoint_->unreadByPeer() == 0 || nowNs() > hangUpDeadline_)) hangUp();
        if (modem_) {
            modem_->poll(nowNs() / 1'000'000);
            if (endpoint_->dataFd() >= 0) carry_ += modem_->takeReplies();
        }
        boardTick(board_, nowNs() / 1'000'000);
        handleEvents();
        std::int64_t now = nowNs();
        if (endpoint_->dataFd() >= 0 && !writeBlocked_) writeOutput(now);
        handleEvents();

        // How long to sleep: until the pacer lets the next step out, or until something happens.
        bool outputReady = endpoint_->dataFd() >= 0 && (!carry_.empty() || boardHasOutput(board_));
        std::size_t waiting = carry_.size() + boardPendingData(board_);
        timespec timeout{};
        timespec* timeoutPtr = nullptr;
        if (hangUpPending_) {
            timeout.tv_nsec = 5'000'000;  // look again whether the PC has read everything
            timeoutPtr = &timeout;
        }
        if (!hangUpPending_ && outputReady && !writeBlocked_) {
            now = nowNs();
            std::int64_t wake = waiting > 0 ? pacerWakeTime(pacer_, now, waiting) : now;
            std::int64_t delta = std::max<std::int64_t>(0, wake - now);
            timeout.tv_sec = delta / 1'000'000'000;
            timeout.tv_nsec = delta % 1'000'000'000;
            timeoutPtr = &timeout;
        }

        if (modem_ && modem_->nextWakeMs() >= 0) {
            std::int64_t delta = std::max<std::int64_t>(0, modem_->nextWakeMs() * 1'000'000 - nowNs()) + 1'000'000;
            if (!timeoutPtr || delta < timeout.tv_sec * 1'000'000'000LL + timeout.tv_nsec) {
                timeout.tv_sec = delta / 1'000'000'000;
                timeout.tv_nsec = delta % 1'000'000'000;
                timeoutPtr = &timeout;
            }
        }
        if (std::int64_t wakeMs = boardNextWakeMs(board_); wakeMs >= 0) {
            std::int64_t delta = std::max<std::int64_t>(0, wakeMs * 1'000'000 - nowNs()) + 1'000'000;
            if (!timeoutPtr || delta < timeout.tv_sec * 1'000'000'000LL + timeout.tv_nsec) {
                timeout.tv_sec = delta / 1'000'000'000;
                timeout.tv_nsec = delta % 1'000'000'000;
                timeoutPtr = &timeout;
            }
        }
        pollfd fds[3];
        nfds_t count = 0;
        fds[count++] = {sfd, POLLIN, 0};
        int lfd = endpoint_->listenFd();
        int lfdIndex = -1, dfdIndex = -1;
        if (lfd >= 0) {
            lfdIndex = static_cast<int>(count);
            fds[count++] = {lfd, POLLIN, 0};
        }
        int dfd = endpoint_->dataFd();
        if (dfd >= 0) {
            dfdIndex = static_cast<int>(count);
            short events = POLLIN;
            if (writeBlocked_) events |= POLLOUT;
            fds[count++] = {dfd, events, 0};
        }
        int r = ::ppoll(fds, count, timeoutPtr, nullptr);
        if (r < 0 && errno != EINTR) {
            std::perror("vornsim: poll");
            break;
        }
        if (r <= 0) continue;

        if (fds[0].revents & POLLIN) {
            signalfd_siginfo si{};
            while (::read(sfd, &si, sizeof si) == static_cast<ssize_t>(sizeof si)) {
                switch (si.ssi_signo) {
                case SIGUSR1:
                    vanish();
                    break;
                case SIGUSR2:
                    if (!endpoint_->isOpen()) appear();
                    break;
                default:
                    running = false;
                    break;
                }
            }
            continue;  // the descriptors may have changed
        }
        if (lfdIndex >= 0 && (fds[lfdIndex].revents & POLLIN)) {
            // A PC that closes and at once connects again must not find its old connection still
            // holding the line: the end of the old one may not have been read yet.
            if (endpoint_->dataFd() >= 0 && endpoint_->clientHungUp()) {
                clientLeft();
                dfdIndex = -1;  // its events are stale; a new client may reuse the number
            }
            if (endpoint_->acceptClient()) connected();
        }
        if (dfdIndex >= 0 && endpoint_->dataFd() == dfd) {
            short rev = fds[dfdIndex].revents;
            if (rev & POLLOUT) writeBlocked_ = false;
            if (rev & (POLLIN | POLLHUP | POLLERR)) readInput();
        }
    }
    saveFlash();
    endpoint_->close();
    ::close(sfd);
    return 0;
}

}  // namespace

int runSimulator(const SimOptions& options) {
    Runner runner(options);
    return runner.run();
}

}  // namespace vorn::boardsim
