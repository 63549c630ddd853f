// The one QApplication of a GUI test executable, made on first use (offscreen in CI).
#pragma once

#include <QApplication>

inline QApplication& testQtApp() {
    static int argc = 1;
    static char name[] = "transfers_gui_test";
    static char* argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}
