// Writes the effect browser's samples: one scene of ours, run through each sample's effect and
// preset, saved as Media/EffectThumbs/000.jpg .. 067.jpg below the program folder given. A sample
// whose effect is not built is left out (the browser then omits it); sample 0 is the scene itself.
// Usage: pm_effectthumbs <program folder> <string table>
#include "effects/BrowserSamples.h"
#include "effects/EffectSrv.h"
#include "libs/GCL/GStringTable.h"
#include "model/picture/Effect.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/win32/ModuleInfo.h"
#include "platform/win32/QtApplication.h"

#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The picture area of a browser item: 134 wide, the caption's 14 rows below it.
constexpr int kWidth = 134, kHeight = 132;

// Sky, sun, two rows of hills, a lake with ripples and a tree: edges, gradients and flat areas
// for every kind of effect to show on.
PixMapARGB32 scene()
{
    PixMapARGB32 map(GSize(kWidth, kHeight));
    for (int y = 0; y < kHeight; ++y) {
        uint32_t* row = map.row(y);
        for (int x = 0; x < kWidth; ++x) {
            const double fx = double(x) / kWidth, fy = double(y) / kHeight;
            double r = 90 + 120 * fy, g = 150 + 70 * fy, b = 235 - 40 * fy;
            const double sun = std::hypot(x - 98.0, y - 30.0);
            if (sun < 14) {
                r = 255;
                g = 214;
                b = 90;
            }
            const double far = 70 + 10 * std::sin(fx * 9.0) + 6 * std::sin(fx * 23.0);
            const double near = 88 + 9 * std::sin(fx * 5.0 + 1.3);
            if (fy * kHeight > far) {
                r = 70 + 30 * fy;
                g = 120 - 20 * fy;
                b = 90;
            }
            if (fy * kHeight > near) {
                r = 60 + 40 * std::sin(x * 0.7) * std::sin(y * 0.9);
                g = 150 + 30 * fy;
                b = 50;
            }
            if (y > 108) {
                const double ripple = 12 * std::sin(x * 0.45 + y * 1.1);
                r = 40 + ripple;
                g = 90 + ripple;
                b = 170 + ripple;
            }
            if (std::abs(x - 28) < 3 && y > 70 && y < 100) {
                r = 100;
                g = 60;
                b = 30;
            }
            if (std::hypot(x - 28.0, y - 66.0) < 15) {
                r = 30;
                g = 110 + 20 * std::sin(x * 1.3);
                b = 40;
            }
            auto clamp = [](double v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
            row[x] = 0xff000000u | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
        }
    }
    return map;
}

bool writeJpeg(const std::string& path, const PixMapARGB32& map)
{
    tjhandle handle = tjInitCompress();
    if (!handle)
        return false;
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const bool ok = tjCompress2(handle, reinterpret_cast<const unsigned char*>(map.data()), map.width(),
                                map.width() * 4, map.height(), TJPF_BGRA, &jpeg, &size, TJSAMP_444, 90,
                                TJFLAG_ACCURATEDCT) == 0;
    tjDestroy(handle);
    bool written = false;
    if (ok) {
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            written = std::fwrite(jpeg, 1, size, f) == size;
            written = std::fclose(f) == 0 && written;
        }
    }
    tjFree(jpeg);
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <program folder> <string table>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // The effects find their data files in the program folder.
    pmwin32::setExecutablePath(folder + "/pm_effectthumbs");
    if (!startQtApplication() || !loadStringTable(argv[2]))
        return 1;
    const std::string out = folder + "/Media/EffectThumbs";
    std::error_code ec;
    std::filesystem::create_directories(out, ec);

    const PixMapARGB32 source = scene();
    EffectSrv effects;
    int written = 0;
    for (int i = 0; i < kBrowserSampleCount; ++i) {
        const BrowserSample& sample = browserSamples()[size_t(i)];
        char name[24]; // room for any int the compiler cannot rule out
        std::snprintf(name, sizeof name, "/%03d.jpg", i);
        const std::string path = out + name;
        std::filesystem::remove(path, ec);
        PixMapARGB32 result(source);
        if (sample.effectId >= 0) {
            std::unique_ptr<PM::Effect> effect(effects.createEffect(sample.effectId, sample.preset));
            if (!effect || !effect->apply(GRect(0, 0, kWidth, kHeight), result, source, nullptr))
                continue;
        }
        for (int p = 0; p < kWidth * kHeight; ++p)
            result.data()[p] |= 0xff000000u;
        if (!writeJpeg(path, result)) {
            std::fprintf(stderr, "%s could not be written\n", path.c_str());
            return 1;
        }
        ++written;
    }
    std::printf("%d effect samples written\n", written);
    return 0;
}
