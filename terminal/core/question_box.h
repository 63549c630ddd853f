// The main window's answer to a UserQuestion (core/user_question.h): a modal message box with Yes
// and No (No is the default, so Enter never writes to a board), a warning icon when the question
// is a warning, and the "don't ask again" check box when the question offers one.
#pragma once

#include "user_question.h"

class QWidget;

UserAnswer askWithMessageBox(QWidget* parent, const UserQuestion& question);
