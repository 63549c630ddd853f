// File names for the save dialogs, without any window: the name a dialog proposes (one of its own
// kind, never taken yet in the folder) and the path it writes once the user has chosen.
//
// freeFileName picks "calib_a2.txt", else "calib_a2_2.txt", "calib_a2_3.txt", ... so a dialog that
// is confirmed at once never replaces a file; withDefaultExtension adds the dialog's extension to a
// name typed without one, the way the save itself does, so the question "replace?" is asked about
// the very file that would be written (save_dialog.h asks it).
#pragma once

#include <string>
#include <string_view>

// The folder part of a path ("" for a bare name, "/" for a file in the root).
std::string folderOf(std::string_view path);
// folder joined with name ("name" alone when folder is empty).
std::string joinPath(std::string_view folder, std::string_view name);
// The first of name, stem_2.ext, stem_3.ext, ... that does not exist in folder, as a path; after
// 999 taken names, name itself (the dialog then asks before replacing it).
std::string freeFileName(std::string_view folder, std::string_view name);
// The path with extension (".txt") appended when its file name has none; a leading dot names a
// hidden file, not an extension.
std::string withDefaultExtension(std::string_view path, std::string_view extension);
