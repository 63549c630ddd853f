// A file mapped read-only into memory, for reading large images without copying them; and a
// writer that streams a file's contents through a temporary file beside it and renames it
// into place on commit (nothing is left behind when it is not committed).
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

class StreamingFileWriter {
public:
    StreamingFileWriter() = default;
    ~StreamingFileWriter();  // removes the temporary file unless committed
    StreamingFileWriter(const StreamingFileWriter&) = delete;
    StreamingFileWriter& operator=(const StreamingFileWriter&) = delete;

    bool open(const std::string& path, std::string& error);
    // Writes and clears `buffer`; false (and `error`) on failure.
    bool write(std::string& buffer, std::string& error);
    // Closes the temporary file and renames it over the target.
    bool commit(std::string& error);

private:
    std::string path_, temp_;
    int fd_ = -1;
};

}  // namespace vorn::buildtools
