// A picture of packed words (blue, green, red, unused) as JPEG file bytes, the way a camera writes
// them (4:2:0), for the benchmarks that open or show a photo.
#pragma once
#include <turbojpeg.h>

#include <cstdint>
#include <string>
#include <vector>

inline std::string photoJpeg(const std::vector<std::uint32_t>& pixels, int width, int height, int quality)
{
    tjhandle h = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(h, reinterpret_cast<const unsigned char*>(pixels.data()), width, width * 4, height, TJPF_BGRX, &out,
                &size, TJSAMP_420, quality, 0);
    std::string jpeg(reinterpret_cast<char*>(out), size);
    tjFree(out);
    tjDestroy(h);
    return jpeg;
}
