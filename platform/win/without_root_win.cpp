// Test work on Windows, where no user bypasses a port's rules; see without_root.h.
#include "platform/without_root.h"

std::optional<std::string> runWithoutRoot(const std::function<std::string()>& work) { return work(); }
