// The console on Windows; see console.h.
#include "platform/console.h"

#include <windows.h>

bool standardErrorIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

int quitRequests() { return -1; }

void drainQuitRequests(int) {}
