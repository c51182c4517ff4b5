// The preview sizing rule shared by every loader.
#include "imageio/loaders/GImageFormat.h"

#include <algorithm>

void previewSize(GPreviewRequest& request, std::uint32_t w, std::uint32_t h) {
    const std::uint64_t mw = request.maxWidth > 0 ? std::uint64_t(request.maxWidth) : 0;
    const std::uint64_t mh = request.maxHeight > 0 ? std::uint64_t(request.maxHeight) : 0;
    std::uint64_t tw = w, th = h;
    if ((w > mw || h > mh) && w > 0 && h > 0) {
        // Compares w/h with mw/mh by cross-multiplying in 64 bits; e.g. 400x300 into 200x200 gives
        // 80000, not below 60000, so the width fills the box and the height becomes 300*200/400 =
        // 150.
        if (std::uint64_t(w) * mh < std::uint64_t(h) * mw) { // relatively taller
            tw = std::uint64_t(w) * mh / h;
            th = mh;
        } else {
            tw = mw;
            th = std::uint64_t(h) * mw / w;
        }
    }
    // A side truncated to 0 becomes 1: 1000x1 into 100x100 gives th = 1*100/1000 = 0, stored as 1.
    tw = tw == 0 ? 1 : std::min(tw, mw);
    th = th == 0 ? 1 : std::min(th, mh);
    request.width = static_cast<int>(tw);
    request.height = static_cast<int>(th);
}
