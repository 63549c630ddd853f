// The board's side of "fd", the download of a file to the memory card: "fd <name>" opens it,
// "fd +<hex pairs><checksum pair>" adds one block (answered "ok"), "fd !<bytes> <sum>" checks the
// totals and closes it. The file is stored on the card only when the totals match.
#pragma once

#include "memory_card.h"

#include <string>
#include <string_view>

namespace vorn::boardsim {

struct CardDownload {
    bool open = false;
    std::string name;
    std::string data;
    unsigned long sum = 0;  // sum of the bytes received
};

enum class FdResult { Ok, DataOk, Error };

// Runs one "fd" command (the text after "fd "). Ok answers "Ok", DataOk answers "ok" (a data
// line), Error answers "Error".
FdResult cardDownloadCommand(CardDownload& download, CardStore* card, std::string_view args);

}  // namespace vorn::boardsim
