// Writes a whole file at once: the text goes to a new temporary file beside
// the target, which is then renamed over it, so a failure never leaves a
// half-written file under the target's name.
#pragma once

#include <string>
#include <string_view>

namespace glyph {

enum class WriteResult { Ok, OpenFailed, WriteFailed };

WriteResult writeFileAtomically(const std::string& path, std::string_view contents);

} // namespace glyph
