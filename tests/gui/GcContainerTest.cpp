// GcContainer with BorderLayout and FlowLayout: preferred sizes, placement, relayout triggers.
#include "libs/GUI/GcContainer.h"

#include "platform/vcl/Forms.h"
#include "platform/win32/MessageBox.h"

#include "tests/support/RecordedBoxes.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace {

// A child with a preferred size that may answer height-for-width questions with a fixed value,
// recording the lengths it was asked for.
class Child : public GcComponent {
public:
    // The region defaults to 1, the top band in BorderLayout.
    Child(GcContainer* owner, int pw, int ph, std::int8_t region = 1) : GcComponent(owner)
    {
        setPreferredSize(GSize(pw, ph));
        setBorderRegion(region);
    }
    // Whether this child claims a height-for-width dependence; the layout then asks it via
    // widthForHeight.
    bool heightForWidthAnswer = false;
    int answer = 0;
    std::vector<int> askedWidthFor;
    bool hasHeightForWidth() override { return heightForWidthAnswer; }
    // Records each length asked for and answers the fixed value.
    int widthForHeight(int h) override
    {
        askedWidthFor.push_back(h);
        return answer;
    }
};

// A container on a form, so that its layout is active.
struct Placed {
    TForm form;
    GcContainer* box;
    // The layout takes effect only once the container has a parent window, which is why the window
    // is set last.
    Placed(GLayoutManager* manager, int w, int h)
    {
        box = new GcContainer(nullptr, manager);
        box->setBounds(0, 0, w, h);
        box->setParentWindow(&form);
    }
    // Children created with the box as owner are deleted with it.
    ~Placed() { delete box; }
    // Adding a visible child to a placed container relays it out at once.
    Child* add(int pw, int ph, std::int8_t region = 1)
    {
        auto* c = new Child(box, pw, ph, region);
        box->add(c);
        return c;
    }
};

} // namespace

TEST(BorderLayout, PreferredSizeAndPlacement)
{
    Placed p(new BorderLayout, 300, 200);
    Child* north = p.add(100, 20, 1);
    Child* west = p.add(30, 50, 0);
    Child* center = p.add(200, 80, 4);
    Child* south = p.add(50, 10, 3);
    // The preferred width is the largest of north 100, south 50 and west + centre 30 + 200 = 230.
    // The preferred height is 20 + max(50, 80) + 10 = 110.
    EXPECT_EQ(p.box->getLayout()->preferredLayoutSize(p.box), GSize(230, 110));
    EXPECT_EQ(north->getBoundsRect(), GRect(0, 0, 300, 20));
    // South takes its 10 pixels at the bottom: 190..200.
    EXPECT_EQ(south->getBoundsRect(), GRect(0, 190, 300, 200));
    EXPECT_EQ(west->getBoundsRect(), GRect(0, 20, 30, 190));
    EXPECT_EQ(center->getBoundsRect(), GRect(30, 20, 300, 190));

    // A container too small for its bands: middle height 0; too narrow: the centre gets width 0.
    p.add(40, 10, 2);   // East
    // North 20 + South 10 exceed 25, so the middle band gets height 0 (top 20, bottom 20).
    p.box->setSize(50, 25);
    EXPECT_EQ(west->getBoundsRect(), GRect(0, 20, 30, 20));
    EXPECT_EQ(center->getSize(), GSize(0, 0));
    Child* east = static_cast<Child*>(p.box->getChildren().back());
    // East is 40 wide and starts at 50 - 40 = 10, inside West's 0..30.
    EXPECT_EQ(east->getLeft(), 10) << "East starts left of West's right edge";
}

TEST(BorderLayout, TheLaterOfTwoChildrenInARegionWins)
{
    Placed p(new BorderLayout, 100, 100);
    Child* first = p.add(10, 10, 1);
    // These bounds stay because the region's later child replaces this one.
    first->setBounds(1, 2, 3, 4);
    Child* second = p.add(10, 15, 1);
    EXPECT_EQ(second->getBoundsRect(), GRect(0, 0, 100, 15));
    EXPECT_EQ(first->getBoundsRect(), GRect(1, 2, 4, 6)) << "neither measured nor placed";
    EXPECT_EQ(p.box->getLayout()->preferredLayoutSize(p.box), GSize(10, 15));
}

