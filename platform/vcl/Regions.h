// Regions: sets of pixels made of rectangles, for window shapes (SetWindowRgn).
#pragma once
#include "platform/vcl/Graphics.h"
#include "platform/vcl/VclTypes.h"

struct RegionObject;
using HRGN = RegionObject*;

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
// Answers of CombineRgn (with NULLREGION and SIMPLEREGION).
constexpr int RGN_ERROR = 0;
constexpr int COMPLEXREGION = 3;

// Right and bottom are exclusive.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// A rectangle with its corners rounded by ellipses of the given width and height.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
// dest = a op b (RGN_COPY: a); answers the kind of the result, RGN_ERROR for a null region.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
bool PtInRegion(HRGN region, int x, int y);
// Moves the region by (dx, dy); answers its kind.
int OffsetRgn(HRGN region, int dx, int dy);
// The bounding box; answers the kind of the region.
int GetRgnBox(HRGN region, TRect* box);
bool DeleteObject(HRGN region);

// Shapes a top-level window: only the region's pixels (window coordinates) belong to it. The
// window takes the region over (the caller must not delete it); null gives the whole window back.
bool SetWindowRgn(HWND window, HRGN region, bool redraw);
