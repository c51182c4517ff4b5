// The loader pool's answers, the preview sizing rule and GImage's choice of loader and safe saving.
#include "imageio/loaders/GImageLoaderPool.h"

#include "imageio/loaders/GImage.h"
#include "imageio/loaders/GImageLoader.h"
#include "libs/GCL/GParamSet.h"
#include "tests/imageio/ImageioTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace imgtest;

// Each row gives the source width and height, the box, and the expected preview size. For example,
// 3000x4000 in a 160x120 box is limited by height: 3000 scaled by 120/4000 gives 90. A 10x10
// source stays 10x10 because the rule never enlarges, and 70000x70000 must still come out as
// 100x100.
TEST(PreviewSize, FitsTheBoxKeepingTheAspectAndNeverEnlarges) {
    struct Case {
        std::uint32_t w, h;
        int boxW, boxH, expectW, expectH;
    } cases[] = {
        {4000, 1000, 100, 100, 100, 25}, {10, 10, 100, 100, 10, 10},  {1, 5000, 100, 100, 1, 100},
        {5000, 1, 100, 100, 100, 1},     {4000, 3000, 160, 120, 160, 120}, {3000, 4000, 160, 120, 90, 120},
        {70000, 70000, 100, 100, 100, 100},
    };
    for (const Case& c : cases) {
        GPreviewRequest r;
        r.maxWidth = c.boxW;
        r.maxHeight = c.boxH;
        // previewSize uses maxWidth and maxHeight of the request as the box and writes its answer
        // into r.width and r.height.
        previewSize(r, c.w, c.h);
        // The streamed source size names the failing row, since every case runs inside one test.
        EXPECT_EQ(r.width, c.expectW) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.expectH) << c.w << "x" << c.h;
    }
}

// Each row pairs a path with the expected loader format, and 0 means loaderForFile must return
// null. The rows require a whole, case-insensitive extension match in the last path component, so
// "folder.jpg/file", "trailingdot.", "short.jp", "longer.jpgx" and "archive.tar.gz" find no
// loader.
TEST(LoaderPool, MapsExtensionsToFormatsCaseInsensitively) {
    GImageLoaderPool pool;
    struct Case {
        const char* name;
        GImageFormat format; // 0: no loader
    } cases[] = {
        {"/a/Photo.JPG", GFormat::JPG}, {"scan.TIFF", GFormat::TIF}, {"x.jpe", GFormat::JPG},
        {"x.jfif", GFormat::JPG},       {"pic.tvb", GFormat::TVB},   {"layers.pvi", GFormat::PVI},
        {"a.dib", GFormat::BMP},        {"a.rle", GFormat::BMP},     {"a.png", GFormat::PNG},
        {"noextension", 0},             {"archive.tar.gz", 0},       {"folder.jpg/file", 0},
        {"trailingdot.", 0},            {"short.jp", 0},             {"longer.jpgx", 0},
        {"x.tif2", 0},
    };
    for (const Case& c : cases) {
        // loaderForFile's result is held in a unique_ptr, so the caller owns and deletes it.
        std::unique_ptr<GImageLoader> l(pool.loaderForFile(c.name));
        // A null loader is mapped to format 0 so both outcomes compare against one column.
        EXPECT_EQ(l ? l->format() : 0, c.format) << c.name;
    }
}

