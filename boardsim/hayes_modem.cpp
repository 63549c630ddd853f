// Hayes modem front end; see hayes_modem.h.
#include "hayes_modem.h"

#include <cctype>

namespace vorn::boardsim {

void HayesModem::reply(const char* text) {
    replies_ += text;
    replies_ += "\r\n";
}

// Swapping hands back all pending replies and leaves the buffer empty, so each reply is delivered
// once.
std::string HayesModem::takeReplies() {
    std::string r;
    r.swap(replies_);
    return r;
}

std::int64_t HayesModem::nextWakeMs() const {
    // A silent result never completes the dial, so there is no connect time to wake for.
    if (state_ == State::Dialling && o_.result == "silent") return -1;
    if (state_ == State::Dialling) return connectAt_;
    // After the third '+', the escape is due one guard time later unless another byte resets the
    // count first.
    if (state_ == State::Data && pluses_ == 3) return thirdPlusMs_ + o_.guardMs;
    return -1;
}

void HayesModem::poll(std::int64_t nowMs) {
    // The outcome is chosen in order: a forced result first, then NO ANSWER for a wrong number,
    // otherwise a connection.
    if (state_ == State::Dialling && nowMs >= connectAt_ && o_.result != "silent") {
        if (!o_.result.empty()) {
            state_ = State::Command;
            reply(o_.result.c_str());
        } else if (dialFails_) {
            state_ = State::Command;
            reply("NO ANSWER");
        } else {
            // A new connection starts both the drop-after byte count and the escape count from
            // zero.
            state_ = State::Data;
            boardBytes_ = 0;
            pluses_ = 0;
            reply("CONNECT 9600");
        }
    }
    // With a guard of 1000 and the third '+' at 5000, a poll at 6000 or later enters the online
    // command state, and the carrier is kept.
    if (state_ == State::Data && pluses_ == 3 && nowMs - thirdPlusMs_ >= o_.guardMs) {
        pluses_ = 0;
        state_ = State::OnlineCommand;
        line_.clear();
        reply("OK");
    }
}

std::string HayesModem::fromPc(std::string_view bytes, std::int64_t nowMs) {
    std::string toBoard;
    for (char c : bytes) {
        if (state_ == State::Data) {
            // "+++" counts only after a guard time of silence, and only if silence follows it.
            if (c == '+' && pluses_ < 3 && (pluses_ > 0 || nowMs - lastPcMs_ >= o_.guardMs)) {
                if (++pluses_ == 3) thirdPlusMs_ = nowMs;
            } else {
                pluses_ = 0;
            }
            // Escape characters are still forwarded to the board.
            toBoard += c;
            lastPcMs_ = nowMs;
            continue;
        }
        lastPcMs_ = nowMs;
        if (state_ == State::Dialling) {
            // Any key aborts a dial.
            state_ = State::Command;
            reply("NO CARRIER");
            continue;
        }
        // A command ends at carriage return. Line feeds are dropped, and a command line stops
        // growing at 80 characters.
        if (c == '\r') {
            std::string line;
            line.swap(line_);
            commandLine(line, nowMs);
        } else if (c != '\n' && line_.size() < 80) {
            line_ += c;
        }
    }
    return toBoard;
}

void HayesModem::commandLine(const std::string& line, std::int64_t nowMs) {
    std::string upper;
    // Spaces are removed and letters upper-cased, so "at d 12" reads as ATD12.
    for (char c : line)
        if (c != ' ') upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.empty()) return;
    if (upper.rfind("AT", 0) != 0) {
        reply("ERROR");
        return;
    }
    std::string rest = upper.substr(2);
    // Only the digits after D count. With no digits, or while a call is held in the online command
    // state, the answer is ERROR.
    if (rest.rfind("D", 0) == 0) {
        if (state_ == State::OnlineCommand) {
            reply("ERROR");
            return;
        }
        std::string number;
        for (char c : rest.substr(1))
            if (std::isdigit(static_cast<unsigned char>(c))) number += c;
        if (number.empty()) {
            reply("ERROR");
            return;
        }
        if (o_.busy) {
            reply("BUSY");
            return;
        }
        state_ = State::Dialling;
        // With no configured number, any dialled number answers.
        dialFails_ = !o_.number.empty() && number != o_.number;
        connectAt_ = nowMs + o_.connectMs;
        return;
    }
    if (rest.rfind("H", 0) == 0) {
        // The carrier is noted before the state changes, so hanging up a live call adds NO CARRIER
        // after OK.
        const bool hadCarrier = carrier();
        state_ = State::Command;
        reply("OK");
        if (hadCarrier) reply("NO CARRIER");
        return;
    }
    // ATO resumes data only from the online command state. Any other command is answered OK with
    // no effect.
    if (rest.rfind("O", 0) == 0 && state_ == State::OnlineCommand) {
        state_ = State::Data;
        reply("CONNECT 9600");
        return;
    }
    reply("OK");
}

std::string HayesModem::fromBoard(std::string_view bytes) {
    if (state_ != State::Data) return {};
    std::string out(bytes);
    // The drop fires on reaching the limit, not only on passing it. With dropAfter at 6 and 4
    // bytes already sent, a 4-byte write passes 2 bytes, then NO CARRIER, and the call ends.
    if (o_.dropAfter >= 0 && boardBytes_ + static_cast<long>(out.size()) >= o_.dropAfter) {
        out.resize(static_cast<std::size_t>(o_.dropAfter - boardBytes_));
        state_ = State::Command;
        out += "\r\nNO CARRIER\r\n";
        boardBytes_ = 0;
        return out;
    }
    boardBytes_ += static_cast<long>(out.size());
    return out;
}

}  // namespace vorn::boardsim
