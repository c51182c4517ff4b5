// libFuzzer target for the byte-level format codecs: the first byte picks the codec, the rest is
// the file. Header, full decode and preview must give a result code, never a crash or a hang.
#include "imageio/codecs/IffCodec.h"
#include "imageio/codecs/PcdCodec.h"
#include "imageio/codecs/PcdImage.h"
#include "imageio/codecs/PcxCodec.h"
#include "imageio/codecs/PnmCodec.h"
#include "imageio/codecs/PsdCodec.h"
#include "imageio/codecs/RasCodec.h"
#include "imageio/codecs/TgaCodec.h"
#include "platform/cximage/GifCodec.h"
#include "platform/cximage/IcoCodec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace codec;

namespace {

// The harness allocates what a caller would; keep that small so that the fuzzer stays fast.
constexpr uint64_t kFuzzPixels = 1u << 22;

// Rejects zero or negative sides and multiplies in 64 bits so the product cannot overflow; 2048 by
// 2048 is exactly the cap and passes, while 2049 by 2048 is refused.
bool small(int w, int h) { return w > 0 && h > 0 && uint64_t(w) * uint64_t(h) <= kFuzzPixels; }

// Shared by the plain codecs: once the header passes the size check, it decodes the whole image
// into a buffer of that header's size and then makes a preview.
template <typename Info, typename Decode, typename Preview>
void run(const Info& info, int w, int h, Decode decode, Preview preview)
{
    if (!small(w, h)) return;
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    (void)decode(px.data());
    // The preview always gets a fixed 16 by 16 box on the stack, whatever the image size.
    uint32_t box[16 * 16];
    PreviewTarget t{16, 16, box, 0, 0};
    (void)preview(t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no byte left to pick a codec.
    if (size < 1) return 0;
    std::span<const uint8_t> file(data + 1, size - 1);
    // The remainder by 11 means every byte value picks a branch; there is no case 7, so a
    // remainder of 7 reaches the PSD branch under default.
    switch (data[0] % 11) {
    case 0: {
        TgaInfo i;
        if (tgaReadHeader(file, i) == Ok)
            run(i, i.width, i.height, [&](uint32_t* p) { return tgaDecode(file, i, p, nullptr); },
                [&](PreviewTarget& t) { return tgaPreview(file, i, t); });
        break;
    }
    case 1: {
        PcxInfo i;
        if (pcxReadHeader(file, i) == Ok)
            run(i, i.width, i.height, [&](uint32_t* p) { return pcxDecode(file, i, p, nullptr); },
                [&](PreviewTarget& t) { return pcxPreview(file, i, t); });
        break;
    }
    case 2:
    case 3:
    case 4: {
        // This repeats the switch's remainder: 2 picks Bitmap, 3 Greymap and 4 Pixmap.
        PnmKind kind = data[0] % 11 == 2 ? PnmKind::Bitmap : data[0] % 11 == 3 ? PnmKind::Greymap : PnmKind::Pixmap;
        PnmInfo i;
        if (pnmReadHeader(file, kind, i) == Ok)
            run(i, i.width, i.height, [&](uint32_t* p) { return pnmDecode(file, i, p, nullptr); },
                [&](PreviewTarget& t) { return pnmPreview(file, i, t); });
        break;
    }
    case 5: {
        RasInfo i;
        if (rasReadHeader(file, i) == Ok)
            run(i, i.width, i.height, [&](uint32_t* p) { return rasDecode(file, i, p, nullptr); },
                [&](PreviewTarget& t) { return rasPreview(file, i, t); });
        break;
    }
    case 6: {
        IffInfo i;
        if (iffReadHeader(file, i) == Ok)
            run(i, i.width, i.height, [&](uint32_t* p) { return iffDecode(file, i, p, nullptr); },
                [&](PreviewTarget& t) { return iffPreview(file, i, t); });
        break;
    }
    case 8: {
        CxImage::Pixels px;
        std::string error;
        // The GIF and ICO decoders take their own vector, so the span is copied into one.
        std::vector<uint8_t> bytes(file.begin(), file.end());
        (void)cxgif::decode(bytes, px, error);
        break;
    }
    case 9: {
        CxImage::Pixels px;
        std::string error;
        std::vector<uint8_t> bytes(file.begin(), file.end());
        (void)cxico::decode(bytes, px, error);
        break;
    }
    case 10: {
        // Photo CD: the input becomes the residual data behind a pack of neutral Base planes; the
        // loader's own check and planes run on the input itself.
        bool limit;
        if (pcdCheckFile(file, limit) == Ok) {
            std::vector<uint32_t> px(768 * 512);
            (void)pcdDecodePlanes(file, 1 + (file.size() % 3), pcdOrientation(file), px.data());
        }
        // The fixed prefix is filled with 128, and the input is added after it.
        std::vector<uint8_t> pack(0xC2000, 128);
        pack.insert(pack.end(), file.begin(), file.end());
        PcdImage im;
        // A nonzero result means the pack could not be opened, so nothing more is tried.
        if (pcdOpenBytes(im, std::move(pack)) != 0) break;
        int l = 0, t = 0, w = 0, h = 0;
        // The top bit of the first byte picks level 5, and an empty input or a clear bit picks 4;
        // the low two bits below give the next argument, from 0 to 3.
        int level = file.empty() || !(file[0] & 0x80) ? 4 : 5;
        if (pcdSelect(im, level, 0, file.empty() ? 0 : file[0] & 3, l, t, w, h) == 0 && pcdDecodeHighResolution(im) == 0) {
            std::vector<uint8_t> row(3 * 3072);
            (void)pcdReadRow(im, h / 2, row.data());
        }
        break;
    }
    default: {
        PsdInfo i;
        if (psdReadInfo(file, i) != Ok) break;
        auto layers = psdLayers(i);
        uint64_t total = 0;
        // Layer areas are summed in 64 bits so that many large layers cannot wrap past the cap
        // before anything is allocated.
        for (const auto& l : layers) total += uint64_t(l.width) * uint64_t(l.height);
        if (total > kFuzzPixels || !small(i.width, i.height)) break;
        std::vector<std::vector<uint32_t>> bufs;
        std::vector<uint32_t*> ptrs;
        for (const auto& l : layers) bufs.emplace_back(size_t(l.width) * size_t(l.height));
        // ptrs holds one buffer per layer, in the same order as the layers.
        for (auto& b : bufs) ptrs.push_back(b.data());
        (void)psdDecode(file, i, ptrs, nullptr);
        uint32_t box[16 * 16];
        PreviewTarget t{16, 16, box, 0, 0};
        (void)psdPreview(file, i, t);
        break;
    }
    }
    // It always returns 0, because a failure shows up only as a crash or a hang.
    return 0;
}
