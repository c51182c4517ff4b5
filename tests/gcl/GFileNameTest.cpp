// Tests of the path operations of GFileName.
#include "libs/GCL/GFileName.h"

#include <gtest/gtest.h>

// Each row gives one path and what every query should return. The folder keeps its trailing slash,
// the extension comes back lower-cased ("JPG" gives "jpg"), a dot inside a folder name is no
// extension, and a lone trailing dot gives an empty extension while the name without extension
// drops the dot.
TEST(GFileName, QueriesOnFolderNameAndExtension) {
    struct Row {
        const char* path;
        const char* folder;
        const char* withExt;
        const char* withoutExt;
        const char* ext;
    };
    const Row rows[] = {
        {"/a/b.txt", "/a/", "b.txt", "b", "txt"},
        {"b.txt", "", "b.txt", "b", "txt"},
        {"/a/", "/a/", "", "", ""},
        {"/a/b", "/a/", "b", "b", ""},
        {"/a/b.tar.gz", "/a/", "b.tar.gz", "b.tar", "gz"},
        {"/A/B.JPG", "/A/", "B.JPG", "B", "jpg"},
        {"/my.dir/file", "/my.dir/", "file", "file", ""},
        {"/a/b.", "/a/", "b.", "b", ""},
        {"", "", "", "", ""},
    };
    for (const Row& r : rows) {
        GFileName f(r.path);
        EXPECT_STREQ(f.getPath().c_str(), r.folder) << r.path;
        EXPECT_STREQ(f.getName(true).c_str(), r.withExt) << r.path;
        EXPECT_STREQ(f.getName(false).c_str(), r.withoutExt) << r.path;
        EXPECT_STREQ(f.getExtension().c_str(), r.ext) << r.path;
        // Tied to the extension text, so "b." counts as having none.
        EXPECT_EQ(f.hasExtension(), *r.ext != 0) << r.path;
        EXPECT_STREQ(f.c_str(), r.path) << "queries leave the path unchanged";
    }
}

// A path with no name stays empty under setExtension.
TEST(GFileName, SetExtensionAndSetName) {
    struct Row {
        const char* path;
        const char* expected;
    };
    const Row ext[] = {
        {"/a/b.png", "/a/b.jpg"},
        {"/a/b", "/a/b.jpg"},
        {"/my.dir/file", "/my.dir/file.jpg"},
        {"", ""},
    };
    for (const Row& r : ext) {
        GFileName f(r.path);
        f.setExtension("jpg");
        EXPECT_STREQ(f.c_str(), r.expected) << r.path;
    }

    GFileName f("/a/b.PNG");
    // With true, the old extension is kept, lower-cased: "PNG" becomes "png".
    f.setName("c", true);
    EXPECT_STREQ(f.c_str(), "/a/c.png");
    f = "/a/b.PNG";
    f.setName("c", false);
    EXPECT_STREQ(f.c_str(), "/a/c");
    // With true but no old extension, nothing is appended.
    f = "/a/b";
    f.setName("c", true);
    EXPECT_STREQ(f.c_str(), "/a/c");
    f = "b.txt";
    // The new name keeps its own case; only the extension is lower-cased.
    f.setName("Mixed", true);
    EXPECT_STREQ(f.c_str(), "Mixed.txt");
}

TEST(GFileName, TrailingSeparator) {
    GFileName f("/a");
    f.ensureTrailingSeparator();
    EXPECT_STREQ(f.c_str(), "/a/");
    // A second call adds nothing, so it can be repeated safely.
    f.ensureTrailingSeparator();
    EXPECT_STREQ(f.c_str(), "/a/");
    // An empty path becomes the root "/" here, unlike addTrailingBackslash below, which leaves it
    // empty.
    EXPECT_STREQ(GFileName::withTrailingSeparator("").c_str(), "/");
    EXPECT_STREQ(GFileName::withTrailingSeparator("/x/").c_str(), "/x/");
    // A backslash is an ordinary character of a Linux name.
    EXPECT_STREQ(GFileName::withTrailingSeparator("a\\").c_str(), "a\\/");
}

TEST(GFileName, AddTrailingBackslashLeavesAnEmptyPathEmpty) {
    const struct { const char* in; const char* out; } cases[] = {
        {"", ""}, {"/", "/"}, {"/a", "/a/"}, {"/a/", "/a/"}, {"rel", "rel/"}, {"a\\", "a\\/"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(addTrailingBackslash(c.in).c_str(), c.out) << c.in;
}
