// A picture read ahead of its open: the open of the same unchanged file takes what was decoded and
// gives the picture a plain load gives; every other open reads the file as it is now.
#include "imageio/exif/ExifTags.h"
#include "imageio/service/LoaderSrv.h"
#include "imageio/service/PictureReadAhead.h"
#include "libs/GCL/GParamSet.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/MemChunk.h"
#include "model/pixels/MemSrv.h"
#include "model/pixels/PixMapARGB32.h"

#include "tests/imageio/ImageioTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The outcome of one load: its result, kLoadFailed until the load reports otherwise, and the
// picture, which it owns and which stays null when nothing was made.
struct Opened {
    LoadResult result = kLoadFailed;
    std::unique_ptr<PM::Picture> picture;
    // Whether its pixels are the ones the read-ahead decoded: they come from its own memory
    // service, never from the one every other picture's pixels come from.
    bool tookReadAhead() const
    {
        // False when there is no picture or its background pixmap has no chunk, so a failed open
        // never counts as having taken the read-ahead.
        return picture && picture->background()->pixMap()->chunk() &&
               &picture->background()->pixMap()->chunk()->service() != &coreMemSrv();
    }
};

// With the defaults (Exif asked, kind 0, no options) this is the plain open; the last test shows
// that only such an open of the read-ahead's own path takes what was decoded.
Opened open(LoaderSrv& srv, const std::string& path, bool readExif = true, int kind = 0,
            const GParamSet* options = nullptr)
{
    Opened o;
    PM::Picture* p = nullptr;
    o.result = srv.load(path.c_str(), p, kind, readExif, true, options);
    // Ownership is taken even when the load failed and p stayed null, leaving an empty picture.
    o.picture.reset(p);
    return o;
}

std::string makeOf(const PM::Picture& p)
{
    // Reads the tag cameraJpeg writes its make into; no Exif and Exif without that tag both give
    // "", which is why expectSamePicture also compares whether Exif is there at all.
    const ExifTag* t = p.exif() ? p.exif()->mainMap.find(0x010F) : nullptr;
    return t ? t->value.c_str() : "";
}

// Everything of the picture the open hands on: size, pixels, format, resolution, name, Exif.
void expectSamePicture(const Opened& got, const Opened& plain, const std::string& what)
{
    // If the plain load made no picture, matching results and absence are all there is to compare,
    // so two failed opens count as the same.
    ASSERT_EQ(got.result, plain.result) << what;
    ASSERT_EQ(bool(got.picture), bool(plain.picture)) << what;
    if (!plain.picture)
        return;
    const PM::Picture& a = *got.picture;
    const PM::Picture& b = *plain.picture;
    // Asserted, not just expected, because the memcmp below reads b's byte count from both buffers
    // and must not run past a smaller one.
    ASSERT_EQ(a.size(), b.size()) << what;
    EXPECT_EQ(a.layerCount(), b.layerCount()) << what;
    // Four bytes a pixel over the background only, e.g. 77 by 45 gives 13860 bytes.
    EXPECT_EQ(std::memcmp(a.background()->pixMap()->data(), b.background()->pixMap()->data(),
                          std::size_t(b.width()) * std::size_t(b.height()) * 4),
              0)
        << what;
    EXPECT_EQ(a.format(), b.format()) << what;
    EXPECT_EQ(a.resolutionX(), b.resolutionX()) << what;
    EXPECT_EQ(a.resolutionY(), b.resolutionY()) << what;
    EXPECT_STREQ(a.fileName().c_str(), b.fileName().c_str()) << what;
    EXPECT_EQ(a.exif() != nullptr, b.exif() != nullptr) << what;
    EXPECT_EQ(makeOf(a), makeOf(b)) << what;
    // The picture an open hands on must not be marked changed, whichever way its pixels were
    // obtained.
    EXPECT_FALSE(a.isModified()) << what;
}

// A JPEG of an odd size (rows and columns past the last whole block) with a camera's make in Exif.
std::string cameraJpeg(int w, int h, int shade)
{
    imgtest::TiffBuilder b(false);
    b.ifds.push_back({imgtest::TiffBuilder::ascii(0x010F, "PictoCam")});
    auto pixels = imgtest::gradient(w, h);
    // XOR into bits 8 to 15 makes pictures of different shades differ in their pixels; shade 0
    // leaves the gradient as it is.
    for (auto& p : pixels)
        p ^= std::uint32_t(shade) << 8;
    // 4:2:0 sampling works in 16 by 16 blocks, so 77 by 45 leaves 13 columns and 13 rows in
    // partial blocks.
    return imgtest::withExif(imgtest::turboJpeg(pixels, w, h, 90, TJSAMP_420), b.app1());
}

} // namespace

