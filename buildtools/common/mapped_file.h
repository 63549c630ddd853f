// A file mapped read-only into memory, for reading large images without copying them (files are
// written through platform/atomic_file.h); the mapping itself is platform/mapped_file.h.
#pragma once

#include "platform/mapped_file.h"

#include <string>
#include <string_view>

namespace vorn::buildtools {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() { unmapFile(view_); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the whole file; an empty file gives an empty view. On failure `error` says why.
    bool open(const std::string& path, std::string& error) {
        unmapFile(view_);
        return mapFileReadOnly(path, view_, error);
    }
    std::string_view data() const { return {static_cast<const char*>(view_.address), view_.size}; }

private:
    FileView view_;
};

}  // namespace vorn::buildtools