TEST(BorderLayout, WidthForHeightLeavesTheMiddleShareToTheSides)
{
    GcContainer box(nullptr, new BorderLayout);
    auto* north = new Child(&box, 0, 0, 1);
    north->heightForWidthAnswer = true;
    auto* south = new Child(&box, 0, 20, 3);
    auto* west = new Child(&box, 0, 0, 0);
    west->heightForWidthAnswer = true;
    west->answer = 40;
    auto* east = new Child(&box, 25, 0, 2);
    auto* center = new Child(&box, 0, 0, 4);
    center->setConstraints(GSizeConstraints(12, 0, 100, 100));
    for (GcComponent* c : {static_cast<GcComponent*>(north), static_cast<GcComponent*>(south), static_cast<GcComponent*>(west),
                           static_cast<GcComponent*>(east), static_cast<GcComponent*>(center)})
        box.add(c);
    // h = 100 - 20 (South) = 80; one dependent band: 80 - 80 / 4 = 60 for the sides.
    EXPECT_EQ(box.getLayout()->widthForHeight(&box, 100), 12 + 40 + 25);
    EXPECT_EQ(west->askedWidthFor, (std::vector<int>{60}));
}

TEST(BorderLayout, HeightForWidthIsReportedAsUnsupported)
{
    pmtest::RecordedBoxes recorded;
    GcContainer box(nullptr, new BorderLayout);
    // Answers 0 and raises one message naming the container class.
    EXPECT_EQ(box.heightForWidth(100), 0);
    ASSERT_EQ(recorded.boxes.size(), 1u);
    EXPECT_NE(recorded.boxes[0].text.find("GcContainer"), std::string::npos);
}

TEST(FlowLayout, VerticalRunWithGaps)
{
    // Vertical, aligned to the start, with horizontal and vertical gaps of 8.
    Placed p(new FlowLayout(FlowLayout::Vertical, FlowLayout::Start, FlowLayout::Start, 8, 8), 200, 300);
    Child* a = p.add(50, 20);
    Child* b = p.add(70, 30);
    Child* c = p.add(60, 40);
    // Children stack with 8 between them (28 + 8 = 36, 66 + 8 = 74) and stretch across to 200 - 8
    // = 192.
    EXPECT_EQ(a->getBoundsRect(), GRect(8, 8, 192, 28));
    EXPECT_EQ(b->getBoundsRect(), GRect(8, 36, 192, 66));
    EXPECT_EQ(c->getBoundsRect(), GRect(8, 74, 192, 114));
    // The widest child plus both side gaps, 70 + 16. The summed heights 90 plus four gaps of 8:
    // before, between the three and after.
    EXPECT_EQ(p.box->getLayout()->preferredLayoutSize(p.box), GSize(70 + 16, 90 + 32));

    // Across the run each child is stretched within its own limits (a plain child's change of
    // limits waits for the next layout).
    b->setConstraints(GSizeConstraints(0, 0, 100, 100));
    p.box->doLayout();
    // Width capped by the new maximum: 8 + 100 = 108.
    EXPECT_EQ(b->getBoundsRect(), GRect(8, 36, 108, 66));
}

TEST(FlowLayout, HorizontalRunWithoutGapsFillsTheHeight)
{
    // Default: horizontal with no gaps. Each child is stretched to the container's 50, even b,
    // whose preferred height is 60.
    Placed p(new FlowLayout, 300, 50);
    Child* a = p.add(40, 10);
    Child* b = p.add(25, 60);
    EXPECT_EQ(a->getBoundsRect(), GRect(0, 0, 40, 50));
    EXPECT_EQ(b->getBoundsRect(), GRect(40, 0, 65, 50));
    // The widths add to 65; the height is the tallest preferred, 60.
    EXPECT_EQ(p.box->getLayout()->preferredLayoutSize(p.box), GSize(65, 60));
}

TEST(FlowLayout, NoVisibleChildNoGaps)
{
    Placed p(new FlowLayout(FlowLayout::Vertical, 0, 0, 8, 8), 100, 100);
    EXPECT_EQ(p.box->getLayout()->preferredLayoutSize(p.box), GSize(0, 0));
    Child* a = p.add(10, 10);
    a->hide();
    // A hidden child counts as absent, gaps included.
    EXPECT_EQ(p.box->getLayout()->preferredLayoutSize(p.box), GSize(0, 0));
}

