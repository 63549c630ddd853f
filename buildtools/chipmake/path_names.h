// File-name helpers of chipmake: extensions are cut in the file-name part of a path only,
// so a dot in a folder name ("../out/app", "../x.c") never shortens the path.
#pragma once

#include <string>
#include <string_view>

namespace vorn::chipmake {

// Index where the extension of the last path component starts, or npos when it has none.
// A leading dot ("/x/.hidden") or a dot after another dot ("a..") is not an extension.
std::size_t extensionStart(std::string_view path);

// The path without the extension of its file name ("../out/app.elf" -> "../out/app").
std::string stripExtension(std::string_view path);

// The extension with its dot ("x.c" -> ".c"), empty when there is none.
std::string_view extensionOf(std::string_view path);

// The last path component ("../src/x.c" -> "x.c"); both "/" and "\" separate.
std::string_view fileNameOf(std::string_view path);

// Whether the entry is a C source (its extension is ".c").
bool isCSource(std::string_view path);

}  // namespace vorn::chipmake
