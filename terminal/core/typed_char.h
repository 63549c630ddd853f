// What a character typed into the terminal view does: what goes to the board and what the view
// shows. Ctrl+C sends nothing, Enter sends CR (LF with the LF-on-Enter option), Ctrl+V sends the
// clipboard in one write, Ctrl+Z sends 26 and shows "^Z". In target mode (modem mode off) with a
// link open the typed text is also shown (the local echo); in modem mode it is only sent.
#pragma once

#include <string>
#include <string_view>

struct TypedCharEffects {
    std::string send;        // written to the link as text (logged); empty: nothing
    std::string echo;        // put into the view character by character
    bool showCtrlZ = false;  // put 26 into the view (shown as ^Z) and flush
    bool eraseLast = false;  // Backspace echo: remove the last shown character
};

TypedCharEffects typedCharEffects(unsigned char c, bool lfOnEnter, bool modemMode, bool linkOpen,
                                  std::string_view clipboard);