TEST(GcContainer, InvisibleChildrenTakeNoRoomAndRelayoutNeedsATrigger)
{
    Placed p(new FlowLayout(FlowLayout::Vertical, 0, 0, 0, 0), 100, 200);
    Child* a = p.add(10, 20);
    Child* b = p.add(10, 30);
    a->hide();
    EXPECT_EQ(b->getTop(), 20) << "a plain child's setVisible does not relayout its container";
    p.box->doLayout();
    EXPECT_EQ(b->getTop(), 0);
    a->show();
    EXPECT_EQ(b->getTop(), 0);
    // Replacing the layout manager relays out, so the shown a takes its 20 again.
    p.box->setLayout(new FlowLayout(FlowLayout::Vertical, 0, 0, 0, 0));
    EXPECT_EQ(b->getTop(), 20);

    // Removing a visible child relays out; removing an invisible one does not.
    EXPECT_TRUE(p.box->remove(a));
    // Removing a visible child relays out; the removed child is left hidden.
    EXPECT_EQ(b->getTop(), 0);
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(p.box->remove(a));
    Child* c = p.add(10, 5);
    // c follows b, which sits at 0 with height 30.
    EXPECT_EQ(c->getTop(), 30);
    c->hide();
    b->setBounds(0, 99, 10, 30);
    EXPECT_TRUE(p.box->remove(c));
    // Removing the hidden c did not relay out, so b keeps the 99 set by hand.
    EXPECT_EQ(b->getTop(), 99);
    delete a;
    delete c;
}

TEST(GcContainer, LaysOutOnlyOnAWindowWithAutomaticLayout)
{
    GcContainer box(nullptr, new FlowLayout);
    box.setBounds(0, 0, 100, 40);
    auto* a = new Child(&box, 30, 10);
    a->setBounds(5, 5, 1, 1);
    box.add(a);
    EXPECT_FALSE(box.isLayoutActive());
    // With no window the child keeps its hand-set bounds.
    EXPECT_EQ(a->getBoundsRect(), GRect(5, 5, 6, 6)) << "a tree in no window never lays out";
    TForm form;
    // With automatic layout off, even a container in a window stays inactive until it is turned
    // back on.
    box.setAutoLayout(false);
    box.setParentWindow(&form);
    EXPECT_FALSE(box.isLayoutActive());
    box.setAutoLayout(true);
    EXPECT_EQ(a->getBoundsRect(), GRect(0, 0, 30, 40));

    // A nested container relays from the top; a resize relays it out.
    auto* inner = new GcContainer(&box, new FlowLayout);
    // Not fixed, so the nested container takes the width its manager prefers.
    inner->setSizeFixed(false);
    auto* deep = new Child(inner, 20, 7);
    inner->add(deep);
    box.add(inner);
    EXPECT_TRUE(inner->isLayoutActive());
    // Placed after a at 30, with the 20-pixel width its only child prefers; right edge 50.
    EXPECT_EQ(inner->getBoundsRect(), GRect(30, 0, 50, 40)) << "takes its manager's preferred width";
    EXPECT_EQ(deep->getBoundsRect(), GRect(0, 0, 20, 40));
    box.setSize(100, 60);
    // Resizing the outer container relays out down to the nested child's full height.
    EXPECT_EQ(deep->getHeight(), 60);
}

TEST(GcContainer, AddRemoveAndControlsAnswerFalseForNoChange)
{
    GcContainer box(nullptr, nullptr);
    auto* a = new Child(&box, 1, 1);
    // A container cannot add itself, and a second add of the same child answers false.
    EXPECT_FALSE(box.add(&box));
    EXPECT_TRUE(box.add(a));
    EXPECT_FALSE(box.add(a));
    EXPECT_EQ(a->getParent(), &box);
    EXPECT_EQ(a->getHost()->Parent(), box.getHost());

    TCustomControl plain;
    // Plain controls get the container's host as parent and lose it on removal.
    EXPECT_TRUE(box.addControl(&plain));
    EXPECT_FALSE(box.addControl(&plain));
    EXPECT_EQ(plain.Parent(), box.getHost());
    EXPECT_TRUE(box.removeControl(&plain));
    EXPECT_FALSE(box.removeControl(&plain));
    EXPECT_EQ(plain.Parent(), nullptr);

    // A child moved straight into another container leaves the first one's list.
    GcContainer other(nullptr, nullptr);
    // setParent moves the child's entry from box's list to other's.
    a->setParent(&other);
    EXPECT_TRUE(box.getChildren().empty());
    EXPECT_EQ(other.getChildren().size(), 1u);
    other.remove(a);
}

