// The help text the terminal view shows at start with the default product name, by language
// letter ('f' French, 'd' German, anything else English); lines end with CR LF.
#pragma once

#include <string>

std::string startupHelpText(char language);
