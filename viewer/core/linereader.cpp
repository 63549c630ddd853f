/*
 * Implements LineReader over the platform descriptor calls. fill slides the unread bytes to the
 * front of the buffer and adds one read. next hands out views into the buffer, which a later call
 * may overwrite. bufferOffset_ tracks the file offset of the first unread byte, so lineStart and
 * position need no system call. open and seek reset this state, and the buffer is allocated once
 * and kept across opens.
 */
#include "linereader.h"

#include <cstring>

#include "platform/read_file.h"

namespace vorn::viewer {
namespace {
// Half a megabyte: each thread of a parallel full load has its own reader.
constexpr std::size_t kBufferSize = 1 << 19;
}  // namespace

LineReader::~LineReader() { close(); }

bool LineReader::open(const std::string& path) {
    // Reopening first releases the descriptor of the previous file.
    close();
    fd_ = openForReading(path);
    if (fd_ < 0) return false;
    if (!buffer_) buffer_.reset(new char[kBufferSize]);
    begin_ = end_ = 0;
    bufferOffset_ = lineStart_ = position_ = 0;
    eof_ = false;
    return true;
}

void LineReader::close() {
    closeDescriptor(fd_);
    fd_ = -1;
}

std::int64_t LineReader::fileLength() const {
    const std::int64_t size = descriptorSize(fd_);
    // A size the platform cannot report, which comes back negative, reads as 0.
    return size < 0 ? 0 : size;
}

bool LineReader::seek(std::int64_t position) {
    // On a failed seek the buffer and offsets are left as they were.
    if (!seekDescriptor(fd_, position)) return false;
    begin_ = end_ = 0;
    bufferOffset_ = lineStart_ = position_ = position;
    eof_ = false;
    return true;
}

// Moves unread bytes to the front and reads more; false when nothing more came.
bool LineReader::fill() {
    // eof_ is cleared only by open and seek, so data appended after the end was reached is not
    // read.
    if (eof_ || fd_ < 0) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // There is one read per call; a short read just returns what came.
    while (end_ < kBufferSize) {
        const std::int64_t got = readDescriptor(fd_, buffer_.get() + end_, kBufferSize - end_);
        if (got <= 0) {
            eof_ = true;
            break;
        }
        end_ += std::size_t(got);
        break;
    }
    // True while any unread bytes remain, including ones kept from before.
    return end_ > begin_;
}

bool LineReader::next(std::string_view& line) {
    if (fd_ < 0) return false;
    lineStart_ = bufferOffset_;
    for (;;) {
        const char* start = buffer_.get() + begin_;
        std::size_t avail = end_ - begin_;
        // Scanning 499 bytes finds any line end that closes a line of up to 498 characters.
        std::size_t scan = avail < kMaxLineLength + 1 ? avail : kMaxLineLength + 1;
        const char* nl = static_cast<const char*>(std::memchr(start, '\n', scan));
        if (nl) {
            std::size_t len = std::size_t(nl - start);
            std::size_t used = len + 1;
            if (len > kMaxLineLength) len = kMaxLineLength;
            // The CR goes after the cut, so a 498-character line with a CR yields 497 characters.
            if (len > 0 && start[len - 1] == '\r') --len;
            line = std::string_view(start, len);
            begin_ += used;
            bufferOffset_ += std::int64_t(used);
            position_ = bufferOffset_;
            return true;
        }
        if (avail > kMaxLineLength) {
            // Over-long line: keep its first 498 characters, drop the rest up to the line end.
            std::size_t len = kMaxLineLength;
            line = std::string_view(start, len);
            std::size_t skip = avail;
            // The line end is looked for in the rest of the buffer, beyond the kept head.
            const char* after = static_cast<const char*>(std::memchr(start + len, '\n', avail - len));
            if (after) {
                skip = std::size_t(after - start) + 1;
                begin_ += skip;
                bufferOffset_ += std::int64_t(skip);
            } else {
                // The rest lies beyond the buffer: read on until a line end, then hand out the
                // kept text from a copy, since the buffer is overwritten meanwhile.
                longLine_.assign(start, len);
                // The whole buffer is used up, so each fill below brings only new bytes.
                begin_ = end_;
                bufferOffset_ += std::int64_t(avail);
                for (;;) {
                    if (!fill()) break;
                    const char* s = buffer_.get() + begin_;
                    const char* e = static_cast<const char*>(std::memchr(s, '\n', end_ - begin_));
                    if (e) {
                        std::size_t used = std::size_t(e - s) + 1;
                        begin_ += used;
                        bufferOffset_ += std::int64_t(used);
                        break;
                    }
                    // A buffer without a line end is skipped whole, and the offset still counts
                    // it.
                    bufferOffset_ += std::int64_t(end_ - begin_);
                    begin_ = end_;
                }
                // The view points into longLine_ and stays valid until the next over-long line.
                line = longLine_;
            }
            position_ = bufferOffset_;
            return true;
        }
        // There is no line end within the bytes left and no more to read, so this is the end of
        // the file.
        if (!fill()) {
            if (end_ == begin_) return false;
            // Last line without a line end.
            std::size_t len = end_ - begin_;
            if (len > 0 && buffer_[begin_ + len - 1] == '\r') --len;
            line = std::string_view(buffer_.get() + begin_, len);
            bufferOffset_ += std::int64_t(end_ - begin_);
            begin_ = end_;
            position_ = bufferOffset_;
            return true;
        }
    }
}

}  // namespace vorn::viewer
