// Tool bars: measure, placement, dividers and orientation; the main tool-bar panel's news panel.
#include "libs/GCL/GMemStream.h"
#include "libs/GUI/GBitmap.h"
#include "libs/GUI/GcToolBar.h"
#include "libs/GUI/SkinModel.h"
#include "tests/gui/WidgetTestSupport.h"

#include <memory>

using namespace widgettest;

namespace {

// Opaque ARGB colours; comparisons mask off alpha to match rgb().
constexpr std::uint32_t kEnd = 0xFF102030, kDivider = 0xFFC00000, kGradient = 0xFF00A000;

// Returns a new bitmap filled with one colour; here each one is stored into the skin's snippet
// map.
GBitmap* solid(int w, int h, std::uint32_t colour)
{
    auto* b = new GBitmap(w, h);
    for (int i = 0; i < w * h; ++i)
        b->getBits()[i] = colour;
    return b;
}

class GcToolBarTest : public WidgetTest {
protected:
    // A skin with no image, filled with solid snippets.
    std::unique_ptr<GSkin> makeSkin(bool withDividers)
    {
        // A descriptor with an empty Snippets element and an empty memory stream give a skin with
        // no image, so its snippets are filled in by hand.
        GSkinDescriptor descriptor("<?xml version=\"1.0\" ?>\n<Snippets/>\n");
        GMemStream none(nullptr, 0, 0);
        auto skin = std::make_unique<GSkin>(descriptor, none);
        skin->snippets["LeftEnd"] = solid(3, 33, kEnd);
        skin->snippets["RightEnd"] = solid(3, 33, kEnd);
        skin->snippets["HorzGradient"] = solid(1, 33, kGradient);
        skin->snippets["TopEnd"] = solid(30, 5, kEnd);
        skin->snippets["BottomEnd"] = solid(30, 5, kEnd);
        skin->snippets["VertGradient"] = solid(30, 1, kGradient);
        if (withDividers) {
            skin->snippets["HorzDivider"] = solid(2, 33, kDivider);
            skin->snippets["VertDivider"] = solid(30, 3, kDivider);
        }
        // The bar's thickness (33 across, 30 when vertical) and the three-pixel button offset used
        // for placement below.
        skin->intValues["Height"] = 33;
        skin->intValues["Width"] = 30;
        skin->intValues["ButtonOffsetX"] = 3;
        return skin;
    }
    GcToolBar* makeBar(GSkin* skin, int buttons, GcComponent* owner = nullptr)
    {
        // Each bar gets the given number of 24 x 24 children.
        auto* bar = new GcToolBar(owner, skin);
        for (int i = 0; i < buttons; ++i) {
            auto* b = new GcComponent(bar);
            b->setSize(24, 24);
            bar->add(b);
        }
        return bar;
    }
};

} // namespace

TEST_F(GcToolBarTest, HorizontalBarMeasuresPlacesAndDrawsItsDividers)
{
    auto skin = makeSkin(true);
    std::unique_ptr<GcToolBar> bar(makeBar(skin.get(), 3));
    EXPECT_TRUE(bar->isHorizontal());
    // 3 + 3 for the ends, 4 more, 72 for three buttons and 2 for each of the two dividers: 86.
    EXPECT_EQ(bar->getPreferredSize(), GSize(86, 33));
    place(*bar, 0, 0, 86, 33);
    bar->doLayout();
    // Buttons step by 24 + 2: the first starts at 5 and the 2-pixel divider sits between
    // neighbours.
    const int xs[] = {5, 31, 57};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bar->getChildren()[std::size_t(i)]->getPosition(), GPoint(xs[i], 4));
    const QImage img = grab(*bar);
    struct Probe {
        int x;
        std::uint32_t colour;
    };
    // The ends cover x 0..2 and 83..85, the dividers 29..30 and 55..56, and the gradient
    // everything between.
    const Probe probes[] = {{0, kEnd}, {2, kEnd}, {3, kGradient}, {28, kGradient}, {29, kDivider}, {30, kDivider},
                            {31, kGradient}, {55, kDivider}, {56, kDivider}, {82, kGradient}, {83, kEnd}, {85, kEnd}};
    for (const Probe& p : probes)
        EXPECT_EQ(rgb(img, p.x, 1), p.colour & 0xFFFFFF) << "x " << p.x;
}

