// One libFuzzer target for every image loader: the first byte is the format id (an id without a
// loader probes all of them), the rest is the file. Opens with a preview, reads Exif, then decodes.
#include "imageio/exif/ExifTags.h"
#include "imageio/loaders/GImage.h"
#include "imageio/loaders/GImageLoaderPool.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Decoding a picture larger than this is left out: the harness, like a caller, only allocates
// what it can afford; the header and preview paths still run.
constexpr std::uint64_t kMaxDecodePixels = 1u << 22;

std::string extensionFor(GImageLoaderPool& pool, GImageFormat format) {
    GString list;
    if (!pool.extensions(format, list))
        return "bin"; // no loader knows it: probing
    std::string s = list.c_str();
    return s.substr(0, s.find(';'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static GImageLoaderPool pool;
    const std::string path = std::string("/tmp/fuzz_loaders_") + std::to_string(getpid()) + "." +
                             extensionFor(pool, data[0]);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    } else {
        return 0;
    }
    std::vector<std::uint32_t> box(64 * 48, 0);
    GPreviewRequest preview{64, 48, box.data()};
    {
        GImage image(&pool);
        image.readExif = true;
        const ImageIoResult r = image.open(path.c_str(), &preview);
        delete image.exif;
        image.exif = nullptr;
        if (r == 0 && preview.width > 64) // a preview must fit its box
            std::abort();
    }
    GImage image(&pool);
    if (image.open(path.c_str()) == 0) {
        std::uint64_t total = 0;
        for (const GLayerDesc& l : image.layers)
            total += l.pixelCount();
        if (total <= kMaxDecodePixels) {
            std::vector<std::vector<std::uint32_t>> buffers(image.layers.size());
            for (std::size_t i = 0; i < image.layers.size(); ++i) {
                buffers[i].resize(image.layers[i].pixelCount());
                image.layers[i].pixels = buffers[i].data();
                image.layers[i].pixelFormat = 32;
            }
            (void)image.load(path.c_str());
        }
    }
    std::remove(path.c_str());
    return 0;
}
