// libFuzzer target for the brush list file and the tip file: the bytes are a file's content.
// Reading must keep the usable records and stop at the first that is not, never crash or hang;
// every brush read writes back to a record that reads as the same brush, and can dab a small
// picture; every tip read has a side within the brush sizes and exactly its side squared bytes.
#include "canvas/brush/Brush.h"
#include "canvas/brush/BrushDialog.h"
#include "canvas/brush/BrushSrv.h"

#include "model/picture/Layer.h"
#include "model/picture/Picture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const TBitmapChooser::Tip& tip : TBitmapChooser::readTips(data, size))
        if (tip.side < 1 || tip.side > BrushSrv::maxTipSize || tip.bytes.size() != size_t(tip.side) * size_t(tip.side))
            std::abort();
    std::vector<PM::Brush*> read;
    BrushSrv::readRecords(data, size, read);
    for (PM::Brush* brush : read) {
        const std::vector<uint8_t> bytes = BrushSrv::recordOf(*brush);
        std::vector<PM::Brush*> again;
        BrushSrv::readRecords(bytes.data(), bytes.size(), again);
        if (again.size() != 1 || BrushSrv::recordOf(*again[0]) != bytes)
            std::abort();
        delete again[0];
        PM::Picture picture(GSize(24, 24));
        brush->beginStroke();
        brush->strokeLine(*picture.background(), -3, 2, 20, 9, PM::dmSelectAdd, false);
        brush->strokeLine(*picture.background(), 20, 9, 20, 9, PM::dmSelectSubtract, false);
        delete brush;
    }
    return 0;
}
