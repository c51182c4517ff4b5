// The skins, cursors and toolkit bitmaps the build lays out in bin/: every part the program asks
// for, with its kind and size; frame values; colours of the thin strips; and the generator's
// repeatability.
#include "libs/GUI/SkinSrv.h"

#include "tests/support/BuildPaths.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinFormSkin.h"
#include "platform/win32/Resources.h"
#include "tests/gui/SkinTestSupport.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/TestSupport.h"
#include "tools/skingen/SkinPalette.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Picks the lookup expectPart uses for a part: getSnippet for Snippet, getButtonPhases for
// Buttons, getBorderPhases for Border.
enum class Kind { Snippet, Buttons, Border };

// One expected part: its name in the skin, the map it is looked up in, and the width and height
// each of its bitmaps must have.
struct PartSpec {
    const char* name;
    Kind kind;
    int w, h;
};

// One skin to check: a title for failure traces, how to reach the skin from the service, and its
// expected parts.
struct SkinSpec {
    const char* title;
    // A skin member or accessor of the service.
    std::function<GSkin*(SkinSrv&)> member;
    std::vector<PartSpec> parts;
};

// Makes Buttons specs that share one size, 24 by 24 unless given; buttons({"Ok"}, 21, 27) gives
// {"Ok", Buttons, 21, 27}.
std::vector<PartSpec> buttons(std::initializer_list<const char*> names, int w = 24, int h = 24)
{
    std::vector<PartSpec> parts;
    for (const char* n : names)
        parts.push_back({n, Kind::Buttons, w, h});
    return parts;
}

// The pieces both tool bars share: each horizontal piece is 33 high and its vertical twin has the
// size turned, so HorzGripper 6×33 pairs with VertGripper 33×6.
std::vector<PartSpec> toolBarParts()
{
    return {{"LeftEnd", Kind::Snippet, 3, 33},     {"RightEnd", Kind::Snippet, 3, 33},
            {"HorzGripper", Kind::Snippet, 6, 33}, {"HorzDivider", Kind::Snippet, 2, 33},
            {"HorzGradient", Kind::Snippet, 1, 33}, {"TopEnd", Kind::Snippet, 33, 3},
            {"BottomEnd", Kind::Snippet, 33, 3},    {"VertGripper", Kind::Snippet, 33, 6},
            {"VertDivider", Kind::Snippet, 33, 2},  {"VertGradient", Kind::Snippet, 33, 1}};
}

// a is taken by value so it can be extended and returned; b's specs follow a's.
std::vector<PartSpec> join(std::vector<PartSpec> a, const std::vector<PartSpec>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The folders and the service are set up once for the whole suite and shared by its tests, so each
// test reads the same built skins.
class ShippedSkins : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // setResourceFolder returns the folder it replaces, kept for the teardown to put back.
        previousFolder = pmwin32::setResourceFolder(pmtest::binPath("/resources/"));
        guiContext().programFolder = pmtest::binPath("/").c_str();
        loader = new skintest::LoaderInContext();
        // The service is made last, after both folders point into bin/, so it reads the files laid
        // out there.
        service = new SkinSrv();
    }
    static void TearDownTestSuite()
    {
        // Teardown runs in reverse: the service goes before the loader, then both folders are
        // reset.
        delete service;
        delete loader;
        guiContext().programFolder = GFileName();
        pmwin32::setResourceFolder(previousFolder);
    }

    // Gives the main form skin through its GSkin base.
    static const GSkin* mainAsSkin() { return service->mainSkin; }

    static inline std::string previousFolder;
    static inline skintest::LoaderInContext* loader = nullptr;
    static inline SkinSrv* service = nullptr;
};

// ASSERT failures inside return from expectPart alone, so the callers' loops go on with the next
// part; the trace names skin and part.
void expectPart(const GSkin& skin, const char* skinTitle, const PartSpec& part)
{
    SCOPED_TRACE(std::string(skinTitle) + " " + part.name);
    const GSize size(part.w, part.h);
    switch (part.kind) {
    case Kind::Snippet: {
        const GBitmap* b = skin.getSnippet(part.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getSize(), size);
        break;
    }
    case Kind::Buttons: {
        const GButtonPhases* set = skin.getButtonPhases(part.name);
        ASSERT_NE(set, nullptr);
        // Each phase of a button must be present and of the part's size.
        for (const GBitmap* b : set->phase) {
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->getSize(), size);
        }
        break;
    }
    // Border parts need both the active and the inactive bitmap, each of the part's size.
    case Kind::Border: {
        const GBorderPhases* set = skin.getBorderPhases(part.name);
        ASSERT_NE(set, nullptr);
        ASSERT_NE(set->active, nullptr);
        ASSERT_NE(set->inactive, nullptr);
        EXPECT_EQ(set->active->getSize(), size);
        EXPECT_EQ(set->inactive->getSize(), size);
        break;
    }
    }
}

