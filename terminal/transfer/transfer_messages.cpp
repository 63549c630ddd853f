#include "transfer/transfer_messages.h"

void printText(TermOutput& out, const Catalogue& texts, std::string_view key) {
    out.termMessage(msgText(texts, key));
}

void printTextDetail(TermOutput& out, const Catalogue& texts, std::string_view key, std::string_view detail) {
    std::string line = msgText(texts, key);
    line += ' ';
    line += detail;
    out.termMessage(line);
}
