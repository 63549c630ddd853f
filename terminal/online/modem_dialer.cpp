// Hayes dialler state machine; see modem_dialer.h.
#include "online/modem_dialer.h"

#include <cctype>

#include "online/phone_text.h"

ModemResult modemResultOf(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    // Result words are matched case-insensitively, as every reply is: a board without a modem
    // answers the dial with its own "Error".
    std::string upper(line);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // substr clamps to the line's length, so a line shorter than the word simply fails the
    // comparison; an empty line gives None.
    auto starts = [&upper](std::string_view word) { return std::string_view(upper).substr(0, word.size()) == word; };
    if (starts("CONNECT")) return ModemResult::Connect;
    if (starts("NO CARRIER") || starts("BUSY") || starts("NO ANSWER") || starts("NO DIALTONE") ||
        starts("NO DIAL TONE") || upper == "ERROR")
        return ModemResult::CallEnded;
    return ModemResult::None;
}

// In any state other than 0 a click hangs up: it sends "+++", starts the countdown and records the
// escape time without looking at the phone text. Clicking again while disconnecting restarts both.
// From state 0 the click dials only if a number is found and the port opens; otherwise the output
// is empty and the state stays 0.
DialerOutput ModemDialer::click(std::string_view phoneText, std::int64_t nowMs,
                                const std::function<bool()>& ensurePortOpen) {
    DialerOutput out;
    if (state_ != 0) {
        state_ = 3;
        out.status = msgText(texts_, "Mphdisc");
        out.messages.push_back("+++");
        out.writes.push_back("+++");
        countdown_ = kHangupTicks;
        escapeAtMs_ = nowMs;
        return out;
    }
    // Kept, at most 100 characters, for the "Online ..." status once the carrier comes.
    phoneText_ = std::string(phoneText.substr(0, 100));
    auto number = phoneNumberExtract(phoneText_);
    if (!number) return out;
    if (!ensurePortOpen || !ensurePortOpen()) return out;
    state_ = 1;
    out.status = msgText(texts_, "Mphcall") + " " + *number;
    std::string dial = "atd" + *number;
    out.messages.push_back(dial);
    // Shown in whole seconds: 60000 ms gives 60, and 5500 would give 5.
    out.messages.push_back(msgFormat(texts_, "MphDialWait", static_cast<int>(dialTimeoutMs_ / 1000)));
    // Only the written text carries the "\r"; the printed message has none.
    out.writes.push_back(dial + "\r");
    dialAtMs_ = nowMs;
    return out;
}

// The call transitions are handled first, then the hang-up countdown, then the carrier check. A
// state-3 dialler whose carrier is already gone therefore goes offline in the same tick.
DialerOutput ModemDialer::tick(bool carrier, bool callEnded, std::int64_t nowMs, std::string_view endReason) {
    DialerOutput out;
    if (state_ == 1 && carrier) {
        state_ = 2;
        out.status = msgText(texts_, "Mphonline") + " " + phoneText_;
    } else if (state_ == 1 && callEnded) {
        state_ = 0;  // BUSY, NO ANSWER, ...: the call is over
        const std::string reason = endReason.empty() ? std::string("?") : std::string(endReason.substr(0, 80));
        out.messages.push_back(msgFormat(texts_, "MphEnded", reason.c_str()));
        out.status = msgText(texts_, "Mphoffline");
    } else if (state_ == 1 && nowMs - dialAtMs_ >= dialTimeoutMs_) {
        state_ = 0;  // neither a carrier nor a result line: no modem on this port, or a dead line
        out.messages.push_back(msgFormat(texts_, "MphNoResult", static_cast<int>(dialTimeoutMs_ / 1000)));
        out.status = msgText(texts_, "Mphoffline");
    } else if (state_ == 2 && !carrier) {
        state_ = 0;  // the remote end hung up
        out.status = msgText(texts_, "Mphoffline");
    }
    if (state_ == 3 && countdown_ > 0) {
        // The countdown runs freely down to 1, but its last step waits until kGuardMs has passed
        // since "+++". With 100 ms ticks, 11 ticks give 1100 ms and both limits meet. With 10 ms
        // ticks it sits at 1 from 100 ms until 1100 ms.
        if (countdown_ > 1 || nowMs - escapeAtMs_ >= kGuardMs) --countdown_;
        if (countdown_ == 0) {
            out.messages.push_back("ath");
            out.writes.push_back("ATH\r");
        }
    }
    // A dropped carrier ends the hang-up even before "ATH" was sent; clearing the countdown also
    // ends holdingLink().
    if (state_ == 3 && !carrier) {
        state_ = 0;
        countdown_ = 0;
        out.status = msgText(texts_, "Mphoffline");
    }
    return out;
}
