/*
 * Lays out and paints a skinned tool bar, plus the flow panels that hold tool bars. GcToolBar
 * picks its direction from the parent's border region, then uses the children and the skin's end
 * and divider snippets in three places: to size itself, to place children with the same gaps, and
 * to paint the gradient, ends and dividers over them in paintOverlay. Each skin lookup gives 0, or
 * draws nothing, when the skin or the snippet is absent. GcMainToolBarPanel runs the row flow
 * layout first and then moves one extra component toward the right end.
 */
#include "libs/GUI/GcToolBar.h"

#include "libs/GUI/GBitmap.h"
#include "libs/GUI/GCanvas.h"
#include "libs/GUI/SkinModel.h"

#include <algorithm>

namespace {
// Draws the snippet when the skin has it.
void drawSnippet(GCanvas* canvas, GSkin* skin, const char* name, int x, int y)
{
    if (GBitmap* b = skin ? skin->getSnippet(name) : nullptr)
        (void)canvas->drawBitmap(GPoint(x, y), *b);
}
} // namespace

GcToolBar::GcToolBar(GcComponent* owner, GSkin* skin) : GcContainer(owner, nullptr), skin(skin) {}

bool GcToolBar::isHorizontal() const
{
    // With no parent the bar is horizontal; it turns vertical only for border regions 0 and 2.
    return !parent || (parent->getBorderRegion() != 0 && parent->getBorderRegion() != 2);
}

int GcToolBar::snippetWidth(const char* name) const
{
    const GBitmap* b = skin ? skin->getSnippet(name) : nullptr;
    return b ? b->getSize().width : 0;
}

int GcToolBar::snippetHeight(const char* name) const
{
    const GBitmap* b = skin ? skin->getSnippet(name) : nullptr;
    return b ? b->getSize().height : 0;
}

GSize GcToolBar::getPreferredSize()
{
    const int n = int(children.size());
    int along = 0;
    if (isHorizontal()) {
        for (GcComponent* c : children)
            along += c->getWidth();
        if (n > 0)
            along += (n - 1) * snippetWidth("HorzDivider");
        // Example: ends 10 and 10, three 30-pixel children, divider 4 gives 10 + 10 + 4 + 90 + 2*4
        // = 122; the height comes from the skin's "Height" value, 0 without a skin.
        return GSize(snippetWidth("LeftEnd") + snippetWidth("RightEnd") + 4 + along,
                     skin ? skin->getIntValue("Height") : 0);
    }
    for (GcComponent* c : children)
        along += c->getHeight();
    if (n > 0)
        along += (n - 1) * snippetHeight("VertDivider");
    return GSize(skin ? skin->getIntValue("Width") : 0,
                 snippetHeight("TopEnd") + snippetHeight("BottomEnd") + 4 + along);
}

void GcToolBar::doLayout()
{
    if (isHorizontal()) {
        const int barHeight = skin ? skin->getIntValue("Height") : 0;
        const int gap = snippetWidth("HorzDivider");
        int x = snippetWidth("LeftEnd") + 2;
        for (GcComponent* c : children) {
            // Children are centred across the bar: bar 24, child 16 gives y 4; a child taller than
            // the bar gets a negative y.
            c->setPosition(x, (barHeight - c->getHeight()) / 2);
            x += c->getWidth() + gap;
        }
        return;
    }
    // In a column every child sits at the skin's "ButtonOffsetX" and is not centred.
    const int offset = skin ? skin->getIntValue("ButtonOffsetX") : 0;
    const int gap = snippetHeight("VertDivider");
    int y = snippetHeight("TopEnd") + 2;
    for (GcComponent* c : children) {
        c->setPosition(offset, y);
        y += c->getHeight() + gap;
    }
}

void GcToolBar::paintOverlay(GCanvas* canvas)
{
    if (isHorizontal()) {
        // The gradient snippet is drawn once per pixel column across the full width.
        for (int x = 0; x < width; ++x)
            drawSnippet(canvas, skin, "HorzGradient", x, 0);
        drawSnippet(canvas, skin, "LeftEnd", 0, 0);
        const int gap = snippetWidth("HorzDivider");
        // Each divider is drawn in the gap doLayout left before a child, at the child's left minus
        // the divider width; the first child gets none, and a tagged child keeps its gap empty.
        for (std::size_t i = 1; i < children.size(); ++i)
            if (!(children[i]->tag & NoDividerTag))
                drawSnippet(canvas, skin, "HorzDivider", children[i]->getLeft() - gap, 0);
        // The end piece is drawn flush with the right edge, whatever the children's total width.
        drawSnippet(canvas, skin, "RightEnd", width - snippetWidth("RightEnd"), 0);
        return;
    }
    for (int y = 0; y < height; ++y)
        drawSnippet(canvas, skin, "VertGradient", 0, y);
    drawSnippet(canvas, skin, "TopEnd", 0, 0);
    const int gap = snippetHeight("VertDivider");
    // Here every child after the first gets a divider; the tag is not consulted.
    for (std::size_t i = 1; i < children.size(); ++i)
        drawSnippet(canvas, skin, "VertDivider", 0, children[i]->getTop() - gap);
    drawSnippet(canvas, skin, "BottomEnd", 0, height - snippetHeight("BottomEnd"));
}

GcToolBarPanel::GcToolBarPanel(GcComponent* owner)
    : GcPanel(owner, new FlowLayout(FlowLayout::Horizontal, FlowLayout::Start, FlowLayout::Start, 0, 0))
{
}

GcToolWinPanel::GcToolWinPanel(GcComponent* owner)
    : GcPanel(owner, new FlowLayout(FlowLayout::Vertical, FlowLayout::Start, FlowLayout::Start, 0, 0))
{
}

void GcMainToolBarPanel::setNewsPanel(GcComponent* panel)
{
    newsPanel = panel;
    // The panel is laid out again at once, so the new component is placed without waiting for a
    // resize.
    doLayout();
}

GSize GcMainToolBarPanel::getPreferredSize()
{
    GSize size = GcToolBarPanel::getPreferredSize();
    // When the news panel is exactly as tall as the flow's preferred height, that height is
    // reported as 0.
    if (newsPanel && newsPanel->getHeight() == size.height)
        size.height = 0;
    return size;
}

void GcMainToolBarPanel::doLayout()
{
    GcToolBarPanel::doLayout();
    if (!newsPanel)
        return;
    int others = 0;
    for (GcComponent* c : children)
        if (c != newsPanel)
            others += c->getWidth();
    // Example: width 800 with other children 500 wide gives x = max(709, 500) = 709; width 550
    // gives max(459, 500) = 500, just after the others' summed widths.
    newsPanel->setPosition(std::max(width - 91, others), 8);
}
