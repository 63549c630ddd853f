// The one QApplication of a GUI test executable, made on first use (offscreen in CI). It is never
// destroyed: a QApplication torn down among the exit handlers crashes in Qt's own clean-up.
#pragma once

#include <QApplication>

inline QApplication& testQtApp() {
    static int argc = 1;
    static char name[] = "transfers_gui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}
