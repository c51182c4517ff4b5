// The folder for written files: the program folder when writable, else the per-user folders,
// seeded from the shipped copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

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

// The program folder holds the settings only when nobody else can write it: a folder that group
// or others may write (sticky or not), or that belongs to another user, would let another user
// edit the settings (and through them, which plug-ins run). Those send both kinds to the user's
// own folders.
TEST(GFileLocations, ProgramFolderOthersCanWriteIsNotUsed) {
    const pmtest::ScratchDir dir;
    const ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
    const ScopedEnv data("XDG_DATA_HOME", dir.file("data"));
    struct Case {
        const char* what;
        mode_t mode;
        bool foreignOwner;
        bool usesProgramFolder;
    };
    const Case cases[] = {
        {"the user's alone", 0755, false, true},
        {"writable by all", 0777, false, false},
        {"writable by all, sticky", 01777, false, false},
        {"writable by the group", 0775, false, false},
        {"another user's", 0755, true, false},
    };
    for (const Case& c : cases) {
        if (c.foreignOwner && ::geteuid() != 0)
            continue;   // only root can give a folder away
        const std::string folder = dir.file(c.what);
        std::filesystem::create_directories(folder);
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0) << c.what;
        if (c.foreignOwner) {
            ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0) << c.what;
        }
        const GFileName prog(folder.c_str());
        const GFileName settings = fileFolderFor(GFileKind::Settings, prog);
        const GFileName files = fileFolderFor(GFileKind::Data, prog);
        if (c.usesProgramFolder) {
            EXPECT_EQ(settings, GFileName((folder + "/").c_str())) << c.what;
            EXPECT_EQ(files, GFileName((folder + "/").c_str())) << c.what;
        } else {
            EXPECT_EQ(settings, GFileName((dir.file("config/PictoMender") + "/").c_str())) << c.what;
            EXPECT_EQ(files, GFileName((dir.file("data/PictoMender") + "/").c_str())) << c.what;
            EXPECT_EQ(filePathFor(GFileKind::Settings, "PictoMender.ini", prog),
                      GFileName(dir.file("config/PictoMender/PictoMender.ini").c_str()))
                << c.what;
        }
    }
}

TEST(GFileLocations, PicturesFolderIsTheDesktopsElseHomePicturesElseHome) {
    const pmtest::ScratchDir dir;
    const ScopedEnv home("HOME", dir.file("home"));
    const ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
    std::filesystem::create_directories(dir.file("home"));
    std::filesystem::create_directories(dir.file("config"));
    struct Case {
        const char* userDirs;   // user-dirs.dirs ("" for none)
        const char* folders;    // folders made under home, ";" between them
        const char* expected;   // under home
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "Bilder;Pictures", "/Bilder"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_PICTURES_DIR=\"$HOME/Fotos/\"\n", "Desk;Fotos", "/Fotos"},
        // A named folder that is not there does not count.
        {"XDG_PICTURES_DIR=\"$HOME/Gone\"\n", "Pictures", "/Pictures"},
        {"", "Pictures", "/Pictures"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir.file("home"));
        std::filesystem::create_directories(dir.file("home"));
        dir.write("config/user-dirs.dirs", c.userDirs);
        std::string folders = c.folders;
        for (std::size_t at = 0; !folders.empty(); at = 0) {
            const std::size_t end = folders.find(';');
            std::filesystem::create_directories(dir.file("home/" + folders.substr(at, end)));
            folders = end == std::string::npos ? "" : folders.substr(end + 1);
        }
        EXPECT_EQ(std::string(picturesFolder().c_str()), dir.file("home") + c.expected) << c.userDirs << c.folders;
    }
    // Without a home folder there is only the root.
    const ScopedEnv noHome("HOME", "");
    EXPECT_EQ(std::string(picturesFolder().c_str()), "/");
}
