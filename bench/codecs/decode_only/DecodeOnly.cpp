// Opens and decodes one picture file with our loaders and nothing else, so that a whole process
// can be timed next to another program decoding the same file. Exit status 0 on success.
#include "imageio/loaders/GImage.h"
#include "imageio/loaders/GImageLoaderPool.h"

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: pm_decode_only FILE\n");
        return 2;
    }
    GImageLoaderPool pool;
    GImage image(&pool);
    if (image.open(argv[1]) != 0) return 1;
    // Left uninitialised, as the editor's pixel memory is: the loader writes every pixel.
    std::vector<std::unique_ptr<uint32_t[]>> buffers(image.layers.size());
    for (size_t i = 0; i < image.layers.size(); ++i) {
        buffers[i].reset(new uint32_t[image.layers[i].pixelCount()]);
        image.layers[i].pixels = buffers[i].get();
        image.layers[i].pixelFormat = 32;
    }
    return image.load(argv[1]) == 0 ? 0 : 1;
}
