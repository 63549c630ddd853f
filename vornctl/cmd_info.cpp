// vornctl info: the board's identity (model, firmware version, identity line), read from the
// identity line that starts its configuration listing.
#include "vornctl/board_connection.h"
#include "vornctl/json_text.h"

// Refuses any argument, and also --model, because the model has to come from the board itself. It
// then opens the board and starts receiving before it calls identify. If identify returns nothing,
// the command fails. Otherwise it prints the model letter, firmware version and target text,
// either as one JSON object or as three labelled lines.
int runInfo(const GlobalOptions& options, ConsoleOutput& console) {
    if (!options.args.empty()) {
        console.error("vornctl info: takes no arguments");
        return kExitUsage;
    }
    if (options.model) {
        console.error("vornctl info: asks the board who it is; --model does not apply");
        return kExitUsage;
    }
    BoardConnection board(options, console);
    if (const int status = openBoard(options, board, console); status != kExitOk) return status;
    board.startReceiving();
    const auto identity = board.identify();
    if (!identity) return kExitFailed;
    const std::string model(1, identity->modelLetter);
    if (options.json) {
        console.result("{\"model\": " + jsonString(model) +
                       ", \"firmware\": " + std::to_string(identity->firmwareVersion) +
                       ", \"target\": " + jsonString(identity->targetText) + "}\n");
    } else {
        console.result("model: " + model + "\nfirmware: " + std::to_string(identity->firmwareVersion) +
                       "\ntarget: " + identity->targetText + "\n");
    }
    return kExitOk;
}
