// Owning group of a device node, by name.
#include "platform/device_group.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

std::string deviceGroupName(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    // getgrgid_r keeps the entry's strings in this buffer. If it fails for any reason, including a
    // buffer too small, the group's number is returned as text.
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name)
        return found->gr_name;
    return std::to_string(st.st_gid);
}
