// What a program needs from the console it was started in: whether standard error is a terminal a
// person watches (vornctl draws its progress bar only there), and the quit requests of that
// console (SIGINT and SIGTERM on Linux), which a windowed program turns into a normal shutdown.
//
// quitRequests() installs the handlers once and returns a descriptor that becomes readable when a
// request came (the handler only writes a byte into a pipe); drainQuitRequests empties it. On
// Windows a windowed program has no such signals (closing it sends the window a message, which
// Qt handles) and quitRequests() returns -1.
//
// The windowed programs are built as window programs on Windows (no console window of their own
// beside the main window); useStartingConsole() lets their --help, --version and command-line
// messages reach the command prompt they were started from.
#pragma once

// True when standard error is a terminal (on Windows: a console, never a file, pipe or NUL).
bool standardErrorIsTerminal();

// A descriptor to watch for quit requests, -1 when the system sends none this way.
int quitRequests();
void drainQuitRequests(int fd);

// Windows: attaches to the console of the program that started this one, when there is one, and
// sends standard output and error that lead nowhere to it (a redirection is kept). Linux: nothing.
void useStartingConsole();
