/*
 * Keeps the selected image and the recent pair in RecentImages. Each function holds the struct's
 * mutex for its whole body, so the GUI and the transfer thread never see a half-updated entry.
 * Titles are cut from the path with imageFileTitle.
 */
#include "transfer/recent_images.h"

#include "transfer/firmware_image.h"

bool recentImagesNote(RecentImages& recent, const std::string& path) {
    std::lock_guard lock(recent.mutex);
    // Noting either stored path again changes nothing, and the order is not changed either.
    if (path == recent.newest.path || path == recent.older.path) return false;
    recent.older = recent.newest;
    recent.newest = {path, std::string(imageFileTitle(path))};
    return true;
}

bool recentImagesSelect(RecentImages& recent, int command) {
    std::lock_guard lock(recent.mutex);
    // Commands other than 705 pick older here, but the next line rejects anything other than 705
    // or 706 before entry is used.
    const ImageChoice& entry = command == 705 ? recent.newest : recent.older;
    if ((command != 705 && command != 706) || entry.path.empty()) return false;
    recent.selected = entry;
    return true;
}

void recentImagesSetSelected(RecentImages& recent, const std::string& path) {
    std::lock_guard lock(recent.mutex);
    recent.selected = {path, std::string(imageFileTitle(path))};
}

ImageChoice recentImagesSelected(const RecentImages& recent) {
    std::lock_guard lock(recent.mutex);
    return recent.selected;
}

std::pair<ImageChoice, ImageChoice> recentImagesPair(const RecentImages& recent) {
    std::lock_guard lock(recent.mutex);
    return {recent.newest, recent.older};
}
