// The folder for written files: the program folder when writable, else the per-user folders,
// seeded from the shipped copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "libs/GCL/GFileLocations.h"
#include "tests/support/TestSupport.h"

using pmtest::ScopedEnv;

TEST(GFileLocations, ProgramFolderWhenWritableElsePerUserFolders) {
    const pmtest::ScratchDir dir;
    std::filesystem::create_directories(dir.file("prog/presets"));
    dir.write("prog/Install.cfg", "shipped");
    dir.write("prog/presets/one.fx", "preset");
    const ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
    const ScopedEnv data("XDG_DATA_HOME", dir.file("data"));

    const GFileName prog(dir.file("prog").c_str());
    EXPECT_EQ(fileFolderFor(GFileKind::Settings, prog), GFileName((dir.file("prog") + "/").c_str()));
    EXPECT_EQ(filePathFor(GFileKind::Data, "presets", prog), GFileName(dir.file("prog/presets").c_str()));

    // A program folder that cannot be written (here: one that is not there) sends each kind to
    // its per-user folder, made on demand.
    const GFileName gone(dir.file("installed").c_str());
    EXPECT_EQ(fileFolderFor(GFileKind::Settings, gone), GFileName((dir.file("config/PictoMender") + "/").c_str()));
    EXPECT_EQ(fileFolderFor(GFileKind::Data, gone), GFileName((dir.file("data/PictoMender") + "/").c_str()));
    const auto perms = std::filesystem::status(dir.file("config/PictoMender")).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);

    // A relative XDG value does not count: the home folder's default takes its place.
    const ScopedEnv home("HOME", dir.file("home"));
    const ScopedEnv relative("XDG_CONFIG_HOME", "relative/path");
    EXPECT_EQ(fileFolderFor(GFileKind::Settings, gone), GFileName((dir.file("home/.config/PictoMender") + "/").c_str()));
}

TEST(GFileLocations, SeedsFromTheShippedCopyOnce) {
    const pmtest::ScratchDir shipped;
    const pmtest::ScratchDir user;
    std::filesystem::create_directories(shipped.file("presets/sub"));
    shipped.write("presets/one.fx", "preset");
    shipped.write("presets/sub/two.fx", "deeper");
    shipped.write("brshs.dat", "brushes");
    const GFileName from(shipped.path().c_str());
    const GFileName to((user.path() + "/").c_str());

    const GFileName brushes = seededFilePath(to, "brshs.dat", from);
    EXPECT_EQ(brushes, GFileName(user.file("brshs.dat").c_str()));
    EXPECT_EQ(pmtest::ScratchDir::read(brushes.c_str()), "brushes");
    EXPECT_EQ(seededFilePath(to, "presets", from), GFileName(user.file("presets").c_str()));
    EXPECT_EQ(pmtest::ScratchDir::read(user.file("presets/sub/two.fx")), "deeper");

    // The user's own copy is never replaced by the shipped one.
    user.write("brshs.dat", "mine");
    EXPECT_EQ(pmtest::ScratchDir::read(seededFilePath(to, "brshs.dat", from).c_str()), "mine");
    // Nothing shipped: just the path, nothing made.
    EXPECT_EQ(seededFilePath(to, "albums", from), GFileName(user.file("albums").c_str()));
    EXPECT_FALSE(std::filesystem::exists(user.file("albums")));
    EXPECT_FALSE(std::filesystem::exists(user.file("brshs.dat.partial")));

    // Through the kind: a program folder that is not writable sends data to the user's folder,
    // seeded from it.
    const ScopedEnv data("XDG_DATA_HOME", user.file("xdg"));
    const GFileName unwritable(shipped.file("brshs.dat/not-a-folder").c_str());
    EXPECT_EQ(filePathFor(GFileKind::Data, "gradients", unwritable),
              GFileName(user.file("xdg/PictoMender/gradients").c_str()));
}
