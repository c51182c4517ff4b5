// Text widgets: word wrapping from measured extents, the label's bitmap, the link's highlight and
// click, and which addresses a web link hands to the desktop.
#include "libs/GUI/GcText.h"

#include "platform/vcl/LinkOpener.h"
#include "tests/gui/WidgetTestSupport.h"

using widgettest::Counter;

namespace {

class GcTextTest : public widgettest::WidgetTest {
protected:
    // Width of a text at the block's font size, measured on the block's own canvas.
    int widthOf(GcTextBlock& block, const std::string& text)
    {
        // Measures on the block's own host canvas at size 10, the size this helper takes to be the
        // block's font size.
        TCanvas* c = block.getHost()->Canvas;
        c->Font->Size = 10;
        return c->TextWidth(text);
    }
    // A word of repeated letters whose width lies within (low, high].
    std::string wordWithin(GcTextBlock& block, int low, int high)
    {
        std::string w = "W";
        // Grows the word one W at a time until it is wider than low; a range narrower than one W's
        // width can overshoot high, which the expectation reports.
        while (widthOf(block, w) <= low)
            w += "W";
        EXPECT_LE(widthOf(block, w), high);
        return w;
    }
};

TEST_F(GcTextTest, WrapsWordsThatDoNotFitAndKeepsAnOverwideWordOnTheFirstLine)
{
    GcTextBlock block(nullptr);
    const int gap = widthOf(block, " ");
    // Any two of these words plus the gap exceed 100.
    const std::string w = wordWithin(block, (100 - gap) / 2 + 1, 100);
    block.setCaption(GString((w + " " + w + " " + w).c_str()));
    const int h = block.getSegments()[0]->height;
    ASSERT_GT(h, 0);
    // Each word fits within 100 on its own, so the three words take three lines.
    EXPECT_EQ(block.heightForWidth(100), 3 * h);
    // At twice the room two stand on a line.
    EXPECT_EQ(block.heightForWidth(2 * widthOf(block, w) + gap), 2 * h);

    // A word 120 to 400 wide cannot fit in 100; alone it still takes just one line, not an empty
    // line followed by its own.
    const std::string wide = wordWithin(block, 120, 400);
    block.setCaption(GString(wide.c_str()));
    EXPECT_EQ(block.heightForWidth(100), h);
    // Here "a" takes the first line and the overwide word moves to the second.
    block.setCaption(GString(("a " + wide).c_str()));
    EXPECT_EQ(block.heightForWidth(100), 2 * h);
}

TEST_F(GcTextTest, EmptyParagraphAddsNoHeightAndTwoBlanksMakeADoubleGap)
{
    GcTextBlock block(nullptr);
    block.setCaption("a\nb");
    const int twoLines = block.heightForWidth(200);
    // An empty line between two others leaves the height of "a\nb" unchanged.
    block.setCaption("a\n\nb");
    EXPECT_EQ(block.heightForWidth(200), twoLines);

    // Exactly the width of "a b", so that text fits on one line.
    const int single = widthOf(block, "a") + widthOf(block, " ") + widthOf(block, "b");
    block.setCaption("a b");
    const int oneLine = block.heightForWidth(single);
    EXPECT_EQ(twoLines, 2 * oneLine);
    block.setCaption("a  b");
    // With two blanks, "a  b" is one blank wider than the room, so b wraps.
    EXPECT_EQ(block.heightForWidth(single), twoLines);   // the second blank pushes b down
    EXPECT_EQ(block.heightForWidth(single + widthOf(block, " ")), oneLine);

    EXPECT_TRUE(block.hasHeightForWidth());
    // widthForHeight gives 230 however much height is offered.
    EXPECT_EQ(block.widthForHeight(7), 230);
    EXPECT_EQ(block.widthForHeight(9000), 230);
}

TEST_F(GcTextTest, TextBlockPaintsItsWordsOnItsBackground)
{
    GcTextBlock block(nullptr);
    block.setBackgroundColor(GColor(10, 200, 30, 255));
    block.setCaption("Hello");
    place(block, 10, 10, 100, 40);
    const QImage img = grab(block);
    // The bottom-right corner shows the background colour (10, 200, 30), which is 0x0AC81E.
    EXPECT_EQ(rgb(img, 95, 35), 0x0AC81Eu);
    bool ink = false;
    // Searches the top-left area, as wide as "Hello" and 12 rows tall, for any pixel that is not
    // background.
    for (int x = 0; x < widthOf(block, "Hello") && !ink; ++x)
        for (int y = 0; y < 12 && !ink; ++y)
            ink = rgb(img, x, y) != 0x0AC81Eu;
    EXPECT_TRUE(ink);
}

TEST_F(GcTextTest, LabelCaptionedTwiceHoldsOneBitmapOfTheSecondText)
{
    GcLabel label(nullptr);
    label.setCaption("Short");
    // After a second caption, the label holds a bitmap that is exactly as wide as the label and
    // has grown with the longer text.
    TBitmap* first = label.getImage();
    ASSERT_NE(first, nullptr);
    const int firstWidth = label.getWidth();
    label.setCaption("A much longer heading");
    ASSERT_NE(label.getImage(), nullptr);
    EXPECT_GT(label.getWidth(), firstWidth);
    EXPECT_EQ(label.getImage()->Width(), label.getWidth());
    EXPECT_EQ(label.getText(), GString("A much longer heading"));
}

TEST_F(GcTextTest, LinkHighlightsUnderThePointerAndCallsBackOncePerRelease)
{
    GcTextLink link(nullptr);
    link.setCaption("Effects");
    Counter<GcTextLink*> clicks;
    link.setOnClick(clicks.make());
    const GSize size = link.getPreferredSize();
    place(link, 10, 10, size.width + 20, size.height);
    TWinControl& w = *link.getHost();
    // Ten pixels right of the text, where only the background is drawn, so the colour there shows
    // the highlight state.
    const int x = size.width + 10;   // right of the text: only the background shows there
    EXPECT_EQ(rgb(grab(link), x, 2), unsigned(RGB(248, 248, 248)));
    // Moving the pointer away first makes the next move an entry into the link.
    pmtest::mouseMove(form, TPoint(350, 250));   // the pointer starts away from the link
    pmtest::mouseMove(w, TPoint(x, 2));
    EXPECT_TRUE(link.isMouseOver());
    EXPECT_EQ(rgb(grab(link), x, 2), 0xB1B4B9u);
    pmtest::mouseClick(w, TPoint(x, 2));
    EXPECT_EQ(clicks.count(), 1);
    // Moving off the link and then handling pending events lets the leave arrive before the
    // highlight is checked.
    pmtest::mouseMove(w, TPoint(300, 200));
    QCoreApplication::processEvents();
    EXPECT_FALSE(link.isMouseOver());
    EXPECT_EQ(rgb(grab(link), x, 2), unsigned(RGB(248, 248, 248)));
}

TEST_F(GcTextTest, WebLinkOpensOnlyWebAndMailAddresses)
{
    std::vector<std::string> opened;
    // Records each address handed to the desktop and reports success.
    auto previous = pmvcl::setOpenLinkHook([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    GcWebLink link(nullptr);
    link.setCaption("https://example.org");
    place(link, 10, 10, 150, 16);
    // The click goes to the link's label control, which opens the caption's address.
    pmtest::mouseClick(*link.getLabel(), TPoint(5, 5));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.org");
    // None of these reach the hook; the size check below counts only the https and mailto
    // addresses.
    for (const char* refused : {"file:///etc/passwd", "x; rm -rf ~", "", "http:", "javascript:alert(1)", "-h"}) {
        link.setCaption(refused);
        link.open();
    }
    link.setCaption("mailto:someone@example.org");
    link.open();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], "mailto:someone@example.org");
    // Restores the opener that was installed before the test.
    pmvcl::setOpenLinkHook(previous);
}

} // namespace
