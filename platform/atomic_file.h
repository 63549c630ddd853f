// Writing a file whole: the contents go to a new temporary file beside the target, are flushed to
// the disk and renamed over the target, so a crash or a full disk never leaves a half-written file.
// A file that is replaced keeps its permissions (an executable image stays executable).
// Every program of the suite writes its files through this one function.
#pragma once

#include <string>
#include <string_view>

struct AtomicWriteResult {
    bool ok = false;
    int error = 0;               // errno of the step that failed
    bool createFailed = false;   // the temporary file could not be made (folder missing, no rights)
};

AtomicWriteResult writeFileAtomically(const std::string& path, std::string_view contents);
