// The names save dialogs propose and the paths they write.
#include "core/save_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(SavePath, FreeNameSkipsTakenNames) {
    // The process id in the folder name keeps concurrent runs apart, and remove_all clears a
    // folder left behind by an earlier run.
    const fs::path dir = fs::temp_directory_path() / ("vorn_save_path_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string folder = dir.string();
    // In an empty folder the name itself is free.
    EXPECT_EQ(freeFileName(folder, "calib_a2.txt"), folder + "/calib_a2.txt");
    std::ofstream(dir / "calib_a2.txt") << "x";
    std::ofstream(dir / "calib_a2_2.txt") << "x";
    // calib_a2.txt and calib_a2_2.txt are both taken, so the first free candidate is
    // calib_a2_3.txt.
    EXPECT_EQ(freeFileName(folder, "calib_a2.txt"), folder + "/calib_a2_3.txt");
    std::ofstream(dir / "plan") << "x";
    // Without an extension the number goes at the end, giving plan_2.
    EXPECT_EQ(freeFileName(folder, "plan"), folder + "/plan_2");
    // A trailing slash is not doubled, and plan.pdf is free because only "plan" is taken.
    EXPECT_EQ(freeFileName(folder + "/", "plan.pdf"), folder + "/plan.pdf");
    fs::remove_all(dir);
}

TEST(SavePath, ExtensionAndFolder) {
    struct Case {
        const char* path;
        const char* written;
    };
    // Each case pairs a chosen path with the path written when ".txt" is the default extension.
    const Case cases[] = {
        {"/d/sites", "/d/sites.txt"},     {"/d/site.txt", "/d/site.txt"},
        {"/d/site.cfg", "/d/site.cfg"},   {"/d.x/site", "/d.x/site.txt"},  // a dot in the folder is no extension
        {"/d/.hidden", "/d/.hidden.txt"}, {"name", "name.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(withDefaultExtension(c.path, ".txt"), c.written) << c.path;
    EXPECT_EQ(folderOf("/d/site.txt"), "/d");
    // A file in the root keeps "/" as its folder, while a bare name has an empty one.
    EXPECT_EQ(folderOf("/site.txt"), "/");
    EXPECT_EQ(folderOf("site.txt"), "");
    EXPECT_EQ(joinPath("", "a.txt"), "a.txt");
    EXPECT_EQ(joinPath("/", "a.txt"), "/a.txt");
}

}  // namespace
