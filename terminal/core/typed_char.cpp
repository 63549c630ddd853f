// Effects of a typed character.
#include "typed_char.h"

TypedCharEffects typedCharEffects(unsigned char c, bool lfOnEnter, bool modemMode, bool linkOpen,
                                  std::string_view clipboard) {
    TypedCharEffects e;
    // The local echo needs target mode and an open link; what is sent, and the ^Z display, do not
    // depend on it.
    const bool echo = !modemMode && linkOpen;
    switch (c) {
    case 0:
    case 3:
        break;
    case 13:
        e.send = lfOnEnter ? "\n" : "\r";
        if (echo) e.echo = "\n";
        break;
    case 22:
        // An empty clipboard leaves send empty, so nothing is written.
        e.send = std::string(clipboard);
        if (echo) e.echo = e.send;
        break;
    case 26:
        e.send = "\x1a";
        e.showCtrlZ = true;
        break;
    case 8:
        e.send = "\b";
        e.eraseLast = echo;
        break;
    default:
        e.send = std::string(1, static_cast<char>(c));
        // Other control codes, such as 1 for Ctrl+A, are sent but not echoed; Tab (9) is echoed.
        if (echo && (c >= 32 || c == 9)) e.echo = e.send;
        break;
    }
    return e;
}
