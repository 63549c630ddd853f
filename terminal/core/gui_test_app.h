// The one QApplication of a window test program (offscreen unless a platform was chosen).
#pragma once

#include <QApplication>
#include <cstdlib>

inline QApplication& guiTestApp() {
    static int argc = 1;
    static char name[] = "VornTerm";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