TEST(LoaderPool, AnswersForKnownAndUnknownFormats) {
    GImageLoaderPool pool;
    ImageFormatVector all;
    // The pool must list formats 1 through 18 in ascending order, and 19 is used below as the
    // first unknown value, so adding a format moves both bounds.
    for (int f = 1; f <= 18; ++f)
        all.push_back(static_cast<GImageFormat>(f));
    EXPECT_EQ(pool.formats(), all);
    for (GImageFormat f : pool.formats()) {
        // The loader from loader() is used without taking ownership, unlike the results of
        // loaderForFile and createLoader.
        GImageLoader* l = pool.loader(f);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->format(), f);
        GString ext;
        // The extensions come back as one semicolon-separated string, as "tif;tiff" below shows,
        // hence the split.
        EXPECT_TRUE(pool.extensions(f, ext));
        // Every extension of a format leads back to it.
        for (const GString& e : ext.split(";")) {
            GString name("x.");
            name += e;
            std::unique_ptr<GImageLoader> back(pool.loaderForFile(name));
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->format(), f);
        }
    }
    GString text;
    EXPECT_FALSE(pool.description(0, text));
    EXPECT_STREQ(text.c_str(), "Unknown");
    EXPECT_FALSE(pool.extensions(19, text));
    EXPECT_STREQ(text.c_str(), "Unknown");
    // answer starts true so the check after canSave proves that the failing call wrote false
    // rather than leaving the value untouched.
    bool answer = true;
    EXPECT_FALSE(pool.canSave(0, answer));
    EXPECT_FALSE(answer);
    EXPECT_EQ(pool.createLoader(0), nullptr);
    EXPECT_EQ(pool.createLoader(19), nullptr);
    EXPECT_EQ(pool.loadOptions(19), nullptr);

    EXPECT_TRUE(pool.description(GFormat::JPG, text));
    EXPECT_STREQ(text.c_str(), "JPEG Image");
    EXPECT_TRUE(pool.extensions(GFormat::TIF, text));
    EXPECT_STREQ(text.c_str(), "tif;tiff");
    EXPECT_TRUE(pool.supportsLayers(GFormat::PVI, answer));
    EXPECT_TRUE(answer);
    EXPECT_TRUE(pool.hasSaveOptions(GFormat::TVB, answer));
    EXPECT_FALSE(answer);
    EXPECT_TRUE(pool.isStreamLoader(GFormat::PNG, answer));
    EXPECT_FALSE(answer);
}

TEST(LoaderPool, NewLoadersCarryCopiesOfThePoolOptions) {
    GImageLoaderPool pool;
    // Setting Quality on the pool's JPEG set before creating loaders checks that both createLoader
    // and loaderForFile carry the pool's current value.
    ASSERT_TRUE(pool.saveOptions(GFormat::JPG)->setInt("Quality", 90));
    std::unique_ptr<GImageLoader> made(pool.createLoader(GFormat::JPG));
    std::unique_ptr<GImageLoader> byName(pool.loaderForFile("a.jpg"));
    int q = 0;
    ASSERT_TRUE(made->saveOptions.getInt("Quality", q));
    EXPECT_EQ(q, 90);
    ASSERT_TRUE(byName->saveOptions.getInt("Quality", q));
    EXPECT_EQ(q, 90);
    // Changing the loader's Quality must leave the pool at 90, which shows each loader holds its
    // own copy and not a shared set.
    ASSERT_TRUE(made->saveOptions.setInt("Quality", 10));
    ASSERT_TRUE(pool.saveOptions(GFormat::JPG)->getInt("Quality", q));
    EXPECT_EQ(q, 90);
    // Defaults of the option sets.
    bool b = true;
    ASSERT_TRUE(pool.loadOptions(GFormat::BMP)->getBool("DecodeAlpha", b));
    EXPECT_FALSE(b);
    ASSERT_TRUE(pool.saveOptions(GFormat::TVB)->getInt("Quality", q));
    EXPECT_EQ(q, 95);
    ASSERT_TRUE(pool.saveOptions(GFormat::TIF)->getInt("Compression", q));
    EXPECT_EQ(q, 0);
}

TEST(GImage, WithoutALoaderEveryOperationGives30) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    GImage image(&pool);
    // A fresh GImage has no loader and format 0, so load and save both answer NoLoader.
    EXPECT_EQ(image.load(dir.file("x.bmp").c_str()), IoResult::NoLoader);
    EXPECT_EQ(image.save(dir.file("x.bmp").c_str()), IoResult::NoLoader);
    EXPECT_EQ(image.format(), 0);
    char bytes[4] = {};
    GMemStream s(bytes, 4, 0);
    EXPECT_EQ(image.openStream(s, 0), IoResult::NoLoader);
    // PNG and PCD answer NeedsStreamLoader instead of NoLoader, while format 0 and the unknown 19
    // give NoLoader.
    EXPECT_EQ(image.openStream(s, GFormat::PNG), IoResult::NeedsStreamLoader);
    EXPECT_EQ(image.openStream(s, GFormat::PCD), IoResult::NeedsStreamLoader);
    EXPECT_EQ(image.openStream(s, 19), IoResult::NoLoader);
    EXPECT_EQ(image.saveOptions(), nullptr);
}

TEST(GImage, EncodingLimitsAddOneLayerOnlyWhereLayersAreNotKept) {
    GImageLoaderPool pool;
    std::vector<std::uint32_t> px(4);
    for (GImageFormat f : {GFormat::JPG, GFormat::PVI}) {
        GImage image(&pool);
        image.setFormat(f);
        for (int i = 0; i < 3; ++i)
            image.addLayer(layerOf(px, 2, 2));
        GEncodingLimits limits;
        // With three layers, JPG yields exactly one OneLayer limit with value 0, and PVI yields
        // none.
        image.encodingLimits(limits);
        if (f == GFormat::PVI)
            EXPECT_TRUE(limits.empty());
        else
            EXPECT_EQ(limits, (GEncodingLimits{{GEncodingLimit::OneLayer, 0}}));
    }
}

