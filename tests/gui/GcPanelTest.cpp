// Snap panels, hosted forms and the status bar's progress.
#include "libs/GUI/GBitmap.h"
#include "libs/GUI/GcPanel.h"
#include "libs/GUI/GcStatusBar.h"
#include "libs/GUI/GcText.h"
#include "libs/GUI/SkinModel.h"
#include "platform/vcl/ComCtrls.h"
#include "tests/gui/WidgetTestSupport.h"

#include <vector>

using namespace widgettest;

namespace {

class GcPanelTest : public WidgetTest {
protected:
    // A point of the header strip where the three snippets all differ, outside the caption.
    QPoint distinguishingPoint()
    {
        // Loads the tutor skin's three header snippets; the loop below indexes all three with the
        // first one's width and height, so they are expected to share one size.
        const GBitmap* s[3] = {setup->skins->tutorSkin->getSnippet("SnapClosed"), setup->skins->tutorSkin->getSnippet("SnapMouseOver"),
                               setup->skins->tutorSkin->getSnippet("SnapOpen")};
        const int w = s[0]->getSize().width, h = s[0]->getSize().height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Skips points whose header column (x + 2) lies in 28..239, the band treated as
                // the caption's; for example x = 25 reads header column 27 and is tested, while x
                // = 26 reads column 28 and is skipped.
                if (x + 2 >= 28 && x + 2 < 240)
                    continue;
                // Alpha is masked off so the values compare with the 24-bit colours that rgb()
                // reads back from a grabbed image.
                const auto a = s[0]->getBits()[y * w + x] & 0xFFFFFF, b = s[1]->getBits()[y * w + x] & 0xFFFFFF,
                           c = s[2]->getBits()[y * w + x] & 0xFFFFFF;
                // All three must differ pairwise so that one pixel alone tells which snippet the
                // header is showing.
                if (a != b && b != c && a != c)
                    return QPoint(x, y);
            }
        // (-1, -1) means no such point exists; the test asserts a non-negative x before it uses
        // the point.
        return QPoint(-1, -1);
    }
    unsigned snippetAt(const char* name, QPoint p)
    {
        const GBitmap* s = setup->skins->tutorSkin->getSnippet(name);
        return s->getBits()[p.y() * s->getSize().width + p.x()] & 0xFFFFFF;
    }
    const char* shownSnippet(GcSnapPanel& panel, QPoint p)
    {
        // Reads the grabbed header two pixels right and two down from the snippet point, the same
        // shift the search above applies to the caption band.
        const unsigned pixel = rgb(grab(*panel.getHeader()), p.x() + 2, p.y() + 2);
        for (const char* name : {"SnapClosed", "SnapMouseOver", "SnapOpen"})
            if (pixel == snippetAt(name, p))
                return name;
        // Returning a name instead of null keeps EXPECT_STREQ from comparing against a null
        // pointer when no snippet matches.
        return "none";
    }
};

// A hosted control that records every size it is given.
class SizeRecorder : public TCustomControl {
public:
    // One entry per Resize call, in call order; the test clears it just before the call it checks.
    std::vector<TSize> sizes;

protected:
    void Resize() override
    {
        // Recorded before the base handler runs, so every resize is captured even if the base
        // handler resizes again.
        sizes.push_back(TSize{Width(), Height()});
        TCustomControl::Resize();
    }
};

} // namespace

TEST_F(GcPanelTest, SnapPanelShowsItsStatesAndOpensOnAReleaseOverTheHeader)
{
    // The content is created with new and never deleted here; the panel below receives it as an
    // owned component.
    auto* content = new GcTextBlock(nullptr);
    content->setCaption("Quick image optimization");
    content->setPreferredSize(GSize(283, 100));
    GcSnapPanel panel(nullptr, content);
    panel.addOwnedComponent(content);
    place(panel, 0, 0, 283, 200);
    const QPoint p = distinguishingPoint();
    ASSERT_GE(p.x(), 0);
    // Synthetic mouse events go to the header's host window, not to the panel itself.
    TWinControl& header = *panel.getHeader()->getHost();

    EXPECT_TRUE(panel.isCollapsed());
    EXPECT_FALSE(content->isVisible());
    EXPECT_STREQ(shownSnippet(panel, p), "SnapClosed");
    pmtest::mouseMove(header, TPoint(100, 10));
    EXPECT_STREQ(shownSnippet(panel, p), "SnapMouseOver");
    // A press only switches the header to its open image; the panel stays collapsed until the
    // release.
    pmtest::mousePress(header, TPoint(100, 10));
    EXPECT_STREQ(shownSnippet(panel, p), "SnapOpen");
    EXPECT_TRUE(panel.isCollapsed());
    pmtest::mouseRelease(header, TPoint(100, 10));
    EXPECT_FALSE(panel.isCollapsed());
    EXPECT_TRUE(content->isVisible());
    // Once open, the content sits 27 pixels down, below the header strip.
    EXPECT_EQ(content->getTop(), 27);
    EXPECT_STREQ(shownSnippet(panel, p), "SnapOpen");
    EXPECT_EQ(std::string(panel.getCaption().c_str()), "Quick image optimization");

    // A second click closes it again.
    pmtest::mouseClick(header, TPoint(100, 10));
    EXPECT_TRUE(panel.isCollapsed());
    EXPECT_FALSE(content->isVisible());
}