TEST_F(ShippedSkins, EveryPartHasItsKindAndSize)
{
    const std::vector<PartSpec> controls = {
        {"BtnTopLeft", Kind::Buttons, 4, 4},     {"BtnTopRight", Kind::Buttons, 4, 4},
        {"BtnBottomRight", Kind::Buttons, 4, 4}, {"BtnBottomLeft", Kind::Buttons, 4, 4},
        {"BtnGrdLeft", Kind::Buttons, 4, 1},     {"BtnGrdRight", Kind::Buttons, 4, 1},
        {"BtnGrdTop", Kind::Buttons, 1, 2},      {"BtnGrdBottom", Kind::Buttons, 1, 2},
        {"NeSoloLeft", Kind::Buttons, 3, 23},    {"NeSoloRight", Kind::Buttons, 3, 23},
        {"NeSoloGrdTop", Kind::Buttons, 1, 3},   {"NeSoloGrdBottom", Kind::Buttons, 1, 3},
        {"IconExclamation", Kind::Snippet, 33, 33}};
    // Logo is listed twice, as a 215×26 border and a 48×48 snippet: names are looked up per kind,
    // so one name can sit in two maps.
    const std::vector<PartSpec> mainParts = {
        {"TopLeft", Kind::Border, 90, 28},          {"TopRight", Kind::Border, 4, 3},
        {"BottomLeft", Kind::Border, 4, 3},         {"BottomRight", Kind::Border, 4, 3},
        {"Left", Kind::Border, 4, 1},               {"Right", Kind::Border, 4, 1},
        {"Top", Kind::Border, 1, 2},                {"Bottom", Kind::Border, 1, 3},
        {"GradientTitleBar", Kind::Border, 1, 27},  {"Logo", Kind::Border, 215, 26},
        {"Icon", Kind::Buttons, 25, 23},            {"Minimize", Kind::Buttons, 15, 15},
        {"Maximize", Kind::Buttons, 15, 15},        {"Restore", Kind::Buttons, 15, 15},
        {"Close", Kind::Buttons, 15, 15},           {"MaxChildMinimize", Kind::Buttons, 12, 12},
        {"MaxChildRestore", Kind::Buttons, 12, 12}, {"MaxChildClose", Kind::Buttons, 12, 12},
        {"MenuBarGradient", Kind::Snippet, 1, 23},  {"Logo", Kind::Snippet, 48, 48}};
    const std::vector<PartSpec> picwin = {
        {"TopLeft", Kind::Border, 6, 24},         {"TopRight", Kind::Border, 6, 24},
        {"BottomLeft", Kind::Border, 4, 4},       {"BottomRight", Kind::Border, 4, 4},
        {"Left", Kind::Border, 3, 1},             {"Right", Kind::Border, 3, 1},
        {"Top", Kind::Border, 1, 3},              {"Bottom", Kind::Border, 1, 3},
        {"GradientTitleBar", Kind::Border, 1, 21}, {"ResizeGripper", Kind::Border, 15, 15},
        {"Logo", Kind::Border, 16, 14},           {"Icon", Kind::Buttons, 16, 14},
        {"Minimize", Kind::Buttons, 15, 14},      {"Maximize", Kind::Buttons, 15, 14},
        {"Restore", Kind::Buttons, 15, 14},       {"Close", Kind::Buttons, 15, 14},
        {"ArrowLeft", Kind::Buttons, 19, 11},     {"ArrowRight", Kind::Buttons, 19, 11},
        {"GripperGradient", Kind::Buttons, 1, 15}, {"GripperLeft", Kind::Buttons, 2, 15},
        {"GripperRight", Kind::Buttons, 2, 15},   {"GripperCenter", Kind::Buttons, 11, 15},
        {"ScrollBarGradient", Kind::Snippet, 1, 15}, {"ScrollBarLeft", Kind::Snippet, 1, 15},
        {"ScrollBarRight", Kind::Snippet, 1, 15}};
    // Three 279×23 snippets joined with four 21×27 brush buttons.
    const std::vector<PartSpec> tutor = join({{"SnapClosed", Kind::Snippet, 279, 23},
                                              {"SnapMouseOver", Kind::Snippet, 279, 23},
                                              {"SnapOpen", Kind::Snippet, 279, 23}},
                                             buttons({"BrushButton1", "BrushButton2", "BrushButton3", "BrushButton4"}, 21, 27));
    // Eight 32×32 snippets, one Buttons part, then eight 16×16 snippets.
    std::vector<PartSpec> icons;
    for (const char* n : {"PaintBrush", "ArrowsUp", "TrashCan", "Picture", "Printer", "Tool", "Exit", "ArrowsRight"})
        icons.push_back({n, Kind::Snippet, 32, 32});
    icons.push_back({"Foreground", Kind::Buttons, 24, 24});
    for (const char* n : {"AlignLeft", "AlignCenter", "AlignRight", "Arrange", "RasterAlign", "PageSize", "ZoomIn", "ZoomOut"})
        icons.push_back({n, Kind::Snippet, 16, 16});
    // Product1 to Product3 appear both as 250×36 buttons and as 310×330 snippets, told apart by
    // kind.
    const std::vector<PartSpec> promoIcons = {
        {"Manual", Kind::Buttons, 200, 40},        {"Close", Kind::Buttons, 20, 20},
        {"Check", Kind::Buttons, 16, 16},          {"Product1", Kind::Buttons, 250, 36},
        {"Product2", Kind::Buttons, 250, 36},      {"Product3", Kind::Buttons, 250, 36},
        {"Upgrade", Kind::Buttons, 240, 40},       {"ProductPicture", Kind::Snippet, 310, 330},
        {"Product1", Kind::Snippet, 310, 330},     {"Product2", Kind::Snippet, 310, 330},
        {"Product3", Kind::Snippet, 310, 330}};

    // member holds either a data member pointer, such as &SkinSrv::controlsSkin, or a member
    // function, such as &SkinSrv::promoBackground; std::function calls either with the service as
    // its object.
    const SkinSpec skins[] = {
        {"controls", &SkinSrv::controlsSkin, controls},
        {"tutor", &SkinSrv::tutorSkin, tutor},
        {"icons", &SkinSrv::iconsSkin, icons},
        {"browser", &SkinSrv::browserSkin,
         buttons({"ParentFolder", "Update", "Search", "Open", "Print", "SlideShow", "Copy", "Move", "Delete",
                  "Rename", "View", "Sort", "Filter", "Preferences"})},
        {"main tool bar", &SkinSrv::mainToolBarSkin, toolBarParts()},
        {"tools tool bar", &SkinSrv::toolsToolBarSkin, join(toolBarParts(), buttons({"FastPreview", "ResetParams"}))},
        {"main tool bar buttons", &SkinSrv::mainToolBarButtonsSkin,
         buttons({"New", "Open", "FileBrowser", "Save", "Print", "Undo", "Redo", "PicBrowser", "LayerWin",
                  "OneClick", "FxBrCtr", "FxGamma", "FxRGB", "AutoContrast", "AutoColor", "WhiteBalance", "Warp",
                  "Penvara", "FxBrowser", "Services", "Zoom100", "ZoomFit"})},
        {"tool option bar", &SkinSrv::toolParamsToolBarSkin,
         join({{"HorzDivider", Kind::Snippet, 2, 33}},
              buttons({"Ok", "Cancel", "SelNew", "SelAdd", "SelSub", "BrushDlg", "Bold", "Italic", "Underline",
                       "Strikeout", "TextAlignLeft", "TextAlignCenter", "TextAlignRight"}))},
        {"tool buttons", &SkinSrv::toolsToolBarButtonsSkin,
         buttons({"Mover", "Zoom", "SelRect", "SelEllipse", "SelLasso", "SelMagnLasso", "SelPaint", "MagicWand",
                  "Crop", "Horizon", "Text", "RedEyes", "Smooth", "Sharpen", "Clone", "FloodFill", "Gradient",
                  "Paint", "Pen", "Pipette", "Zoom100", "WholePic", "ObjectScale", "ObjectRotate", "ObjectSkew",
                  "ObjectDeformation", "ObjectPerspective", "ObjectRotate90Left", "ObjectRotate90Right",
                  "ObjectRotate180", "ObjectMirrorHorz", "ObjectMirrorVert", "ObjectRotateLeft",
                  "ObjectRotateRight", "KeepAspectRatio", "ObjectOrderOneUp", "ObjectOrderOneDown", "Color"})},
        {"promotion background", &SkinSrv::promoBackground, {{"Background", Kind::Snippet, 950, 540}}},
        {"promotion icons", &SkinSrv::promoIcons, promoIcons},
    };
    for (const SkinSpec& spec : skins)
        for (const PartSpec& part : spec.parts)
            expectPart(*spec.member(*service), spec.title, part);
    // The main and picture window skins are checked from their own lists, straight through their
    // members.
    for (const PartSpec& part : mainParts)
        expectPart(*service->mainSkin, "main", part);
    for (const PartSpec& part : picwin)
        expectPart(*service->pictureWindowSkin, "picture window", part);
    EXPECT_EQ(service->toolsToolBarSkin->getIntValue("Height"), 33);
    EXPECT_EQ(service->mainToolBarSkin->getIntValue("Width"), 33);
    EXPECT_EQ(service->mainToolBarSkin->getIntValue("ButtonOffsetX"), 4);
    // The vertical scroll-bar parts are made from the horizontal ones.
    ASSERT_NE(service->pictureWindowSkin->arrowUp, nullptr);
    // 11×19 is ArrowLeft's 19×11 with width and height swapped; the vertical gradient likewise
    // turns ScrollBarGradient's 1×15 into 15×1.
    EXPECT_EQ(service->pictureWindowSkin->arrowUp->phase[0]->getSize(), GSize(11, 19));
    ASSERT_NE(service->pictureWindowSkin->scrollBarGradientVert, nullptr);
    EXPECT_EQ(service->pictureWindowSkin->scrollBarGradientVert->getSize(), GSize(15, 1));
}

