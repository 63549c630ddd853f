// The command line of vornsim: which board, which transport, pacing and faults. Parsing is pure
// so that tests check it; `simHelpText` is what --help prints.
#pragma once

#include "board.h"
#include "hayes_modem.h"

#include <string>
#include <vector>

namespace vorn::boardsim {

struct SimOptions {
    BoardOptions board;
    bool tcp = false;               // --tcp PORT: loopback TCP instead of a pseudo-terminal
    int tcpPort = 0;                // 0: the system picks one
    std::string linkPath;           // --link PATH: a fixed symbolic link to the pseudo-terminal
    bool paced = false;             // --baud given: output paced at the board's line speed
    bool paceInput = false;         // --pace-input: what the PC sends reaches the board at that speed too
    long hangupAfter = -1;          // hang up after this many bytes sent
    long hangupAfterReceived = -1;  // hang up after this many bytes received
    std::string cardDir;            // --card DIR
    std::string flashOut;           // --flash-out FILE
    std::string greeting;           // --greet TEXT: a line sent when a PC connects
    bool dieWithParent = false;
    bool trace = false;     // --trace: every byte received and sent, escaped, on stderr
    std::string traceFile;  // --trace-file FILE: the same lines in FILE, each after its time
    ModemOptions modem;     // --modem and its --modem-* options
    bool help = false;
};

// Parses argv[1..]. On failure returns false with a message naming the bad argument.
bool parseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);

std::string simHelpText();

}  // namespace vorn::boardsim