TEST_F(GcPanelTest, PressMoveOffAndReleaseChangesNothing)
{
    auto* content = new GcTextBlock(nullptr);
    GcSnapPanel panel(nullptr, content);
    panel.addOwnedComponent(content);
    place(panel, 0, 0, 283, 200);
    TWinControl& header = *panel.getHeader()->getHost();
    pmtest::mouseMove(header, TPoint(50, 10));
    pmtest::mousePress(header, TPoint(50, 10));
    // The release lands at y 120, off the header, so the press-and-release pair opens nothing.
    pmtest::mouseMove(header, TPoint(50, 120));
    pmtest::mouseRelease(header, TPoint(50, 120));
    EXPECT_TRUE(panel.isCollapsed());
    EXPECT_FALSE(content->isVisible());
    // Closing an already closed panel and opening an open one are both expected to leave the state
    // as it is.
    panel.close();
    EXPECT_TRUE(panel.isCollapsed());
    panel.open();
    panel.open();
    EXPECT_FALSE(panel.isCollapsed());
    EXPECT_TRUE(content->isVisible());
}

TEST_F(GcPanelTest, HostedFormFillsTheContainerAndRefreshPassesOnePixelSmallerFirst)
{
    auto* hosted = new SizeRecorder;
    hosted->SetBounds(0, 0, 120, 80);
    GcForm f(nullptr, hosted);
    EXPECT_EQ(f.getPreferredSize(), GSize(120, 80));
    EXPECT_EQ(hosted->Parent(), f.getHost());
    place(f, 0, 0, 300, 200);
    EXPECT_EQ(hosted->Left(), 0);
    EXPECT_EQ(hosted->Top(), 0);
    EXPECT_EQ(hosted->Width(), 300);
    EXPECT_EQ(hosted->Height(), 200);
    EXPECT_TRUE(hosted->Visible());
    // Cleared so that only the sizes passed during refreshLayout are counted.
    hosted->sizes.clear();
    f.refreshLayout();
    // Exactly two resizes: first one pixel smaller than the 300 x 200 container, then the full
    // size.
    ASSERT_EQ(hosted->sizes.size(), 2u);
    EXPECT_EQ(hosted->sizes[0].cx, 299);
    EXPECT_EQ(hosted->sizes[0].cy, 199);
    EXPECT_EQ(hosted->sizes[1].cx, 300);
    EXPECT_EQ(hosted->sizes[1].cy, 200);
}

TEST_F(GcPanelTest, ProgressShowsOnlyWhileWorkRuns)
{
    GcStatusBar bar(nullptr);
    place(bar, 0, 0, 400, 19);
    // The controls are created after placement; the progress bar then spans the 400-pixel bar less
    // 8.
    bar.createControls();
    TProgressBar* progress = bar.getProgressBar();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(bar.getStatusBar()->Width(), 400);
    EXPECT_EQ(progress->Width(), 400 - 8);

    struct Step {
        int done, total;
        int position;
        bool shown;
        bool textCleared;
    };
    // Each row follows the one before; the text is set anew before every row.
    const Step steps[] = {
        {0, 10, 0, false, false},
        {3, 10, 30, true, true},
        {3, 10, 30, true, false},  // the same call again changes nothing
        {10, 10, 100, false, false},
        {1, 0, 100, false, false}, // no total: nothing
        {1, -5, 100, false, false},
        {30000000, 60000000, 50, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.done << "/" << s.total);
        // The text is set anew on every row, so textCleared shows whether that particular call
        // wiped it: only calls that start showing progress do, and repeating a shown state leaves
        // "Loading".
        bar.setCaption("Loading");
        bar.setProgress(s.done, s.total);
        EXPECT_EQ(progress->Position(), s.position);
        EXPECT_EQ(progress->Visible(), s.shown);
        EXPECT_EQ(bar.getStatusBar()->SimpleText(), s.textCleared ? "" : "Loading");
    }
}

TEST_F(GcPanelTest, PanelTakesItsPreferredSizeFromItsLayout)
{
    // A horizontal flow layout whose two 8s appear below as both the outer margin and the gap
    // between children.
    GcPanel panel(nullptr, new FlowLayout(FlowLayout::Horizontal, FlowLayout::Start, FlowLayout::Start, 8, 8));
    EXPECT_FALSE(panel.isSizeFixed());
    auto* a = new GcComponent(&panel);
    a->setPreferredSize(GSize(30, 10));
    auto* b = new GcComponent(&panel);
    b->setPreferredSize(GSize(40, 20));
    panel.add(a);
    panel.add(b);
    // Width 8 + 30 + 8 + 40 + 8 = 94 and height is the taller child plus both margins, 8 + 20 + 8
    // = 36.
    EXPECT_EQ(panel.getPreferredSize(), GSize(8 + 30 + 8 + 40 + 8, 8 + 20 + 8));
}
