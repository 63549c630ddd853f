// Whole-file writes for the build tools: the contents go to a temporary file beside the
// target, which is then renamed over it, so a failed or interrupted write never leaves a
// half-written image or debug file behind. Reading a whole file is here too.
#pragma once

#include <string>
#include <string_view>

namespace vorn::buildtools {

// Writes `contents` to `path` through a temporary file in the same folder. On failure the
// target is untouched, the temporary file removed, and `error` says what failed;
// `couldNotCreate` (when given) tells whether the file could not even be created.
bool writeFileAtomically(const std::string& path, std::string_view contents, std::string& error,
                         bool* couldNotCreate = nullptr);

// Reads the whole file into `contents`. On failure `error` says what failed.
bool readWholeFile(const std::string& path, std::string& contents, std::string& error);

}  // namespace vorn::buildtools