// The numbers of a phase text, in order.
std::vector<int> numbers(const GString& text)
{
    std::vector<int> out;
    const char* p = text.c_str();
    while (*p) {
        // Each digit or '-' starts a strtol read and the scan resumes where that number ended;
        // other characters are skipped, so "(21,27):(42,69)" gives 21, 27, 42, 69.
        if ((*p >= '0' && *p <= '9') || *p == '-') {
            char* end = nullptr;
            out.push_back(int(std::strtol(p, &end, 10)));
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

GString resourceText(const char* name)
{
    pmwin32::HRSRC r = pmwin32::FindResource(nullptr, name, pmwin32::RT_RCDATA);
    const char* bytes = static_cast<const char*>(pmwin32::LockResource(pmwin32::LoadResource(nullptr, r)));
    // The bytes are copied by the resource's size rather than read up to a terminator; when
    // nothing can be locked the result is an empty GString.
    return bytes ? GString(std::string(bytes, pmwin32::SizeofResource(nullptr, r)).c_str()) : GString();
}

TEST_F(ShippedSkins, PhaseLayoutsAndImageSizesMatch)
{
    const GSkinDescriptor mainText(resourceText("SKIN_MAIN").c_str());
    // Close's text is its size followed by three phase positions, eight numbers in all: w, h, x0,
    // y0, x1, y1, x2, y2, as BrushButton3's text below shows for its own size.
    const std::vector<int> close = numbers(mainText.GetString("ButtonPhases:Close", ""));
    ASSERT_EQ(close.size(), 8u);
    // The second phase shares the first one's column; with the first at y0 the others sit at y0+15
    // and y0+30.
    EXPECT_EQ(close[4], close[2]);
    EXPECT_EQ(close[5], close[3] + 15) << "three phases stacked 15 apart";
    EXPECT_EQ(close[7], close[3] + 30);

    // Each border text holds six numbers: size, active position, inactive position; the inactive
    // copy shares the x and lies lower by the image's own offset.
    const GSkinDescriptor picwin(resourceText("SKIN_PICWIN").c_str());
    const struct {
        const GSkinDescriptor& skin;
        std::vector<const char*> names;
        int inactiveOffset;
    } frames[] = {
        {picwin,
         {"TopLeft", "TopRight", "BottomLeft", "BottomRight", "Left", "Right", "Top", "Bottom", "GradientTitleBar",
          "ResizeGripper", "Logo"},
         261},
        {mainText,
         {"TopLeft", "TopRight", "BottomLeft", "BottomRight", "Left", "Right", "Top", "Bottom", "GradientTitleBar",
          "Logo"},
         101},
    };
    for (const auto& frame : frames) {
        for (const char* name : frame.names) {
            const std::vector<int> n = numbers(frame.skin.GetString(GString("BorderPhases:") + name, ""));
            ASSERT_EQ(n.size(), 6u) << name;
            EXPECT_EQ(n[4], n[2]) << name;
            EXPECT_EQ(n[5], n[3] + frame.inactiveOffset) << name << ": the inactive phase lies lower by the offset";
        }
    }

    // The task assistant's parts sit where its page templates expect them.
    const GSkinDescriptor tutor(resourceText("SKIN_TUTOR").c_str());
    // Snippet rectangles read as left, top, right, bottom: the three 23-high states are stacked at
    // tops 0, 23 and 46 in one 279-wide column.
    EXPECT_EQ(tutor.GetString("Snippets:SnapClosed", ""), "(0,0,279,23)");
    EXPECT_EQ(tutor.GetString("Snippets:SnapMouseOver", ""), "(0,23,279,46)");
    EXPECT_EQ(tutor.GetString("Snippets:SnapOpen", ""), "(0,46,279,69)");
    // Size 21×27, then five positions 27 apart in the column at x 42; the fourth and fifth reuse
    // the first and third.
    EXPECT_EQ(tutor.GetString("ButtonPhases:BrushButton3", ""), "(21,27):(42,69)(42,96)(42,123)(42,69)(42,123)");

    struct ImageSize {
        const char* resource;
        int w, h;
    };
    for (const ImageSize& image : {ImageSize{"JPG_CONTROLS", 224, 162}, ImageSize{"JPG_MAIN", 450, 202},
                                   ImageSize{"JPG_PICWIN", 366, 522}, ImageSize{"JPG_TUTOR", 279, 169}}) {
        pmwin32::HRSRC r = pmwin32::FindResource(nullptr, image.resource, pmwin32::RT_RCDATA);
        ASSERT_NE(r, nullptr) << image.resource;
        // Only the JPEG header is read through TurboJPEG: tjDecompressHeader3 fills width, height
        // and subsampling and returns 0 on success.
        tjhandle handle = tjInitDecompress();
        // The outputs start at values a successful read overwrites, so a failed read also shows in
        // the size checks.
        int w = 0, h = 0, sampling = -1, colours = 0;
        EXPECT_EQ(tjDecompressHeader3(handle, static_cast<const unsigned char*>(pmwin32::LoadResource(nullptr, r)),
                                      pmwin32::SizeofResource(nullptr, r), &w, &h, &sampling, &colours),
                  0);
        tjDestroy(handle);
        EXPECT_EQ(w, image.w) << image.resource;
        EXPECT_EQ(h, image.h) << image.resource;
        // TJSAMP_444 means the colour channels keep full resolution, without chroma subsampling.
        EXPECT_EQ(sampling, TJSAMP_444) << image.resource;
    }
}

TEST_F(ShippedSkins, FrameValuesMatch)
{
    const GFormSkin& m = *service->mainSkin;
    // Border widths in the order left, top, right, bottom.
    EXPECT_EQ((std::vector<int>{m.borderLeft, m.borderTop, m.borderRight, m.borderBottom}), (std::vector<int>{4, 2, 4, 3}));
    EXPECT_EQ((std::vector<int>{m.titleBarHeight, m.titleBarButtonGap, m.titleBarButtonOffsetTop,
                                m.titleBarButtonOffsetRight, m.iconOffsetY}),
              (std::vector<int>{26, 5, 7, 4, 3}));
    EXPECT_EQ(m.captionOffsetY, 6);
    EXPECT_EQ(m.captionFontFamily, "Arial");
    EXPECT_EQ(m.captionFontHeight, 13);
    EXPECT_EQ(m.captionFontColor, 0);
    EXPECT_TRUE(m.logoShow);
    EXPECT_FALSE(m.logoCenter);
    EXPECT_EQ(m.menuBarHeight, 23);
    EXPECT_EQ(m.scrollBarSize, 15);
    // The close button's width, 15, matches the 15×15 Close phases listed in the parts test.
    EXPECT_EQ(m.getCloseButtonWidth(), 15);

    const GFormSkin& p = *service->pictureWindowSkin;
    EXPECT_EQ((std::vector<int>{p.borderLeft, p.borderTop, p.borderRight, p.borderBottom}), (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ((std::vector<int>{p.titleBarHeight, p.titleBarButtonGap, p.titleBarButtonOffsetTop,
                                p.titleBarButtonOffsetRight, p.iconOffsetY}),
              (std::vector<int>{21, 2, 3, 4, 3}));
    EXPECT_EQ(p.scrollBarSize, 15);
    EXPECT_EQ(p.scrollBarEndPartSize, 1);
    // 19 matches the width of the 19×11 ArrowLeft phases.
    EXPECT_EQ(p.scrollBarButtonWidth, 19);
    EXPECT_EQ(p.menuBarHeight, 16);
    EXPECT_TRUE(p.logoShow);
    EXPECT_EQ(p.captionFontHeight, 11);
}

TEST_F(ShippedSkins, StripsKeepTheGeneratorsColours)
{
    for (const skinpal::Strip& strip : skinpal::kStrips) {
        SCOPED_TRACE(std::string(strip.file) + " " + strip.name + (strip.phaseInactive ? " inactive" : ""));
        const std::string file = strip.file;
        // The strip's file name picks the skin; a name outside these four gives nullptr and fails
        // that strip.
        const GSkin* skin = file == "JPG_MAIN"      ? static_cast<const GSkin*>(service->mainSkin)
                            : file == "JPG_PICWIN"  ? service->pictureWindowSkin
                            : file == "MainTb.jpg"  ? service->mainToolBarSkin
                            : file == "ToolsTb.jpg" ? service->toolsToolBarSkin
                                                    : nullptr;
        ASSERT_NE(skin, nullptr);
        // A strip is looked up as a snippet first, then as a border part, whose active or inactive
        // bitmap is chosen by phaseInactive.
        const GBitmap* b = skin->getSnippet(strip.name);
        if (!b) {
            const GBorderPhases* border = skin->getBorderPhases(strip.name);
            ASSERT_NE(border, nullptr);
            b = strip.phaseInactive ? border->inactive : border->active;
        }
        ASSERT_EQ(b->getSize(), GSize(strip.width, strip.height));
        // The loop walks the first max(width, height) pixels in memory; for a 1×33 strip these are
        // its 33 rows in order, for a 33×1 strip its 33 columns.
        const int n = std::max(strip.width, strip.height);
        for (int i = 0; i < n; ++i) {
            const std::uint32_t px = b->getBits()[i];
            const skinpal::Rgb want = skinpal::stripColour(strip, i);
            // Red, green and blue come from bits 16–23, 8–15 and 0–7; each may differ from the
            // generator's colour by up to 4.
            EXPECT_NEAR(int(px >> 16 & 0xff), want.r, 4) << "pixel " << i;
            EXPECT_NEAR(int(px >> 8 & 0xff), want.g, 4) << "pixel " << i;
            EXPECT_NEAR(int(px & 0xff), want.b, 4) << "pixel " << i;
        }
    }
}

// The sum of the channel differences of two pixels.
int distance(std::uint32_t a, std::uint32_t b)
{
    // Alpha is ignored and the result runs from 0 to 765, e.g. 0x102030 against 0x0F2A30 gives 1 +
    // 10 + 0 = 11.
    return std::abs(int(a >> 16 & 0xff) - int(b >> 16 & 0xff)) + std::abs(int(a >> 8 & 0xff) - int(b >> 8 & 0xff)) +
           std::abs(int(a & 0xff) - int(b & 0xff));
}

TEST_F(ShippedSkins, TheActiveTitleBarAndHoveredCaptionButtonsStandOut)
{
    // Every row of the main and picture windows' title bars tells the active window from the others.
    for (const GSkin* skin : {static_cast<const GSkin*>(service->mainSkin), static_cast<const GSkin*>(service->pictureWindowSkin)}) {
        const GBorderPhases* title = skin->getBorderPhases("GradientTitleBar");
        ASSERT_NE(title, nullptr);
        // getBits()[y] is row y here because the gradient, like the 1×27 GradientTitleBar listed
        // above, is one pixel wide.
        const int rows = title->active->getSize().height;
        // Active and inactive must be equally tall so row y exists in both.
        ASSERT_EQ(title->inactive->getSize().height, rows);
        for (int y = 0; y < rows; ++y)
            EXPECT_GE(distance(title->active->getBits()[y], title->inactive->getBits()[y]), 60) << "row " << y;
    }

    // A caption button under the pointer differs from its normal look over its whole plate.
    for (const GSkin* skin : {static_cast<const GSkin*>(service->mainSkin), static_cast<const GSkin*>(service->pictureWindowSkin)}) {
        for (const char* name : {"Minimize", "Maximize", "Restore", "Close"}) {
            SCOPED_TRACE(name);
            const GButtonPhases* set = skin->getButtonPhases(name);
            ASSERT_NE(set, nullptr);
            // Phase 0 is compared with phase 1 pixel by pixel; the mean distance over the plate,
            // summed in a long and divided by its area, must reach 60.
            const GSize size = set->phase[0]->getSize();
            long sum = 0;
            for (int i = 0; i < size.width * size.height; ++i)
                sum += distance(set->phase[0]->getBits()[i], set->phase[1]->getBits()[i]);
            EXPECT_GE(sum / (size.width * size.height), 60);
        }
    }
}

TEST_F(ShippedSkins, TheBannerContinuesTheMainTitleBarRowForRow)
{
    // Left of its lettering the banner shows the title bar's own rows: no line of another row at
    // its top or bottom edge.
    const GBorderPhases* banner = service->mainSkin->getBorderPhases("Logo");
    const GBorderPhases* title = service->mainSkin->getBorderPhases("GradientTitleBar");
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(title, nullptr);
    const GSize size = banner->active->getSize();
    // The banner may not be taller than the bar, so each banner row y has a bar row to compare
    // with.
    ASSERT_LE(size.height, title->active->getSize().height);
    for (int y = 0; y < size.height; ++y)
        for (int x : {0, 2}) {
            const std::uint32_t px = banner->active->getBits()[y * size.width + x];
            const std::uint32_t bar = title->active->getBits()[y];
            EXPECT_LE(distance(px, bar), 40) << "row " << y << " column " << x << std::hex << " banner " << px
                                             << " bar " << bar;
        }
}

TEST(ShippedResources, CursorsHaveAlphaAndHotSpotsOnTheirShape)
{
    // Outside the fixture, this test sets and restores the resource folder itself.
    const std::string before = pmwin32::setResourceFolder(pmtest::binPath("/resources/"));
    const char* names[] = {"CUR_MAGNIFY",    "CUR_SKEWHORZ",  "CUR_SKEWVERT",  "CUR_COLORPICKER",
                           "CUR_TEXT",       "CUR_GRADIENTFILL", "CUR_CROP",   "CUR_FILL",
                           "CUR_HORIZON",    "CUR_WHITEBALANCE", "CUR_ROTATE_N", "CUR_ROTATE_NE",
                           "CUR_ROTATE_E",   "CUR_ROTATE_SE", "CUR_ROTATE_S",  "CUR_ROTATE_SW",
                           "CUR_ROTATE_W",   "CUR_ROTATE_NW", "CUR_ALTERNATE_CURSOR", "CUR_ALTERNATE_CURSOR_REFPOINT"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto cursor = pmwin32::LoadCursorImage(nullptr, name);
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->width, 32);
        EXPECT_EQ(cursor->height, 32);
        // Alpha is the top byte: 0 counts as transparent, 255 as opaque; more than 341 (a third of
        // 1024) pixels must be transparent and more than 20 opaque.
        int transparent = 0, opaque = 0;
        for (std::uint32_t px : cursor->pixels) {
            transparent += (px >> 24) == 0;
            opaque += (px >> 24) == 255;
        }
        EXPECT_GT(transparent, 32 * 32 / 3) << "the picture shows through around the shape";
        EXPECT_GT(opaque, 20);
        // The tool acts where the shape is: the hot spot touches a drawn pixel.
        bool onShape = false;
        // The hot spot and its eight neighbours are tried, skipping those outside the 32×32 image;
        // any with alpha above 0 counts.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = cursor->hotSpotX + dx, y = cursor->hotSpotY + dy;
                if (x >= 0 && y >= 0 && x < 32 && y < 32 && (cursor->pixels[std::size_t(y) * 32 + x] >> 24) > 0)
                    onShape = true;
            }
        EXPECT_TRUE(onShape) << name << " " << cursor->hotSpotX << "," << cursor->hotSpotY;
    }
    pmwin32::setResourceFolder(before);
}

TEST(ShippedResources, ToolkitBitmapsAre24BitOfTheirSizes)
{
    const std::string before = pmwin32::setResourceFolder(pmtest::binPath("/resources/"));
    struct Spec {
        const char* name;
        int w, h;
    };
    for (const Spec& s : {Spec{"BMP_TRACKBAR_RAIL", 14, 5}, Spec{"BMP_TRACKBAR_THUMB", 13, 14},
                          Spec{"BMP_TRACKBAR_THUMB_GRAD", 13, 14}, Spec{"BMP_LVUP", 16, 16}, Spec{"BMP_LVDOWN", 16, 16},
                          Spec{"PREV_ZOOMINBM", 15, 15}, Spec{"PREV_ZOOMOUTBM", 15, 15}, Spec{"PREV_SINGLEBM", 15, 15},
                          Spec{"PREV_DOUBLEBM", 15, 15}, Spec{"WARP_HORZBM", 15, 15}, Spec{"WARP_VERTBM", 15, 15},
                          Spec{"BMP_EDGE_SHAPE_1", 32, 32}, Spec{"BMP_EDGE_SHAPE_7", 32, 32},
                          Spec{"BMP_OBJMGR_EYE", 16, 16}, Spec{"BMP_OBJMGR_EYE_HIDDEN", 16, 16},
                          Spec{"BMP_SPLASH", 400, 240}, Spec{"BMP_ABOUT_LOGO", 96, 96}}) {
        SCOPED_TRACE(s.name);
        const auto bitmap = pmwin32::LoadBitmap(nullptr, s.name);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->width, s.w);
        EXPECT_EQ(bitmap->height, s.h);
        pmwin32::HRSRC r = pmwin32::FindResource(nullptr, s.name, pmwin32::RT_BITMAP);
        // More than 30 bytes keeps bytes 28 and 29 inside the resource.
        ASSERT_GT(pmwin32::SizeofResource(nullptr, r), 30u);
        const auto* bytes = static_cast<const unsigned char*>(pmwin32::LoadResource(nullptr, r));
        // Bytes 28–29 form a little-endian 16-bit value, the bits-per-pixel field of a BMP file
        // whose 14-byte file header comes first.
        EXPECT_EQ(bytes[28] | bytes[29] << 8, 24) << "bits per pixel";
    }
    // The rail's middle column repeats: rows of column 6 differ from the panel only inside.
    const auto rail = pmwin32::LoadBitmap(nullptr, "BMP_TRACKBAR_RAIL");
    // Pixels sit row-major 14 wide: row 2 column 6 must differ from row 0 column 6.
    EXPECT_NE(rail->pixels[2 * 14 + 6], rail->pixels[0 * 14 + 6]);
    pmwin32::setResourceFolder(before);
}

namespace fs = std::filesystem;

// Every file under root by its relative path, with its bytes.
std::vector<std::pair<std::string, std::string>> tree(const fs::path& root)
{
    std::vector<std::pair<std::string, std::string>> files;
    // Only regular files are kept; sorting by path makes two walks comparable whatever order the
    // directory iterator gives.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back({fs::relative(entry.path(), root).string(), pmtest::ScratchDir::read(entry.path().string())});
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ShippedResources, TwoGeneratorRunsGiveTheSameBytes)
{
    pmtest::ScratchDir a, b;
    for (const pmtest::ScratchDir* dir : {&a, &b}) {
        // Qt runs offscreen so no display is needed; both paths sit in single quotes for the
        // shell, and PM_SKINGEN is a string literal joined to the build folder.
        const std::string command = "QT_QPA_PLATFORM=offscreen '" + pmtest::buildFolders().build + "/" PM_SKINGEN "' '" +
                                    dir->path() + "'";
        // std::system gives 0 when the command ran and exited with status 0.
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    const auto first = tree(a.path());
    // ... and the colour dialog's four page icons and the eight shipped gradients, the page-turn
    // panel's four corner glyphs, the shipped bevel presets and the text effects' seven edge shapes,
    // the object manager's two eyes, the splash and the about box's logo, the task assistant's
    // fifteen pictures and the warp window's two direction glyphs.
    EXPECT_EQ(first.size(), 8u + 18u + 9u + 20u + 4u + 8u + 4u + 1u + 7u + 4u + 15u + 2u);
    // Equal vectors mean the same paths in the same order with the same bytes.
    EXPECT_TRUE(first == tree(b.path()));
    // And the same bytes as the build laid out.
    for (const auto& [name, bytes] : first)
        EXPECT_EQ(bytes, pmtest::ScratchDir::read(pmtest::binPath() + "/" + name)) << name;
}

} // namespace
