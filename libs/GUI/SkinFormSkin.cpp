// GFormSkin: frame values and named frame parts of a skin.
#include "libs/GUI/SkinFormSkin.h"

// The frame is read only after the GSkin base is built, because readFrame looks parts up through
// it.
GFormSkin::GFormSkin(const GSkinDescriptor& d, GStream& imageStream, std::shared_ptr<SkinPartStore> store)
    : GSkin(d, imageStream, std::move(store))
{
    readFrame(d);
}

GFormSkin::GFormSkin(const GSkinDescriptor& d, GStream& imageStream, std::shared_ptr<SkinPartStore> store,
                     WithoutContext without)
    : GSkin(d, imageStream, std::move(store), without)
{
    readFrame(d);
}

void GFormSkin::readFrame(const GSkinDescriptor& d)
{
    // Each value falls back to the default given when the descriptor lacks its key.
    borderLeft = d.GetInt("BorderSize.Left", 4);
    borderTop = d.GetInt("BorderSize.Top", 4);
    borderRight = d.GetInt("BorderSize.Right", 4);
    borderBottom = d.GetInt("BorderSize.Bottom", 4);
    menuBarHeight = d.GetInt("MenuBar.Height", 16);
    // Parts fetched from the skin are not deleted by this class's destructor.
    menuBarGradient = getSnippet("MenuBarGradient");
    titleBarHeight = d.GetInt("TitleBar.Height", 18);
    titleBarButtonGap = d.GetInt("TitleBar.ButtonGap", 4);
    titleBarButtonOffsetTop = d.GetInt("TitleBar.ButtonOffsetTop", 8);
    titleBarButtonOffsetRight = d.GetInt("TitleBar.ButtonOffsetRight", 4);
    captionShow = d.GetBool("TitleBar:Caption.Show", true);
    captionOffsetY = d.GetInt("TitleBar:Caption.OffsetY", 0);
    captionFontFamily = d.GetString("TitleBar:Caption:Font.Family", "Arial");
    captionFontHeight = d.GetInt("TitleBar:Caption:Font.Height", 11);
    // The caption colour is read as a plain integer.
    captionFontColor = d.GetInt("TitleBar:Caption:Font.Color", 0);
    logoShow = d.GetBool("TitleBar:Logo.Show", true);
    logoCenter = d.GetBool("TitleBar:Logo.Center", false);
    logoOffsetY = d.GetInt("TitleBar:Logo.OffsetY", 0);
    rightLogoShow = d.GetBool("TitleBar:RightLogo.Show", false);
    rightLogoOffsetY = d.GetInt("TitleBar:RightLogo.OffsetY", 0);
    iconOffsetY = d.GetInt("TitleBar.IconOffsetY", 4);
    scrollBarSize = d.GetInt("ScrollBar.Size", 15);
    scrollBarButtonWidth = d.GetInt("ScrollBar.ButtonWidth", 19);
    scrollBarButtonHeight = d.GetInt("ScrollBar.ButtonHeight", 11);
    scrollBarEndPartSize = d.GetInt("ScrollBar.EndPartSize", 1);
    scrollBarGripperEndSize = d.GetInt("ScrollBar.GripperEndSize", 1);

    icon = getButtonPhases("Icon");
    minimize = getButtonPhases("Minimize");
    maximize = getButtonPhases("Maximize");
    restore = getButtonPhases("Restore");
    close = getButtonPhases("Close");
    maxChildMinimize = getButtonPhases("MaxChildMinimize");
    maxChildRestore = getButtonPhases("MaxChildRestore");
    maxChildClose = getButtonPhases("MaxChildClose");

    logo = getBorderPhases("Logo");
    rightLogo = getBorderPhases("RightLogo");
    gradientTitleBar = getBorderPhases("GradientTitleBar");
    topLeft = getBorderPhases("TopLeft");
    topRight = getBorderPhases("TopRight");
    bottomLeft = getBorderPhases("BottomLeft");
    bottomRight = getBorderPhases("BottomRight");
    left = getBorderPhases("Left");
    top = getBorderPhases("Top");
    right = getBorderPhases("Right");
    bottom = getBorderPhases("Bottom");
    resizeGripper = getBorderPhases("ResizeGripper");

    arrowLeft = getButtonPhases("ArrowLeft");
    arrowRight = getButtonPhases("ArrowRight");
    gripperGradient = getButtonPhases("GripperGradient");
    gripperLeft = getButtonPhases("GripperLeft");
    gripperCenter = getButtonPhases("GripperCenter");
    gripperRight = getButtonPhases("GripperRight");
    scrollBarGradient = getSnippet("ScrollBarGradient");
    scrollBarLeft = getSnippet("ScrollBarLeft");
    scrollBarRight = getSnippet("ScrollBarRight");

    // The vertical parts are made by rotating the horizontal ones, so these must come after them;
    // a missing source gives null.
    arrowUp = rotatedButtonPhases(arrowLeft);
    arrowDown = rotatedButtonPhases(arrowRight);
    gripperGradientVert = rotatedButtonPhases(gripperGradient);
    gripperTop = rotatedButtonPhases(gripperLeft);
    gripperCenterVert = rotatedButtonPhases(gripperCenter);
    gripperBottom = rotatedButtonPhases(gripperRight);
    scrollBarGradientVert = rotatedBitmap(scrollBarGradient);
    scrollBarTop = rotatedBitmap(scrollBarLeft);
    scrollBarBottom = rotatedBitmap(scrollBarRight);
}

GFormSkin::~GFormSkin()
{
    // Only the rotated objects made in readFrame are deleted here.
    for (GButtonPhases* set : {arrowUp, arrowDown, gripperGradientVert, gripperTop, gripperCenterVert, gripperBottom})
        delete set;
    for (GBitmap* bitmap : {scrollBarGradientVert, scrollBarTop, scrollBarBottom})
        delete bitmap;
}

int GFormSkin::getCloseButtonWidth() const
{
    // The width of phase 2 of the close button; 0 when the set or that bitmap is missing.
    return close && close->phase[2] ? close->phase[2]->getSize().width : 0;
}

GBitmap* GFormSkin::rotatedBitmap(const GBitmap* bitmap)
{
    // Answers a new rotated bitmap that the caller deletes, or null for null.
    return bitmap ? GBitmap::createRotated(*bitmap) : nullptr;
}

GButtonPhases* GFormSkin::rotatedButtonPhases(const GButtonPhases* set)
{
    if (!set)
        return nullptr;
    // Each of the three phases is rotated into a new set the caller deletes; null phases stay
    // null.
    auto* turned = new GButtonPhases();
    for (int i = 0; i < 3; ++i)
        turned->phase[i] = rotatedBitmap(set->phase[i]);
    return turned;
}
