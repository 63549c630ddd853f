// Keyboard letters of the menu bar: each title gets the first letter (A-Z, either case) that no
// title before it took, marked with '&' so that Alt+letter opens that menu; a '&' of the text
// itself is doubled so that it shows as written. A title without a free letter gets none.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> menuTitlesWithMnemonics(const std::vector<std::string>& titles);
