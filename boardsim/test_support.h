// Helpers shared by the simulator's tests: a board driven in memory, and reading its lines.
#pragma once

#include "board.h"

#include <string>
#include <vector>

namespace vorn::boardsim::testing {

// Lines of the board's output without their CR LF; a trailing piece without LF is dropped.
inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    for (;;) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) break;
        std::string line = text.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        pos = nl + 1;
    }
    return lines;
}

// Sends one text to the board and returns every line it answers.
inline std::vector<std::string> ask(Board& board, const std::string& text) {
    boardReceive(board, text);
    return splitLines(boardDrain(board));
}

// All chunks the board has queued, in order.
inline std::vector<OutChunk> chunks(Board& board) {
    std::vector<OutChunk> all;
    OutChunk c;
    while (boardNextChunk(board, SIZE_MAX, c)) all.push_back(c);
    return all;
}

}  // namespace vorn::boardsim::testing