TEST(GImage, OpensByProbingWhenNoExtensionMatchesAndKeepsTheExtensionsChoice) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> px = gradient(8, 6);
    // The files are written under their true extensions and then renamed. The BMP and TVB data end
    // up behind extensions no loader claims, and the PNG data ends up behind a JPEG extension.
    ASSERT_EQ(saveAs(pool, GFormat::BMP, dir.file("a.bmp"), px, 8, 6), IoResult::Ok);
    ASSERT_EQ(saveAs(pool, GFormat::TVB, dir.file("a.tvb"), px, 8, 6), IoResult::Ok);
    ASSERT_EQ(saveAs(pool, GFormat::PNG, dir.file("a.png"), px, 8, 6), IoResult::Ok);
    ASSERT_EQ(std::rename(dir.file("a.bmp").c_str(), dir.file("bitmap.dat").c_str()), 0);
    ASSERT_EQ(std::rename(dir.file("a.tvb").c_str(), dir.file("scrambled.bin").c_str()), 0);
    ASSERT_EQ(std::rename(dir.file("a.png").c_str(), dir.file("really-png.jpg").c_str()), 0);

    // ".dat" matches no loader, so the BMP is found by probing, and its pixels must equal the
    // gradient that was saved.
    Loaded bmp = openAndLoad(pool, dir.file("bitmap.dat"));
    EXPECT_EQ(bmp.openResult, IoResult::Ok);
    EXPECT_EQ(bmp.format, GFormat::BMP);
    EXPECT_EQ(bmp.pixels.at(0), px);

    Loaded tvb = openAndLoad(pool, dir.file("scrambled.bin"));
    EXPECT_EQ(tvb.openResult, IoResult::Ok);
    EXPECT_EQ(tvb.format, GFormat::TVB);
    ASSERT_EQ(tvb.layers.size(), 1u); // the failed probes left no descriptors behind

    // The extension decides; the JPEG loader's failure is the answer, no other loader is tried.
    Loaded png = openAndLoad(pool, dir.file("really-png.jpg"));
    EXPECT_EQ(png.openResult, IoResult::CodecError);

    // 200 bytes of 'x' under an unknown extension are accepted by no probe, so the open answers
    // NoLoader.
    const std::string junk = dir.write("junk.xyz", std::string(200, 'x'));
    EXPECT_EQ(openAndLoad(pool, junk).openResult, IoResult::NoLoader);
    // For a missing file the result comes from the loader chosen by the extension: BadSignature
    // for PNG, ReadWriteFailure for BMP.
    EXPECT_EQ(openAndLoad(pool, dir.file("missing.png")).openResult, IoResult::BadSignature);
    EXPECT_EQ(openAndLoad(pool, dir.file("missing.bmp")).openResult, IoResult::ReadWriteFailure);
}

TEST(GImage, AFailedSaveLeavesTheExistingFileAsItWas) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    const std::string target = dir.write("keep.bmp", "original bytes");
    // This mode is checked again after the successful save to show that replacing the file keeps
    // its permissions.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    std::vector<std::uint32_t> px = gradient(4, 4);
    GImage image(&pool);
    image.setFormat(GFormat::BMP);
    image.addLayer(layerOf(px, 4, 4));
    image.addLayer(layerOf(px, 4, 4)); // BMP keeps one layer: the writer refuses
    // A writer refusal must leave the old content byte for byte, not a truncated or partly written
    // file.
    EXPECT_EQ(image.save(target.c_str()), IoResult::WrongLayerCount);
    EXPECT_EQ(pmtest::ScratchDir::read(target), "original bytes");

    // A successful save replaces it and keeps its permissions; no temporary file stays behind.
    image.layers.pop_back();
    EXPECT_EQ(image.save(target.c_str()), IoResult::Ok);
    // The "BM" header at the start shows the old text was replaced by a bitmap.
    EXPECT_EQ(pmtest::ScratchDir::read(target).substr(0, 2), "BM");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Only keep.bmp may remain, so a temporary file left behind by either save would raise this
    // count.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    // A folder that cannot be written gives 1.
    EXPECT_EQ(image.save(dir.file("no/such/folder.bmp").c_str()), IoResult::ReadWriteFailure);
}
