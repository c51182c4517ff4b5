// The libvips side of the flood-fill benchmark, kept apart: glib's GString clashes with ours.
#pragma once

// Times vips_draw_flood from (x, y) over a copy of the pixels (rows packed, 4 bands), filling the
// region with another colour and back on alternate runs so that every run floods it whole.
void runVipsDrawFlood(void* benchmarkState, const void* pixels, int width, int height, int x, int y,
                      const unsigned char* inkA, const unsigned char* inkB);
