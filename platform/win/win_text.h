// The Windows side of the platform layer speaks UTF-16 to the system and UTF-8 to the rest of the
// suite: widen/narrow convert at the boundary, errnoFromWin maps a system error code to the errno
// value the interfaces report (so the cores read the same codes on both systems), quoteArgument
// writes one argument of a command line.
#pragma once

#include <string>

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);

// An errno value for a GetLastError()/WSAGetLastError() code; EIO for codes with no closer match.
int errnoFromWin(unsigned long code);

// One argument quoted for a CreateProcessW command line as the C runtime splits it (backslashes
// count only before a quote), so that it arrives unsplit and unchanged.
std::wstring quoteArgument(const std::wstring& arg);
