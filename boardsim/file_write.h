// Writing a whole file safely: the data goes to a temporary file beside the target, is flushed
// and renamed into place, so a crash never leaves a half-written file under the target's name.
#pragma once

#include <string>
#include <string_view>

namespace vorn::boardsim {

// Returns false with a message (naming the path and the system's reason) on failure.
bool writeFileAtomically(const std::string& path, std::string_view data, std::string& error);

}  // namespace vorn::boardsim
