// What picture operations need from windows and services above the document model: the mesh warp
// form's apply and the mask file loader. Unset, the operations that need them answer false.
#pragma once
#include <functional>

class GFileName;
class Selection;
class TWarpForm;

namespace PM {

class Layer;

// Applies the form's warp to the layer at full size.
using WarpApply = std::function<bool(TWarpForm* form, Layer& layer)>;
// Loads a mask file into the selection (same size as the picture).
using MaskFileLoader = std::function<bool(const GFileName& file, Selection& selection)>;

void setWarpApply(WarpApply apply);
const WarpApply& warpApply();
void setMaskFileLoader(MaskFileLoader loader);
const MaskFileLoader& maskFileLoader();

} // namespace PM
