// Reads a data file line by line through one large buffer, with 64-bit file offsets. Lines are
// cut at 498 characters and the rest of an over-long line is dropped, so it never reads as a
// line of its own. A trailing CR is removed. The reader owns its file descriptor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vorn::viewer {

constexpr std::size_t kMaxLineLength = 498;

class LineReader {
public:
    LineReader() = default;
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Length of the open file as the file system reports it now.
    std::int64_t fileLength() const;
    bool seek(std::int64_t position);

    // Next line (without its end); false at the end of the file.
    bool next(std::string_view& line);
    std::int64_t lineStart() const { return lineStart_; }  // offset of the line just read
    std::int64_t position() const { return position_; }    // offset after it

private:
    bool fill();

    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;   // kBufferSize bytes, allocated unfilled at the first open
    std::size_t begin_ = 0, end_ = 0;  // unread bytes in buffer_
    std::int64_t bufferOffset_ = 0;    // file offset of buffer_[begin_]
    std::int64_t lineStart_ = 0, position_ = 0;
    bool eof_ = false;
    std::string longLine_;  // kept head of an over-long line
};

}  // namespace vorn::viewer
