// Writes the seed files of the loader fuzz target (tests/fuzz/seeds/loaders/): one small valid file
// per format and variant, each prefixed by its format id byte. Build and run from the repository root
// after building the test tree:
//   g++ -std=c++20 -I. -Ibuild/test/generated tools/make_loader_seeds.cpp build/test/imageio/libpm_imageio.a \
//     build/test/platform/cximage/libpm_cximage.a build/test/model/libpm_model.a build/test/libs/GCL/libpm_gcl.a \
//     build/test/platform/win32/libpm_win32.a -ljpeg -lturbojpeg -lpng -ltiff -lz -lgif \
//     $(pkg-config --libs Qt6Widgets) -fsanitize=address,undefined -o /tmp/make_loader_seeds
//   /tmp/make_loader_seeds tests/fuzz/seeds/loaders
#include "imageio/loaders/GImage.h"
#include "imageio/loaders/GImageLoaderPool.h"
#include "libs/GCL/GParamSet.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

static std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

static void seed(GImageLoaderPool& pool, const std::string& folder, const std::string& name, GImageFormat format,
                 int layers, int w, int h) {
    std::vector<std::vector<std::uint32_t>> px(static_cast<std::size_t>(layers));
    GImage image(&pool);
    image.setFormat(format);
    for (int k = 0; k < layers; ++k) {
        const int lw = k ? w / 2 : w, lh = k ? h / 2 : h;
        px[std::size_t(k)].resize(std::size_t(lw) * lh);
        for (int i = 0; i < lw * lh; ++i)
            px[std::size_t(k)][std::size_t(i)] = 0x80000000u | std::uint32_t(i * 2654435761u) >> 8;
        GLayerDesc l;
        l.width = std::uint32_t(lw);
        l.height = std::uint32_t(lh);
        l.pixelFormat = 32;
        l.pixels = px[std::size_t(k)].data();
        l.x = k;
        l.name = "object";
        image.addLayer(l);
    }
    image.xDpi = image.yDpi = 72;
    const std::string tmp = "/tmp/seed_file";
    if (image.save(tmp.c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s\n", name.c_str());
        return;
    }
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << char(format) << readAll(tmp);
    std::remove(tmp.c_str());
}

// A JPEG with an Exif segment behind SOI: IFD0 with a text and the Exif IFD pointer, the Exif IFD
// with the size entries, IFD1 pointing to an embedded thumbnail (the JPEG itself).
static void exifSeed(const std::string& folder, const std::string& jpeg) {
    std::string t = std::string("II*\0\x08\0\0\0", 8);
    auto u16 = [&](unsigned v) { t += char(v & 0xFF); t += char(v >> 8 & 0xFF); };
    auto u32 = [&](unsigned v) { for (int i = 0; i < 4; ++i) t += char(v >> (8 * i) & 0xFF); };
    // IFD0 at 8: 2 entries (26 bytes + 4) = ends at 38; text "Camera\0" at 38..44; Exif IFD at 46.
    u16(2);
    u16(271); u16(2); u32(7); u32(38);
    u16(0x8769); u16(4); u32(1); u32(46);
    u32(80); // IFD1
    t += std::string("Camera\0", 7);
    t += '\0';
    // Exif IFD at 46: 2 entries, ends at 46 + 2 + 24 + 4 = 76; padding to 80.
    u16(2);
    u16(0xA002); u16(4); u32(1); u32(24);
    u16(0xA003); u16(4); u32(1); u32(16);
    u32(0);
    t += std::string(4, '\0');
    // IFD1 at 80: 2 entries, ends at 110; thumbnail at 110.
    u16(2);
    u16(513); u16(4); u32(1); u32(110);
    u16(514); u16(4); u32(1); u32(unsigned(jpeg.size()));
    u32(0);
    t += jpeg;
    const std::size_t len = t.size() + 8;
    std::string app1 = std::string("\xFF\xE1", 2) + char(len >> 8) + char(len & 0xFF) + std::string("Exif\0\0", 6) + t;
    std::ofstream out(folder + "/jpg_exif", std::ios::binary);
    out << char(GFormat::JPG) << jpeg.substr(0, 2) << app1 << jpeg.substr(2);
}

// An 8-bit run-length encoded bitmap of 4 x 3 with runs, an absolute run, a delta and end codes.
static void rleSeed(const std::string& folder) {
    std::string pixels = std::string("\x03\x01\x00\x00\x00\x03\x02\x03\x01\x00\x00\x02\x01\x01\x02\x02\x00\x01", 18);
    std::string s = "BM";
    auto u16 = [&](unsigned v) { s += char(v & 0xFF); s += char(v >> 8 & 0xFF); };
    auto u32 = [&](unsigned v) { for (int i = 0; i < 4; ++i) s += char(v >> (8 * i) & 0xFF); };
    const unsigned offset = 14 + 40 + 4 * 4;
    u32(offset + unsigned(pixels.size())); u32(0); u32(offset);
    u32(40); u32(4); u32(3); u16(1); u16(8); u32(1); u32(0); u32(2835); u32(2835); u32(4); u32(0);
    for (unsigned c : {0x000000u, 0xFF0000u, 0x00FF00u, 0x0000FFu})
        u32(c);
    std::ofstream out(folder + "/bmp_rle8", std::ios::binary);
    out << char(GFormat::BMP) << s << pixels;
}

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    GImageLoaderPool pool;
    seed(pool, folder, "bmp24", GFormat::BMP, 1, 7, 5);
    pool.saveOptions(GFormat::BMP)->setBool("EncodeAlpha", true);
    seed(pool, folder, "bmp32", GFormat::BMP, 1, 7, 5);
    seed(pool, folder, "jpg", GFormat::JPG, 1, 24, 16);
    exifSeed(folder, readAll(folder + "/jpg").substr(1));
    rleSeed(folder);
    pool.saveOptions(GFormat::JPG)->setBool("Progressive", true);
    seed(pool, folder, "jpg_progressive", GFormat::JPG, 1, 24, 16);
    seed(pool, folder, "tvb", GFormat::TVB, 1, 24, 16);
    seed(pool, folder, "pvi", GFormat::PVI, 2, 6, 4);
    seed(pool, folder, "png", GFormat::PNG, 1, 9, 7);
    seed(pool, folder, "tif", GFormat::TIF, 1, 9, 7);
    pool.saveOptions(GFormat::TIF)->setInt("Compression", 2);
    seed(pool, folder, "tif_lzw", GFormat::TIF, 1, 9, 7);
    return 0;
}
