// The Help entries of the suite's windowed programs: the user guide and the boards' manuals.
//
// The guide is built into guide/index.html beside the programs (build/bin/) and installed into
// PREFIX/share/vornlog/guide/; userGuidePath finds it from the program's folder the same way a
// program finds its data files. openHelpFile hands an existing file to the desktop as a file URL;
// when the file is not there it hands nothing over and returns the message that says where it is
// looked for (the guide) or where the maker's PDF belongs (a manual), in the catalogue's language.
#pragma once

#include <string>

#include "core/catalogue.h"

// The guide's page for a program in programFolder: beside it, else in ../share/vornlog/; the place
// beside the program when neither exists.
std::string userGuidePath(const std::string& programFolder);

struct HelpOpen {
    int ok = 0;           // 1: handed to the desktop
    std::string message;  // why not, for the program's message place
};

// Open the user guide of a program in programFolder.
HelpOpen openUserGuide(const std::string& programFolder, const Catalogue& texts);

// Open a board manual (a PDF the maker supplies, not shipped with the suite) at path.
HelpOpen openBoardManual(const std::string& path, const Catalogue& texts);
