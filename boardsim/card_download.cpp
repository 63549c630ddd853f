/*
 * Runs the board side of the "fd" card download as a small state machine kept in CardDownload. An
 * open resets the state and remembers the name; each "+" line is decoded from hex, checked against
 * its own trailing checksum byte, and appended to the data and the running sum; the "!" line
 * compares those totals and only then writes the file to the card. Block and close lines answer
 * Error unless a download is open.
 */
#include "card_download.h"

#include <charconv>

namespace vorn::boardsim {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

FdResult addBlock(CardDownload& d, std::string_view hex) {
    // At least the checksum pair is needed and pairs must be whole; "+00" adds no bytes, since an
    // empty sum matches checksum 0.
    if (!d.open || hex.size() < 2 || hex.size() % 2 != 0) return FdResult::Error;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return FdResult::Error;
        // "4F" gives 4 × 16 + 15 = 79.
        bytes += static_cast<char>(hi * 16 + lo);
    }
    auto checksum = static_cast<unsigned char>(bytes.back());
    bytes.pop_back();
    unsigned long sum = 0;
    for (char c : bytes) sum += static_cast<unsigned char>(c);
    // The checksum is the low byte of the sum of the data bytes: 0x01 and 0xFF sum to 256, so the
    // line "01FF00" passes.
    if ((sum & 0xFF) != checksum) return FdResult::Error;  // the PC sends the line again
    d.data += bytes;
    // The running sum is not cut to a byte, so close compares the full sum of every accepted byte.
    d.sum += sum;
    return FdResult::DataOk;
}

FdResult close(CardDownload& d, CardStore* card, std::string_view totals) {
    if (!d.open) return FdResult::Error;
    // Closed before the totals are checked, so after any failed close further blocks answer Error
    // until a new open.
    d.open = false;
    unsigned long count = 0, sum = 0;
    std::size_t blank = totals.find(' ');
    if (blank == std::string_view::npos) return FdResult::Error;
    // The totals are "<byte count> <sum>" in decimal, split at the first blank; "!5 500" checks 5
    // bytes summing to 500.
    auto r1 = std::from_chars(totals.data(), totals.data() + blank, count);
    auto r2 = std::from_chars(totals.data() + blank + 1, totals.data() + totals.size(), sum);
    if (r1.ec != std::errc() || r2.ec != std::errc()) return FdResult::Error;
    if (count != d.data.size() || sum != d.sum) return FdResult::Error;
    // Ok needs a card and a successful write; matching totals alone are not enough.
    return card && card->writeFile(d.name, d.data) ? FdResult::Ok : FdResult::Error;
}

}  // namespace

FdResult cardDownloadCommand(CardDownload& d, CardStore* card, std::string_view args) {
    // The '+' and '!' forms are tested first, so they never reach the name check.
    if (!args.empty() && args.front() == '+') return addBlock(d, args.substr(1));
    if (!args.empty() && args.front() == '!') return close(d, card, args.substr(1));
    if (!card || !isSafeCardName(args)) return FdResult::Error;
    // Opening discards any earlier unfinished download along with its data and sum.
    d = CardDownload{};
    d.open = true;
    d.name = std::string(args);
    return FdResult::Ok;
}

}  // namespace vorn::boardsim
