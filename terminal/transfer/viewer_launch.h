// Starting the data viewer VornData on an uploaded file.
//
// The viewer program is looked for beside VornTerm's own executable, then in "../data" from there;
// it is started from an argument vector (no shell) with the file as its only argument, in the
// current directory, and not waited for (platform/detached_program.h). Its file name is the
// system's ("VornData.exe" on Windows).
#pragma once

#include <string>

#include "platform/program_files.h"  // executableFolder

struct ViewerLaunch {
    int ok = 0;           // 1 started
    int error = 0;        // errno of the last attempt
    std::string program;  // the program started (or tried last)
};

// Start "<folder>/<viewer>" or "<folder>/../data/<viewer>" with file as argument.
ViewerLaunch startViewer(const std::string& exeFolder, const std::string& viewerName, const std::string& file);
