// Who the program is: the product name taken from the executable's name (a copy called Divozev is
// the product Divozev), and the names derived from it: settings, log, viewer and data file names,
// the three model strings of the Tools menu. Computed once at start-up, read everywhere.
#pragma once

#include <string>
#include <string_view>

struct ProductIdentity {
    static constexpr int kVersion = 1404;
    std::string productName = "VornLog";
    std::string productLower = "vornlog";
    std::string viewerProgram = "VornData";
    std::string settingsFileName = "VornTerm.ini";
    std::string logFileName = "VornTerm.log";
    std::string dataFileName = "vornlog.adc";
    std::string modelStrings[3];  // "<product> E v1404", "... F ...", "... S ..."

    bool isDefaultProduct() const { return productName == "VornLog"; }
};

// The identity of a program started as `commandLine` (argv[0] or a path; '\' and '/' both separate).
// A base name of 3..19 characters whose first four letters are not "vorn" (any case) becomes the
// product name; any other keeps "VornLog".
ProductIdentity productIdentityFrom(std::string_view commandLine);

// "<dir>/<name>".
std::string pathInDirectory(const std::string& dir, const std::string& name);
