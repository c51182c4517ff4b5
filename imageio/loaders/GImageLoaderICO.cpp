// The ICO loader's save rule.
#include "imageio/loaders/GImageLoaderICO.h"

#include "imageio/loaders/GImage.h"

void GImageLoaderICO::addEncodingLimits(const GImage& image, GEncodingLimits& limits) const
{
    // Only the first descriptor is measured: 255 on a side passes, 256 adds the limit.
    if (!image.layers.empty() && (image.layers[0].width > 255 || image.layers[0].height > 255))
        limits.push_back({GEncodingLimit::Max255Pixels, 0});
}
