// Writing a file whole: the contents go to a new temporary file beside the target, are flushed to
// the disk and renamed over the target, so a crash or a full disk never leaves a half-written file.
// A file that is replaced keeps its permissions (an executable image stays executable).
// Every program of the suite writes its files through this module: writeFileAtomically for
// contents held whole, AtomicFileWriter for a file written in pieces (open, write..., commit; a
// writer destroyed before its commit removes its temporary file and leaves the target as it was).
// Each step returns an AtomicWriteResult that says what failed (the temporary file could not be
// made, or a later step) with the system's error; atomicWriteError words it for a message.
#pragma once

#include <string>
#include <string_view>

struct AtomicWriteResult {
    bool ok = false;
    int error = 0;              // errno of the step that failed
    bool createFailed = false;  // the temporary file could not be made (folder missing, no rights)
};

AtomicWriteResult writeFileAtomically(const std::string& path, std::string_view contents);

// "create <path>: <reason>" when the temporary file could not be made, else "write <path>: <reason>";
// empty for a success.
std::string atomicWriteError(const std::string& path, const AtomicWriteResult& result);

class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Makes the temporary file beside path (with the permissions of a file already there).
    AtomicWriteResult open(const std::string& path);
    // Appends data; fails when the writer is not open or an earlier write failed.
    AtomicWriteResult write(std::string_view data);
    // Flushes, closes and renames the temporary file over the target; on failure it is removed.
    AtomicWriteResult commit();

    const std::string& path() const { return path_; }

private:
    AtomicWriteResult fail(int error);

    std::string path_;
    std::string temp_;
    int fd_ = -1;
};
