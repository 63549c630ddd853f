/*
 * Prints catalogue texts as message lines, optionally followed by an outside detail, and shortens
 * long texts in the middle.
 */
#include "transfer/transfer_messages.h"

void printText(TermOutput& out, const Catalogue& texts, std::string_view key) { out.termMessage(msgText(texts, key)); }

void printTextDetail(TermOutput& out, const Catalogue& texts, std::string_view key, std::string_view detail) {
    std::string line = msgText(texts, key);
    line += ' ';
    line += detail;
    out.termMessage(line);
}

std::string shortenMiddle(std::string_view text, std::size_t max) {
    if (text.size() <= max) return std::string(text);
    // With room for three characters or fewer, only the head is kept, without "...".
    if (max <= 3) return std::string(text.substr(0, max));
    // For max 20: head (20-3)/3 = 5, tail 12, giving 5 + 3 + 12 = 20 characters.
    std::size_t head = (max - 3) / 3;
    std::size_t tail = max - 3 - head;
    std::string s(text.substr(0, head));
    s += "...";
    s += text.substr(text.size() - tail);
    return s;
}
