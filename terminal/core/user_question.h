// A yes-or-no question to the user before an action that changes a board and cannot be undone
// (e.g. Download to board, erasing the board's settings).
//
// The feature area composes the question; whoever owns the screen answers it through an AskUser
// function: the main window shows a message box (core/question_box.h), a test answers directly and
// keeps what was asked. No Qt here, so the areas that ask stay free of windows.
#pragma once

#include <functional>
#include <string>

struct UserQuestion {
    std::string title;
    std::string text;          // lines separated by '\n'
    std::string dontAskAgain;  // text of a "don't ask again" check box; empty: no check box
    bool warning = false;      // something is wrong (another board model): a warning, not a query
};

struct UserAnswer {
    bool yes = false;
    bool dontAskAgain = false;  // the check box was ticked (only when it was offered)
};

using AskUser = std::function<UserAnswer(const UserQuestion&)>;

// The answer of ask, or No when nobody can be asked.
inline UserAnswer askUser(const AskUser& ask, const UserQuestion& question) {
    return ask ? ask(question) : UserAnswer{};
}
