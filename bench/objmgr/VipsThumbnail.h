// The libvips side of the object-manager benchmark, kept apart: glib's GString clashes with ours.
#pragma once

// Times vips_thumbnail_image of a copy of the pixels (rows packed, 4 bands) to fit width x height.
void runVipsThumbnail(void* benchmarkState, const void* pixels, int width, int height, int targetWidth,
                      int targetHeight);