TEST_F(GcToolBarTest, TagTwoDropsTheDividerButKeepsTheGap)
{
    auto skin = makeSkin(true);
    std::unique_ptr<GcToolBar> bar(makeBar(skin.get(), 3));
    // NoDividerTag on the middle child drops the divider before it, yet that child stays at 31.
    bar->getChildren()[1]->tag = GcToolBar::NoDividerTag;
    place(*bar, 0, 0, 86, 33);
    bar->doLayout();
    EXPECT_EQ(bar->getChildren()[1]->getLeft(), 31);
    const QImage img = grab(*bar);
    EXPECT_EQ(rgb(img, 29, 1), kGradient & 0xFFFFFF);
    EXPECT_EQ(rgb(img, 55, 1), kDivider & 0xFFFFFF);
}

TEST_F(GcToolBarTest, SkinWithoutDividersLaysOutWithoutGaps)
{
    auto skin = makeSkin(false);
    std::unique_ptr<GcToolBar> bar(makeBar(skin.get(), 3));
    // Without dividers, buttons sit directly next to each other: 3 + 3 + 4 + 72 = 82 wide, and the
    // second starts at 5 + 24 = 29.
    EXPECT_EQ(bar->getPreferredSize(), GSize(3 + 3 + 4 + 72, 33));
    place(*bar, 0, 0, 82, 33);
    bar->doLayout();
    EXPECT_EQ(bar->getChildren()[1]->getLeft(), 29);
    EXPECT_EQ(rgb(grab(*bar), 28, 1), kGradient & 0xFFFFFF);

    std::unique_ptr<GcToolBar> empty(makeBar(skin.get(), 0));
    // With no buttons only the ends and the 4 remain: 10.
    EXPECT_EQ(empty->getPreferredSize(), GSize(3 + 3 + 4, 33));
}

TEST_F(GcToolBarTest, BarInAWestPanelTurnsVertical)
{
    auto skin = makeSkin(true);
    GcToolBarPanel panel(nullptr);
    // Border regions 0 and 2 are expected to give a vertical bar and region 4 a horizontal one.
    panel.setBorderRegion(0);
    GcToolBar* bar = makeBar(skin.get(), 3, &panel);
    panel.add(bar);
    EXPECT_FALSE(bar->isHorizontal());
    // Vertical sizes add 5-pixel ends, the 4, 72 for buttons and two 3-pixel dividers: 92 tall.
    EXPECT_EQ(bar->getPreferredSize(), GSize(30, 5 + 5 + 4 + 72 + 2 * 3));
    bar->setSize(30, 92);
    bar->doLayout();
    // The step is 24 + 3; x is the ButtonOffsetX of 3.
    const int ys[] = {7, 34, 61};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bar->getChildren()[std::size_t(i)]->getPosition(), GPoint(3, ys[i]));
    panel.setBorderRegion(2);
    EXPECT_FALSE(bar->isHorizontal());
    panel.setBorderRegion(4);
    EXPECT_TRUE(bar->isHorizontal());
}

TEST_F(GcToolBarTest, NewsPanelKeepsToTheRightWithoutCoveringTheBars)
{
    struct Case {
        int width;
        int x;
    };
    // At 600 wide the 80-wide panel ends 11 pixels from the right (600 - 80 - 11 = 509); at 450
    // that would be 359 and overlap bars 250 + 150 wide, so it stops at 400.
    const Case cases[] = {{600, 509}, {450, 400}};
    for (const Case& c : cases) {
        GcMainToolBarPanel panel(nullptr);
        for (int w : {250, 150}) {
            auto* bar = new GcComponent(&panel);
            bar->setPreferredSize(GSize(w, 33));
            panel.add(bar);
        }
        auto* news = new GcComponent(&panel);
        news->setPreferredSize(GSize(80, 20));
        panel.add(news);
        panel.setNewsPanel(news);
        place(panel, 0, 0, c.width, 40);
        panel.doLayout();
        EXPECT_EQ(news->getPosition(), GPoint(c.x, 8)) << c.width;
    }
}