TEST(PictureReadAhead, TheOpenOfTheReadFileTakesItsPixelsAndGivesThePictureAPlainLoadGives)
{
    pmtest::ScratchDir dir;
    const std::string path = dir.write("camera.jpg", cameraJpeg(77, 45, 0));
    struct Row {
        bool askExif, settingExif;
    };
    // Exif ends up in the picture only when it is both asked for and set on; each of the other two
    // rows turns off one of them.
    const Row rows[] = {{true, true}, {false, true}, {true, false}};
    for (const Row& r : rows) {
        const std::string what = std::string("Exif asked ") + (r.askExif ? "yes" : "no") + ", setting " +
                                 (r.settingExif ? "on" : "off");
        // New services for each row, so no read-ahead or setting carries over; plainSrv never has
        // a read-ahead and gives the reference picture.
        LoaderSrv plainSrv, srv;
        plainSrv.settings().readExif = srv.settings().readExif = r.settingExif;
        const Opened plain = open(plainSrv, path, r.askExif);
        ASSERT_EQ(plain.result, kLoadDone);

        // No waitUntilRead here, so the open meets the read-ahead whether or not it has finished
        // reading.
        srv.setReadAhead(std::make_unique<PictureReadAhead>(GString(path.c_str())));
        const Opened early = open(srv, path, r.askExif);
        EXPECT_TRUE(early.tookReadAhead()) << what;
        expectSamePicture(early, plain, what);
        // E.g. the row {false, true} asks for no Exif, so the make is "" even though the setting
        // is on.
        EXPECT_EQ(makeOf(*early.picture), r.askExif && r.settingExif ? "PictoCam" : "") << what;

        // Taken once: the next open of the file reads it again.
        const Opened again = open(srv, path, r.askExif);
        EXPECT_FALSE(again.tookReadAhead()) << what;
        expectSamePicture(again, plain, what + ", opened again");
    }
}

TEST(PictureReadAhead, AFileChangedSinceItWasReadOpensAsItIsNow)
{
    struct Row {
        const char* change;
        void (*apply)(const std::string& path, const std::string& newer);
    };
    const Row rows[] = {
        {"replaced by another file",
         [](const std::string& path, const std::string& newer) {
             // Written beside the file and renamed over it, so the path names a new file of
             // different content and size.
             const std::string temp = path + ".new";
             FILE* f = std::fopen(temp.c_str(), "wb");
             std::fwrite(newer.data(), 1, newer.size(), f);
             std::fclose(f);
             std::filesystem::rename(temp, path);
         }},
        {"written over in place",
         [](const std::string& path, const std::string& newer) {
             // "r+b" keeps the same file and writes from its start; the newer JPEG can be shorter
             // than the old one, so resize_file cuts off the old bytes left past its end.
             FILE* f = std::fopen(path.c_str(), "r+b");
             std::fwrite(newer.data(), 1, newer.size(), f);
             std::fclose(f);
             std::filesystem::resize_file(path, newer.size());
         }},
        {"removed", [](const std::string& path, const std::string&) { std::filesystem::remove(path); }},
    };
    for (const Row& r : rows) {
        pmtest::ScratchDir dir;
        const std::string path = dir.write("camera.jpg", cameraJpeg(64, 40, 0));
        const std::string newer = cameraJpeg(48, 30, 0x55);
        LoaderSrv srv, plainSrv;
        auto readAhead = std::make_unique<PictureReadAhead>(GString(path.c_str()));
        // The read-ahead has finished decoding the old content before the change, so what it holds
        // is surely out of date.
        readAhead->waitUntilRead();
        srv.setReadAhead(std::move(readAhead));
        r.apply(path, newer);

        const Opened now = open(srv, path);
        EXPECT_FALSE(now.tookReadAhead()) << r.change;
        expectSamePicture(now, open(plainSrv, path), r.change);
        // An existing file must open at the newer size, 48 by 30, not the 64 by 40 that was read
        // ahead; a removed file must fail just as the plain load does.
        if (std::filesystem::exists(path)) {
            EXPECT_EQ(now.picture ? now.picture->size() : GSize(), GSize(48, 30)) << r.change;
        } else {
            EXPECT_EQ(now.result, kLoadFailed) << r.change;
        }
    }
}

