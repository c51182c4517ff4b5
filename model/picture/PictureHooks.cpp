// What picture operations need from windows and services above the document model.
#include "model/picture/PictureHooks.h"

#include <utility>

namespace PM {

namespace {
WarpApply& theWarpApply()
{
    static WarpApply apply;
    return apply;
}
MaskFileLoader& theMaskFileLoader()
{
    static MaskFileLoader loader;
    return loader;
}
} // namespace

void setWarpApply(WarpApply apply)
{
    theWarpApply() = std::move(apply);
}

const WarpApply& warpApply()
{
    return theWarpApply();
}

void setMaskFileLoader(MaskFileLoader loader)
{
    theMaskFileLoader() = std::move(loader);
}

const MaskFileLoader& maskFileLoader()
{
    return theMaskFileLoader();
}

} // namespace PM
