/*
 * Sends the recover sequence while holding the link through TakenLink. It returns 0 when the link
 * can't be taken or the first write fails.
 */
#include "transfer/recover_sequence.h"

#include <string>

int sendRecoverSequence(TransferLink& link, int answerTimeoutMs) {
    TakenLink taken(link);
    if (!taken.taken()) return 0;
    static const char kStart[] = {0x06, 0x00, 0x00, static_cast<char>(0x80)};
    if (!link.write(kStart, sizeof kStart)) return 0;
    // The read's result is not used, so a time-out still lets the FF fill go out.
    link.readByte(answerTimeoutMs);
    const std::string fill(256, static_cast<char>(0xFF));
    return link.write(fill.data(), fill.size());
}
