// The console on Windows; see console.h.
#include "platform/console.h"

#include <windows.h>

#include <cstdio>

// `GetConsoleMode` fails for handles that are not a console, such as a pipe or a file.
bool standardErrorIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// Returns -1 and `drainQuitRequests` does nothing: there is no quit-request handle to watch here.
int quitRequests() { return -1; }

void drainQuitRequests(int) {}

// Only standard handles that lead nowhere are pointed at the parent's console, so redirected
// output keeps its target.
void useStartingConsole() {
    const bool outputLeadsNowhere = ::GetStdHandle(STD_OUTPUT_HANDLE) == nullptr;
    const bool errorLeadsNowhere = ::GetStdHandle(STD_ERROR_HANDLE) == nullptr;
    if (!outputLeadsNowhere && !errorLeadsNowhere) return;  // a console program, or redirected
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;    // started from the desktop
    FILE* reopened = nullptr;
    if (outputLeadsNowhere) ::freopen_s(&reopened, "CONOUT$", "w", stdout);
    if (errorLeadsNowhere) ::freopen_s(&reopened, "CONOUT$", "w", stderr);
}
