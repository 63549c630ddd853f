// A file mapped read-only into memory, for reading large images without copying them (files are
// written through platform/atomic_file.h).
#pragma once

#include <string>
#include <string_view>

namespace vorn::buildtools {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the whole file; an empty file gives an empty view. On failure `error` says why.
    bool open(const std::string& path, std::string& error);
    std::string_view data() const { return {static_cast<const char*>(address_), size_}; }

private:
    void* address_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace vorn::buildtools
