/*
 * Sends a host file to the board's card in acknowledged pieces. The name is checked first, and an
 * "fd <name>" line opens the file. Each piece then goes out as a hex data line that the board must
 * answer with ok, with up to three tries, and an "fd !<bytes> <sum>" line closes the file. A
 * penalty that grows with failed tries and shrinks with each new piece ends a download on a link
 * that keeps failing. While the pieces go out, the link is held through TakenLink and a stop
 * request is checked between pieces.
 */
#include "transfer/card_download.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>

#include "transfer/transfer_messages.h"

namespace {

bool isControl(unsigned char c) { return c < 32 || c == 127; }

// A refused name as it can be shown on one line: control characters as "^X".
std::string printable(std::string_view name) {
    std::string s;
    for (unsigned char c : name) {
        if (isControl(c)) {
            s += '^';
            // The value 1 becomes "^A" and tab becomes "^I" (value plus 64); 127 becomes "^?".
            s += static_cast<char>(c == 127 ? '?' : c + 64);
        } else {
            s += static_cast<char>(c);
        }
    }
    return s;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The board's acknowledgement of a data line: 'o', 'k' (either case), an optional CR, a LF.
bool readAcknowledgement(CardDownload& d) {
    TransferLink& link = *d.link;
    int c = link.readByte(d.ackTimeoutMs);
    // Either case counts, so "OK\r\n" and "ok\n" both pass; the first byte may take ackTimeoutMs,
    // the later ones only ackNextTimeoutMs.
    if (c < 0 || std::tolower(c) != 'o') return false;
    c = link.readByte(d.ackNextTimeoutMs);
    if (c < 0 || std::tolower(c) != 'k') return false;
    c = link.readByte(d.ackNextTimeoutMs);
    if (c == '\r') c = link.readByte(d.ackNextTimeoutMs);
    return c == '\n';
}

// Drop the rest of a bad answer: up to 100 bytes, ending at the first quiet moment.
void drainAnswer(CardDownload& d) {
    // Stops at the first read that times out, so a board that keeps sending costs at most 100
    // reads.
    for (int i = 0; i < 100; ++i)
        if (d.link->readByte(d.drainTimeoutMs) < 0) return;
}

bool stopRequested(const CardDownload& d) { return d.stopRequest && d.stopRequest->load(); }

}  // namespace

std::string cardNameProblem(std::string_view name) {
    // The checks run in this order and the first problem found is returned; an empty result means
    // the name is accepted.
    if (name.empty()) return "empty";
    if (name.size() > kCardNameMax) return "longer than 64 characters";
    for (unsigned char c : name)
        if (isControl(c)) return "control character";
    if (name.find(';') != std::string_view::npos) return "';'";
    if (name.front() == '+' || name.front() == '!') return "leading '+' or '!'";
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return "'/' or '\\'";
    if (name.find("..") != std::string_view::npos) return "'..'";
    return {};
}

std::string proposeCardName(std::string_view hostPath) {
    std::size_t slash = hostPath.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1));
    for (char& c : name)
        if (isControl(static_cast<unsigned char>(c)) || c == ';') c = '_';
    while (!name.empty() && (name.front() == '+' || name.front() == '!')) name.erase(0, 1);
    // Each ".." has its first dot replaced: "a...b" gives "a_..b", then "a__.b".
    for (std::size_t p; (p = name.find("..")) != std::string::npos;) name[p] = '_';
    if (name.size() > kCardNameMax) {
        // Keep the extension: the head is cut.
        std::size_t dot = name.rfind('.');
        // An extension of up to 8 characters, dot included, is kept whole, and the head is
        // shortened to make room for it.
        std::string ext = dot != std::string::npos && name.size() - dot <= 8 ? name.substr(dot) : std::string();
        name = name.substr(0, kCardNameMax - ext.size()) + ext;
    }
    return name;
}

std::string cardDataLine(const unsigned char* bytes, std::size_t count) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string line = "fd +";
    line.reserve(4 + 2 * count + 2);
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        line += kHex[bytes[i] >> 4];
        line += kHex[bytes[i] & 15];
        sum += bytes[i];
    }
    // The check is the low 8 bits of the byte sum as two hex digits: bytes 41 42 give "fd +4142"
    // followed by "83".
    line += kHex[(sum >> 4) & 15];
    line += kHex[sum & 15];
    return line;
}

std::string cardProgressText(const CardProgress& p) {
    std::string s = std::to_string(p.bytes);
    // 5000 of 10000 bytes after 2 seconds give "5000 50% 2500 B/s"; with no total the percentage
    // is left out, and under 0.1 s the rate is left out.
    if (p.total > 0) s += ' ' + std::to_string(p.bytes * 100 / p.total) + '%';
    if (p.seconds >= 0.1) s += ' ' + std::to_string(static_cast<long long>(p.bytes / p.seconds)) + " B/s";
    return s;
}

