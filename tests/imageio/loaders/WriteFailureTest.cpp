// Saving onto a full disk: every writer of this family reports the failure, the file it replaces
// stays as it was, and no partial file is left behind. The disk is "full" through a file-size limit.
#include "imageio/loaders/GImageLoaderPNG.h"
#include "imageio/loaders/GImageLoaderTIF.h"

#include "tests/imageio/ImageioTestSupport.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace imgtest;

namespace {

// Limits the size of files this process writes while it lives; writes beyond it fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

std::vector<std::uint32_t> noise(int w, int h) {
    std::vector<std::uint32_t> px(std::size_t(w) * h);
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = std::uint32_t(i * 2654435761u) | 0xFF000000u;
    return px;
}

int filesIn(const std::string& folder) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        (void)e;
        ++n;
    }
    return n;
}

} // namespace

TEST(WriteFailure, EveryWriterReportsAFullDiskAndKeepsTheOldFile) {
    GImageLoaderPool pool;
    pmtest::ScratchDir dir;
    std::vector<std::uint32_t> px = noise(200, 150); // 120 000 bytes of pixels, beyond the limit
    struct Case {
        GImageFormat format;
        const char* name;
        ImageIoResult expect;
    } cases[] = {
        {GFormat::BMP, "a.bmp", IoResult::ReadWriteFailure}, {GFormat::PVI, "a.pvi", IoResult::ReadWriteFailure},
        {GFormat::PNG, "a.png", IoResult::ReadWriteFailure}, {GFormat::TIF, "a.tif", IoResult::ReadWriteFailure},
        {GFormat::JPG, "a.jpg", IoResult::CodecError},       {GFormat::TVB, "a.tvb", IoResult::CodecError},
    };
    for (const Case& c : cases) {
        const std::string target = dir.write(c.name, "the old picture");
        {
            FileSizeLimit limit(4096);
            EXPECT_EQ(saveAs(pool, c.format, target, px, 200, 150), c.expect) << c.name;
        }
        EXPECT_EQ(pmtest::ScratchDir::read(target), "the old picture") << c.name;
    }
    EXPECT_EQ(filesIn(dir.path()), 6); // no temporary file stayed

    // The file writers called directly remove what they could not finish.
    for (GImageFormat f : {GFormat::PNG, GFormat::TIF}) {
        std::unique_ptr<GImageLoader> loader(pool.createLoader(f));
        GImage image;
        image.addLayer(layerOf(px, 200, 150));
        const std::string path = dir.file(f == GFormat::PNG ? "direct.png" : "direct.tif");
        FileSizeLimit limit(4096);
        EXPECT_EQ(static_cast<GFileImageLoader&>(*loader).write(path.c_str(), image), IoResult::ReadWriteFailure);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}
