// GFormSkin: a skin that also carries the values and named parts of a window frame.
#pragma once
#include "libs/GUI/SkinModel.h"

// The frame values are read from the description with their defaults; the named parts point into
// the skin's own maps (null when absent). The vertical scroll-bar parts are the horizontal ones
// turned a quarter turn clockwise and are owned by the form skin.
class GFormSkin : public GSkin {
public:
    GFormSkin(const GSkinDescriptor& descriptor, GStream& imageStream, std::shared_ptr<SkinPartStore> store = nullptr);
    GFormSkin(const GSkinDescriptor& descriptor, GStream& imageStream, std::shared_ptr<SkinPartStore> store,
              WithoutContext);
    ~GFormSkin() override;

    // The width of the "Close" set's bitmaps (third phase); 0 without such a set.
    int getCloseButtonWidth() const;
    // A new bitmap turned a quarter turn clockwise; null for null.
    static GBitmap* rotatedBitmap(const GBitmap* bitmap);
    // A new set of the first three phases turned; phases 4 and 5 stay null. Null for null.
    static GButtonPhases* rotatedButtonPhases(const GButtonPhases* set);

    // Border sets.
    GBorderPhases* logo = nullptr;
    GBorderPhases* rightLogo = nullptr;
    GBorderPhases* gradientTitleBar = nullptr;
    GBorderPhases* topLeft = nullptr;
    GBorderPhases* topRight = nullptr;
    GBorderPhases* bottomLeft = nullptr;
    GBorderPhases* bottomRight = nullptr;
    GBorderPhases* left = nullptr;
    GBorderPhases* top = nullptr;
    GBorderPhases* right = nullptr;
    GBorderPhases* bottom = nullptr;
    GBorderPhases* resizeGripper = nullptr;
    // Caption button sets.
    GButtonPhases* icon = nullptr;
    GButtonPhases* minimize = nullptr;
    GButtonPhases* maximize = nullptr;
    GButtonPhases* restore = nullptr;
    GButtonPhases* close = nullptr;
    GButtonPhases* maxChildMinimize = nullptr;
    GButtonPhases* maxChildRestore = nullptr;
    GButtonPhases* maxChildClose = nullptr;

    int borderLeft = 4;
    int borderTop = 4;
    int borderRight = 4;
    int borderBottom = 4;
    int menuBarHeight = 16;
    GBitmap* menuBarGradient = nullptr;
    int titleBarHeight = 18;
    int titleBarButtonGap = 4;
    int titleBarButtonOffsetTop = 8;
    int titleBarButtonOffsetRight = 4;
    bool captionShow = true;
    GString captionFontFamily = "Arial";
    int captionFontHeight = 11;
    int captionFontColor = 0; // a VCL colour value
    int captionOffsetY = 0;
    bool logoShow = true;
    bool logoCenter = false;
    int logoOffsetY = 0;
    bool rightLogoShow = false;
    int rightLogoOffsetY = 0;
    int iconOffsetY = 4;
    int scrollBarSize = 15;
    int scrollBarButtonWidth = 19;
    int scrollBarButtonHeight = 11;
    int scrollBarEndPartSize = 1;
    int scrollBarGripperEndSize = 1;

    // Horizontal scroll-bar parts (borrowed from the maps).
    GButtonPhases* arrowLeft = nullptr;
    GButtonPhases* arrowRight = nullptr;
    GButtonPhases* gripperGradient = nullptr;
    GButtonPhases* gripperLeft = nullptr;
    GButtonPhases* gripperCenter = nullptr;
    GButtonPhases* gripperRight = nullptr;
    GBitmap* scrollBarGradient = nullptr;
    GBitmap* scrollBarLeft = nullptr;
    GBitmap* scrollBarRight = nullptr;

    // Vertical scroll-bar parts (owned).
    GButtonPhases* arrowUp = nullptr;
    GButtonPhases* arrowDown = nullptr;
    GButtonPhases* gripperGradientVert = nullptr;
    GButtonPhases* gripperTop = nullptr;
    GButtonPhases* gripperCenterVert = nullptr;
    GButtonPhases* gripperBottom = nullptr;
    GBitmap* scrollBarGradientVert = nullptr;
    GBitmap* scrollBarTop = nullptr;
    GBitmap* scrollBarBottom = nullptr;

private:
    // The frame values and named parts, from the description and the skin's maps.
    void readFrame(const GSkinDescriptor& d);
};
