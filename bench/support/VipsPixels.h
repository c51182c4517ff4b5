// The libvips start and run the anchor rows share: libvips started once per program on one thread,
// the benchmark's pixels (rows packed, 4 bands of bytes) copied into an image of its own, and
// every pixel of an operation computed on each iteration.
#pragma once
#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstddef>
#include <vector>

// The copy, or null after marking the benchmark skipped; the caller unrefs it.
inline VipsImage* vipsImageOfPixels(benchmark::State& state, const char* program, const void* pixels, int width,
                                    int height)
{
    static const bool started = VIPS_INIT(program) == 0;
    if (!started) {
        state.SkipWithError("libvips did not start");
        return nullptr;
    }
    vips_concurrency_set(1);
    return vips_image_new_from_memory_copy(pixels, std::size_t(width) * std::size_t(height) * 4, width, height, 4,
                                           VIPS_FORMAT_UCHAR);
}

// The buffer the anchors compute into, one for every row of the program: a fresh one of a
// picture's size faults its pages in again on every repetition, outside the timing but seconds of
// each run.
inline std::vector<unsigned char>& vipsOutputBuffer()
{
    static std::vector<unsigned char> buffer;
    return buffer;
}

// Runs op(base, overlay, &out) on every iteration, building the operation anew, and makes libvips
// compute every pixel of out into one buffer allocated before the timed work, as ours write into a
// map made beforehand (its first bytes, when an earlier row needed a larger one). A failing step
// marks the benchmark skipped. Unrefs base and overlay (which may be null).
template <typename Op>
void vipsComputeEach(benchmark::State& state, VipsImage* base, VipsImage* overlay, Op&& op)
{
    std::vector<unsigned char>& buffer = vipsOutputBuffer();
    for (auto _ : state) {
        VipsImage* out = nullptr;
        if (op(base, overlay, &out) != 0) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        const std::size_t bytes = VIPS_IMAGE_SIZEOF_IMAGE(out);
        if (buffer.size() < bytes) {
            state.PauseTiming();
            buffer.assign(bytes, 0);
            state.ResumeTiming();
        }
        VipsImage* target =
            vips_image_new_from_memory(buffer.data(), bytes, out->Xsize, out->Ysize, out->Bands, out->BandFmt);
        const int r = vips_image_write(out, target);
        g_object_unref(target);
        g_object_unref(out);
        if (r != 0) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    g_object_unref(base);
    if (overlay)
        g_object_unref(overlay);
}

// The overlay composited over the base (libvips' "over"), back to 8 bits a channel as our maps
// hold them; 0 or libvips' error.
inline int vipsOverToBytes(VipsImage* base, VipsImage* overlay, VipsImage** out)
{
    VipsImage* blended = nullptr;
    if (vips_composite2(base, overlay, &blended, VIPS_BLEND_MODE_OVER, nullptr) != 0)
        return -1;
    const int r = vips_cast(blended, out, VIPS_FORMAT_UCHAR, nullptr);
    g_object_unref(blended);
    return r;
}