CardDownloadResult cardDownloadFile(CardDownload& d, const std::string& hostPath, const std::string& cardName) {
    CardDownloadResult r;
    TermOutput& out = *d.out;
    const Catalogue& texts = *d.texts;

    if (!cardNameProblem(cardName).empty()) {
        printTextDetail(out, texts, "MfdBadName", printable(cardName));
        return r;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(hostPath.c_str(), "rb"));
    if (!file) {
        printTextDetail(out, texts, "MerOp", hostPath);
        return r;
    }
    std::int64_t total = 0;
    // If seeking fails, total stays 0 and the progress reports carry no percentage.
    if (std::fseek(file.get(), 0, SEEK_END) == 0) total = std::ftell(file.get());
    std::rewind(file.get());

    // From here the board has been asked to open the file, so sent is true even when it refuses.
    r.sent = true;
    if (!d.sendLineAwaitOk("fd " + cardName)) {
        printText(out, texts, "MfdFailed");
        return r;
    }

    const auto start = std::chrono::steady_clock::now();
    bool failed = false;
    int penalty = 0;
    // Quiet lasts only while the pieces go out; setQuiet(false) follows whether or not quiet was
    // set.
    if (!d.verbose && d.setQuiet) d.setQuiet(true);
    {
        TakenLink taken(*d.link);
        if (!taken.taken()) {
            printText(out, texts, "MfdLink");
            failed = true;
        }
        unsigned char piece[kCardPieceBytes];
        while (!failed && !stopRequested(d)) {
            const std::size_t n = std::fread(piece, 1, sizeof piece, file.get());
            if (n == 0) break;
            std::string line = cardDataLine(piece, n);
            std::int64_t pieceSum = 0;
            for (std::size_t i = 0; i < n; ++i) pieceSum += piece[i];
            // The piece counts into bytes and sum before it is sent, so a piece that is given up
            // still counts in the closing totals.
            r.bytes += static_cast<std::int64_t>(n);
            r.sum += pieceSum;
            if (d.verbose) out.termMessage(line);
            line += '\n';
            // With every try failing, each piece adds 9 and takes 1 back at its start, so the
            // penalty reaches 100 on the second try of the thirteenth piece.
            if (penalty > 0) --penalty;

            bool acknowledged = false;
            for (int attempt = 0; attempt < 3 && !acknowledged && !failed; ++attempt) {
                if (!d.link->write(line.data(), line.size())) {
                    printText(out, texts, "MerWrite");
                    failed = true;
                    break;
                }
                if (readAcknowledgement(d)) {
                    acknowledged = true;
                    break;
                }
                drainAnswer(d);
                penalty += 3;
                ++r.retries;
                if (penalty >= 100) {
                    out.termMessage(msgFormat(texts, "MnoReply", 100, static_cast<int>(n)));
                    failed = true;
                }
            }
            if (failed) break;
            if (!acknowledged) {
                ++r.piecesGivenUp;
                // A piece with no ok after three tries is counted and skipped, and the next piece
                // still goes out.
                continue;
            }
            if (d.progress) {
                CardProgress p;
                p.bytes = r.bytes;
                p.total = total;
                p.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                d.progress(p);
            }
        }
        // stopped is set only when the loop ended on the request, not on a failure.
        if (!failed && stopRequested(d)) r.stopped = true;
    }
    if (d.setQuiet) d.setQuiet(false);

    bool closed = false;
    // A failed or stopped download sends no closing line, so closed stays false.
    if (!failed && !r.stopped) {
        char closing[64];
        std::snprintf(closing, sizeof closing, "fd !%lld %lld", static_cast<long long>(r.bytes),
                      static_cast<long long>(r.sum));
        closed = d.sendLineAwaitOk(closing) == 1;
    }
    if (r.retries > 0) out.termMessage(msgFormat(texts, "MfdRetries", r.retries));
    if (r.piecesGivenUp > 0) out.termMessage(msgFormat(texts, "MfdLost", r.piecesGivenUp));
    if (r.stopped) printText(out, texts, "MfdStopped");
    // ok needs the board's ok to the closing line and no piece given up; a stop prints its own
    // message instead of MfdFailed.
    r.ok = closed && r.piecesGivenUp == 0;
    if (r.ok) out.termMessage(msgFormat(texts, "MfdDone", std::to_string(r.bytes).c_str()));
    else if (!r.stopped)
        printText(out, texts, "MfdFailed");
    return r;
}
