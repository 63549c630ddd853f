// Reading a whole file for the build tools (writing goes through platform/atomic_file.h).
#pragma once

#include <string>

namespace vorn::buildtools {

// Reads the whole file into `contents`. On failure `error` says what failed.
bool readWholeFile(const std::string& path, std::string& contents, std::string& error);

}  // namespace vorn::buildtools
