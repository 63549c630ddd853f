// Reading a file through a descriptor, the same on both systems: names are UTF-8 (UTF-16 at the
// Windows system), offsets and sizes are 64-bit, and no line-end translation ever happens.
// The data-file reader reads large logs with it in big blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A descriptor open for reading, not inherited by child programs; -1 on failure (errno tells).
int openForReading(const std::string& path);
// True when the descriptor reads a regular file (not a folder, a device or a pipe).
bool descriptorIsFile(int fd);
// The file's size in bytes, -1 on failure.
std::int64_t descriptorSize(int fd);
// Moves the read position; false on failure.
bool seekDescriptor(int fd, std::int64_t offset);
// Up to size bytes: the count read, 0 at the end, -1 on an error (EINTR is retried).
std::int64_t readDescriptor(int fd, void* buffer, std::size_t size);
void closeDescriptor(int fd);
