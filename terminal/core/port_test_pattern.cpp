// The debug entry "Special 1": a fixed byte pattern for checking a board's receiver.
#include "core/link.h"
#include "core/receiver.h"

#include <string>

void portTestPattern(Link& link, Receiver& rx) {
    // The receive thread is paused before the pattern goes out, so it cannot take the answer.
    receiverPause(rx);
    const char head[4] = {6, 0, 0, static_cast<char>(128)};
    linkWrite(link, head, sizeof head);
    linkReadByte(link, 2000);  // the board's answer, if any, is dropped
    receiverResume(rx);
    std::string ones(256, static_cast<char>(255));
    linkWrite(link, ones.data(), ones.size());
}
