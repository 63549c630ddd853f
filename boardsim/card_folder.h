// The memory card as a folder on the PC (--card DIR). Only plain base names reach the folder;
// a name with a path separator or "..", or a symbolic link, is never followed out of it.
#pragma once

#include "memory_card.h"

#include <string>

namespace vorn::boardsim {

class FolderCard : public CardStore {
public:
    explicit FolderCard(std::string folder) : folder_(std::move(folder)) {}
    std::optional<std::string> readFile(const std::string& name) override;
    bool writeFile(const std::string& name, std::string_view data) override;
    bool removeFile(const std::string& name) override;
    std::vector<std::pair<std::string, std::size_t>> listFiles() override;

private:
    std::string folder_;
};

// Largest card file the simulator sends.
inline constexpr long long kMaxCardFile = 256LL << 20;

}  // namespace vorn::boardsim
