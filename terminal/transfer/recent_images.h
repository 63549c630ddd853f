// The selected firmware image and the two images downloaded last (kept in memory only).
//
// The Tools menu shows the recent pair as entries 705 (newest) and 706 (the one before); choosing one
// makes it the selected image and downloads it again. recentImagesNote is called when an image was
// opened for download; it changes nothing when the path is already one of the two. The GUI reads the
// pair to rewrite its menu entries; a mutex guards it because the transfer thread notes images.
#pragma once

#include <mutex>
#include <string>

struct ImageChoice {
    std::string path;
    std::string title;  // the file name
};

struct RecentImages {
    mutable std::mutex mutex;
    ImageChoice selected;
    ImageChoice newest;  // menu entry 705
    ImageChoice older;   // menu entry 706, shown only while its path is not empty
};

// Remember path as the newest image unless it is one of the two already; true when the pair changed.
bool recentImagesNote(RecentImages& recent, const std::string& path);
// Make the image of entry 705 or 706 the selected one; false when that entry is empty.
bool recentImagesSelect(RecentImages& recent, int command);
void recentImagesSetSelected(RecentImages& recent, const std::string& path);
ImageChoice recentImagesSelected(const RecentImages& recent);
// A copy of the newest and the older entry.
std::pair<ImageChoice, ImageChoice> recentImagesPair(const RecentImages& recent);
