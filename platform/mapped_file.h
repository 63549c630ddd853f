// A whole file mapped read-only into memory, for reading large images without copying them:
// mmap on Linux (platform/mapped_file.cpp), a file mapping view on Windows
// (platform/win/mapped_file_win.cpp). Names are UTF-8.
#pragma once

#include <cstddef>
#include <string>

struct FileView {
    const void* address = nullptr;  // nullptr for an empty file
    std::size_t size = 0;
};

// Maps the whole regular file at `path`; false with `error` ("open|map PATH: reason") on failure.
bool mapFileReadOnly(const std::string& path, FileView& view, std::string& error);
// Ends a mapping made by mapFileReadOnly (nothing for an empty view).
void unmapFile(FileView& view);
