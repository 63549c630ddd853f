// The terminal shows 8-bit (Latin-1) text, as the board sends it; the program's own texts are
// UTF-8. latin1FromUtf8 turns a valid UTF-8 text into Latin-1 ('?' for characters beyond it) and
// leaves any other text (board bytes) unchanged.
#pragma once

#include <string>
#include <string_view>

std::string latin1FromUtf8(std::string_view text);