TEST(PictureReadAhead, FilesItDoesNotDecodeOpenAsTheyAlwaysDo)
{
    pmtest::ScratchDir dir;
    const std::string jpeg = cameraJpeg(40, 24, 0);
    GImageLoaderPool pool;
    auto pixels = imgtest::gradient(20, 10);
    ASSERT_EQ(imgtest::saveAs(pool, GFormat::PNG, dir.file("flat.png"), pixels, 20, 10), IoResult::Ok);
    // A folder with a JPEG name, so the read-ahead meets a path that exists but is no file.
    std::filesystem::create_directory(dir.file("folder.jpg"));
    struct Row {
        const char* what;
        std::string path;
        bool mayTake; // decodes as far as the file goes, as its plain load does
    };
    const Row rows[] = {
        {"a PNG", dir.file("flat.png"), false},
        {"a PNG named as a JPEG", dir.write("png.jpg", pmtest::ScratchDir::read(dir.file("flat.png"))), false},
        {"a JPEG named otherwise", dir.write("camera.dat", jpeg), false},
        {"a JPEG named without an extension", dir.write("camera", jpeg), false},
        {"noise named as a JPEG", dir.write("noise.jpg", std::string(300, 'x')), false},
        {"a JPEG cut after its header", dir.write("cut.jpg", jpeg.substr(0, jpeg.size() / 3)), true},
        {"a JPEG cut inside its header", dir.write("short.jpg", jpeg.substr(0, 40)), false},
        {"an empty file", dir.write("empty.jpg", ""), false},
        {"a folder", dir.file("folder.jpg"), false},
        {"a missing file", dir.file("missing.jpg"), false},
    };
    for (const Row& r : rows) {
        LoaderSrv srv, plainSrv;
        srv.setReadAhead(std::make_unique<PictureReadAhead>(GString(r.path.c_str())));
        const Opened got = open(srv, r.path);
        // For the cut JPEG either outcome is allowed; only the equality with the plain load below
        // is required.
        if (!r.mayTake) {
            EXPECT_FALSE(got.tookReadAhead()) << r.what;
        }
        // For the folder and the missing file both loads fail, which expectSamePicture accepts as
        // the same.
        expectSamePicture(got, open(plainSrv, r.path), r.what);
    }
}

TEST(PictureReadAhead, OnlyAPlainOpenOfItsOwnPathTakesIt)
{
    pmtest::ScratchDir dir;
    const std::string path = dir.write("camera.jpg", cameraJpeg(32, 16, 0));
    const std::string other = dir.write("other.jpg", cameraJpeg(24, 12, 0x33));
    LoaderSrv srv, plainSrv;
    srv.setReadAhead(std::make_unique<PictureReadAhead>(GString(path.c_str())));

    // Opening another path does not use up the read-ahead: the own open further down still takes
    // it.
    const Opened first = open(srv, other);
    EXPECT_FALSE(first.tookReadAhead());
    expectSamePicture(first, open(plainSrv, other), "another file first");

    // The skin editor's picture kind and a caller's options make pictures the read-ahead does not.
    const Opened editorKind = open(srv, path, true, 3);
    EXPECT_FALSE(editorKind.tookReadAhead());
    expectSamePicture(editorKind, open(plainSrv, path, true, 3), "the editor kind");
    GParamSet options;
    options.setBool("DecodeAlpha", true);
    const Opened withOptions = open(srv, path, true, 0, &options);
    EXPECT_FALSE(withOptions.tookReadAhead());
    expectSamePicture(withOptions, open(plainSrv, path, true, 0, &options), "with options");

    // After the other path, the editor kind and the options, the default open of its own path is
    // still the first to take it.
    const Opened own = open(srv, path);
    EXPECT_TRUE(own.tookReadAhead());
    expectSamePicture(own, open(plainSrv, path), "its own open");

    // Dropped unread: nothing is taken any more.
    srv.setReadAhead(std::make_unique<PictureReadAhead>(GString(other.c_str())));
    srv.setReadAhead(nullptr);
    EXPECT_FALSE(open(srv, other).tookReadAhead());
}
