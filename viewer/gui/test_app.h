// Test helper: the one QApplication of a GUI test program, and a data file whose first column
// sits at known heights (0 on the first line, 25 on the first half, 75 on the second, 100 last).
#pragma once

#include <QApplication>
#include <string>

#include "timestamp.h"

namespace vorn::viewer::testing {

inline QApplication& testApp() {
    static int argc = 1;
    static char name[] = "viewer_gui_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals may already be gone.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

constexpr int kStepLines = 1000;

inline TimeStamp stepLineTime(int i) { return toTimeStamp({8, 3, 5, 14, 0, 0, 0}) + TimeStamp(i) * 1000; }

inline std::string stepLine(int i) {
    const char* value = i == 0 ? "0" : i == kStepLines - 1 ? "100" : i < kStepLines / 2 ? "25" : "75";
    DateParts p = toDateParts(stepLineTime(i));
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d:%02d:%02d %02d:%02d:%02d;temp=;%s;hum=;50\n", 2000 + p.year, p.month, p.day,
                  p.hour, p.minute, p.second, value);
    return buf;
}

inline std::string stepFile() {
    std::string s = "# test logger\n";
    for (int i = 0; i < kStepLines; ++i) s += stepLine(i);
    return s;
}

}  // namespace vorn::viewer::testing