TEST(GcContainer, InsertPlacesAChildAmongTheOthersAndLaysItOutThere)
{
    // index -> tops of (inserted, a, b) in a vertical run of 10 + 20 with the new child 5 high
    struct Case {
        std::size_t index;
        int inserted, a, b;
        std::size_t position;
    };
    // Index 1 puts the 5-high child after a (top 10) and pushes b to 15. Index 9 lies past the end
    // and appends, like 2.
    for (const Case& k : {Case{0, 0, 5, 15, 0}, Case{1, 10, 0, 15, 1}, Case{2, 30, 0, 10, 2}, Case{9, 30, 0, 10, 2}}) {
        SCOPED_TRACE(k.index);
        Placed p(new FlowLayout(FlowLayout::Vertical, 0, 0, 0, 0), 100, 200);
        Child* a = p.add(10, 10);
        Child* b = p.add(10, 20);
        auto* c = new Child(p.box, 10, 5);
        EXPECT_TRUE(p.box->insert(k.index, c));
        ASSERT_EQ(p.box->getChildren().size(), 3u);
        EXPECT_EQ(p.box->getChildren()[k.position], c);
        EXPECT_EQ(c->getParent(), p.box);
        EXPECT_EQ(c->getHost()->Parent(), p.box->getHost());
        EXPECT_EQ(c->getTop(), k.inserted) << "a visible child relays the run out";
        EXPECT_EQ(a->getTop(), k.a);
        EXPECT_EQ(b->getTop(), k.b);
        EXPECT_FALSE(p.box->insert(0, c)) << "already there";
        EXPECT_FALSE(p.box->insert(0, p.box));
        EXPECT_EQ(p.box->getChildren().size(), 3u);
    }

    // A hidden child goes in without a relayout.
    Placed p(new FlowLayout(FlowLayout::Vertical, 0, 0, 0, 0), 100, 200);
    Child* a = p.add(10, 10);
    auto* hidden = new Child(p.box, 10, 5);
    hidden->hide();
    a->setBounds(0, 50, 10, 10);
    // A hidden child is inserted at the front without a relayout, so a keeps its top of 50.
    EXPECT_TRUE(p.box->insert(0, hidden));
    EXPECT_EQ(p.box->getChildren()[0], hidden);
    EXPECT_EQ(a->getTop(), 50);
}

TEST(GcContainer, EnabledStatePassesDown)
{
    GcContainer box(nullptr, nullptr);
    auto* a = new Child(&box, 1, 1);
    box.add(a);
    // Disabling the container disables its children; enabling restores them.
    box.setEnabled(false);
    EXPECT_FALSE(a->isEnabled());
    box.setEnabled(true);
    EXPECT_TRUE(a->isEnabled());
}

TEST(GcContainer, ReadsSizeAdaptionAndLayoutFromATemplate)
{
    pmtest::RecordedBoxes recorded;
    auto& texts = recorded.boxes;
    TiXmlDocument doc;
    // Three templates: a fixed-size panel with a vertical flow layout and a vgap that is not a
    // number, an unknown layout class, and an unknown orientation.
    doc.Parse("<Component class=\"Panel\" sizeadaption=\"fixed\" width=\"200\" height=\"23\">"
              "<Layout class=\"FlowLayout\" orientation=\"vertical\" hgap=\"8\" vgap=\"x\"/></Component>"
              "<Component class=\"Panel\"><Layout class=\"GridLayout\"/></Component>"
              "<Component><Layout class=\"FlowLayout\" orientation=\"diagonal\"/></Component>");
    GDlgCompPtrMap names;
    GcContainer panel(nullptr, nullptr);
    // Starts non-fixed, so only the template's "fixed" can make it fixed.
    panel.setSizeFixed(false);
    const TiXmlElement* e = doc.FirstChildElement("Component");
    ASSERT_TRUE(panel.loadFromXml(e, names));
    EXPECT_TRUE(panel.isSizeFixed());
    // The template's width and height become the preferred size.
    EXPECT_EQ(panel.getPreferredSize(), GSize(200, 23));
    auto* flow = dynamic_cast<FlowLayout*>(panel.getLayout());
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->getOrientation(), FlowLayout::Vertical);
    EXPECT_EQ(flow->getHgap(), 8);
    EXPECT_EQ(flow->getVgap(), 0) << "not a number: read as 0";
    EXPECT_TRUE(texts.empty());

    GcContainer unknown(nullptr, new BorderLayout);
    ASSERT_TRUE(unknown.loadFromXml(e->NextSiblingElement(), names));
    EXPECT_NE(dynamic_cast<BorderLayout*>(unknown.getLayout()), nullptr) << "keeps its manager";
    ASSERT_EQ(texts.size(), 1u);
    // An unknown layout raises a message and keeps the existing manager.
    EXPECT_NE(texts[0].text.find("[GcDialog] Unknown container layout: GridLayout"), std::string::npos);

    GcContainer odd(nullptr, nullptr);
    ASSERT_TRUE(odd.loadFromXml(e->NextSiblingElement()->NextSiblingElement(), names));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[1].text.find("[FlowLayout] Unknown orientation: diagonal"), std::string::npos);
    // An unknown orientation raises a message and falls back to horizontal.
    EXPECT_EQ(dynamic_cast<FlowLayout*>(odd.getLayout())->getOrientation(), FlowLayout::Horizontal);
}
