// The libvips side of the object-manager benchmark.
#include "bench/objmgr/VipsThumbnail.h"

#include "bench/support/VipsPixels.h"

void runVipsThumbnail(void* benchmarkState, const void* pixels, int width, int height, int targetWidth,
                      int targetHeight)
{
    // The state arrives as void* so that the header needs no benchmark include; it is cast back
    // here.
    auto& state = *static_cast<benchmark::State*>(benchmarkState);
    // On a null image the row returns before its loop.
    VipsImage* image = vipsImageOfPixels(state, "bench_objmgr", pixels, width, height);
    if (!image)
        return;
    for (auto _ : state) {
        VipsImage* out = nullptr;
        VipsImage* memory = nullptr;
        // The thumbnail made in memory, as the object manager's is.
        if (vips_thumbnail_image(image, &out, targetWidth, "height", targetHeight, nullptr) != 0 ||
            !(memory = vips_image_copy_memory(out))) {
            state.SkipWithError(vips_error_buffer());
            if (out)
                g_object_unref(out);
            break;
        }
        g_object_unref(memory);
        g_object_unref(out);
    }
    g_object_unref(image);
}
