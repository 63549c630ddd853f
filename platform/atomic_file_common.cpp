// The parts of the whole-file writer that are the same on every system; see atomic_file.h.
#include "platform/atomic_file.h"

#include <cstring>

AtomicWriteResult writeFileAtomically(const std::string& path, std::string_view contents) {
    AtomicFileWriter writer;
    AtomicWriteResult result = writer.open(path);
    if (result.ok) result = writer.write(contents);
    if (result.ok) result = writer.commit();
    return result;
}

std::string atomicWriteError(const std::string& path, const AtomicWriteResult& result) {
    if (result.ok) return {};
    return (result.createFailed ? "create " : "write ") + path + ": " + std::strerror(result.error);
}
