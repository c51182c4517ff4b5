// The colours of our skins, and the one-pixel strips whose colours the decoded skins must keep.
// Shared by the skin generator, which paints with them, and by the tests of the shipped skins.
#pragma once
#include <cstring>

namespace skinpal {

struct Rgb {
    int r, g, b;
};

// One coherent dark-grey theme: graded greys for frames, bars and plates, light line glyphs and
// one accent colour for pressed and latched phases.
constexpr Rgb kFrameDark{0x24, 0x26, 0x29};
constexpr Rgb kFrame{0x3a, 0x3d, 0x41};
constexpr Rgb kFrameLight{0x55, 0x59, 0x5e};
constexpr Rgb kHighlight{0x78, 0x7d, 0x84};
constexpr Rgb kBar{0x44, 0x47, 0x4c};
constexpr Rgb kBarLow{0x36, 0x39, 0x3d};
constexpr Rgb kPlateHover{0x5c, 0x61, 0x67};
constexpr Rgb kAccent{0x3d, 0x8f, 0xe0};
constexpr Rgb kAccentDark{0x2a, 0x6f, 0xb8};
constexpr Rgb kGlyph{0xe8, 0xea, 0xed};
constexpr Rgb kGlyphDim{0x8a, 0x8e, 0x94};
// Title bars stay light: the descriptions fix black caption text. The active one is tinted with
// the accent and darker toward its bottom, the inactive one a flat pale grey, so that the active
// window is seen at a glance, as desktop themes show it.
constexpr Rgb kTitleTop{0xa9, 0xc8, 0xf0};
constexpr Rgb kTitleBottom{0x6f, 0x9f, 0xdb};
constexpr Rgb kTitleInactiveTop{0xe6, 0xe7, 0xe9};
constexpr Rgb kTitleInactiveBottom{0xd6, 0xd8, 0xdb};
// The plate of a caption button under the pointer: well lighter than the normal plate.
constexpr Rgb kCaptionHover{0x9e, 0xa6, 0xb0};
// The menu bar goes with the colour painted behind menu titles.
constexpr Rgb kMenu{0xf0, 0xf0, 0xf0};
constexpr Rgb kMenuLine{0xc8, 0xc8, 0xc8};
constexpr Rgb kScrollTrack{0x4a, 0x4d, 0x52};
constexpr Rgb kScrollTrackLow{0x3e, 0x41, 0x45};
constexpr Rgb kPanel{0xeb, 0xec, 0xee};

// A strip's colours along its length: a first line, a gradient from..to, a last line.
struct Strip {
    const char* file;  // the image the strip is cut from (resource or skin file name)
    const char* name;  // the part's name in the description
    bool phaseInactive; // the strip is the inactive phase of a border set
    int width, height; // one of them is the strip's length, the other its thickness
    Rgb first, from, to, last;
};

// Colour i of n along a strip.
constexpr Rgb stripColour(const Strip& s, int i)
{
    const int n = s.width > s.height ? s.width : s.height;
    if (i == 0)
        return s.first;
    if (i == n - 1)
        return s.last;
    const int span = n > 3 ? n - 3 : 1;
    const int k = n > 3 ? i - 1 : 0;
    return Rgb{s.from.r + (s.to.r - s.from.r) * k / span, s.from.g + (s.to.g - s.from.g) * k / span,
               s.from.b + (s.to.b - s.from.b) * k / span};
}

inline constexpr Strip kStrips[] = {
    // The main window.
    {"JPG_MAIN", "GradientTitleBar", false, 1, 27, kHighlight, kTitleTop, kTitleBottom, kFrameLight},
    {"JPG_MAIN", "MenuBarGradient", false, 1, 23, kMenu, kMenu, kMenu, kMenuLine},
    {"JPG_MAIN", "Left", false, 4, 1, kFrameDark, kFrame, kFrameLight, kHighlight},
    {"JPG_MAIN", "Right", false, 4, 1, kHighlight, kFrameLight, kFrame, kFrameDark},
    {"JPG_MAIN", "Top", false, 1, 2, kFrameDark, kHighlight, kHighlight, kHighlight},
    {"JPG_MAIN", "Bottom", false, 1, 3, kHighlight, kFrame, kFrame, kFrameDark},
    // The main window while another window of the desktop has the focus.
    {"JPG_MAIN", "GradientTitleBar", true, 1, 27, kFrameLight, kTitleInactiveTop, kTitleInactiveBottom, kFrame},
    {"JPG_MAIN", "Left", true, 4, 1, kFrameDark, kFrame, kFrame, kFrameLight},
    {"JPG_MAIN", "Right", true, 4, 1, kFrameLight, kFrame, kFrame, kFrameDark},
    {"JPG_MAIN", "Top", true, 1, 2, kFrameDark, kFrameLight, kFrameLight, kFrameLight},
    {"JPG_MAIN", "Bottom", true, 1, 3, kFrameLight, kFrame, kFrame, kFrameDark},
    // Picture windows, active and inactive.
    {"JPG_PICWIN", "GradientTitleBar", false, 1, 21, kHighlight, kTitleTop, kTitleBottom, kFrameLight},
    {"JPG_PICWIN", "GradientTitleBar", true, 1, 21, kFrameLight, kTitleInactiveTop, kTitleInactiveBottom, kFrame},
    {"JPG_PICWIN", "Left", false, 3, 1, kFrameDark, kFrameLight, kFrameLight, kHighlight},
    {"JPG_PICWIN", "Left", true, 3, 1, kFrameDark, kFrame, kFrame, kFrameLight},
    {"JPG_PICWIN", "Right", false, 3, 1, kHighlight, kFrameLight, kFrameLight, kFrameDark},
    {"JPG_PICWIN", "Right", true, 3, 1, kFrameLight, kFrame, kFrame, kFrameDark},
    {"JPG_PICWIN", "Top", false, 1, 3, kFrameDark, kFrameLight, kFrameLight, kHighlight},
    {"JPG_PICWIN", "Top", true, 1, 3, kFrameDark, kFrame, kFrame, kFrameLight},
    {"JPG_PICWIN", "Bottom", false, 1, 3, kHighlight, kFrameLight, kFrameLight, kFrameDark},
    {"JPG_PICWIN", "Bottom", true, 1, 3, kFrameLight, kFrame, kFrame, kFrameDark},
    {"JPG_PICWIN", "ScrollBarGradient", false, 1, 15, kFrameDark, kScrollTrackLow, kScrollTrack, kFrameDark},
    // Tool bars, 33 pixels across.
    {"MainTb.jpg", "HorzGradient", false, 1, 33, kHighlight, kBar, kBarLow, kFrameDark},
    {"MainTb.jpg", "VertGradient", false, 33, 1, kHighlight, kBar, kBarLow, kFrameDark},
    {"ToolsTb.jpg", "HorzGradient", false, 1, 33, kHighlight, kBar, kBarLow, kFrameDark},
    {"ToolsTb.jpg", "VertGradient", false, 33, 1, kHighlight, kBar, kBarLow, kFrameDark},
};

// The strip of that image and name (active phase unless asked); null when there is none.
inline const Strip* findStrip(const char* file, const char* name, bool inactive)
{
    for (const Strip& s : kStrips)
        if (std::strcmp(s.file, file) == 0 && std::strcmp(s.name, name) == 0 && s.phaseInactive == inactive)
            return &s;
    return nullptr;
}

} // namespace skinpal
