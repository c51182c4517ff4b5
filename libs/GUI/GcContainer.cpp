// GcContainer with its layout managers BorderLayout and FlowLayout.
#include "libs/GUI/GcContainer.h"

#include "libs/GUI/GcDialog.h"

#include "libs/GCL/GDebugMessage.h"

#include <tinyxml.h>

#include <algorithm>
#include <array>

// ---- GcContainer ------------------------------------------------------------------------------

GcContainer::GcContainer(GcComponent* ownerComponent, GLayoutManager* manager)
    : GcComponent(ownerComponent), layout(manager)
{
}

// Iterates over a copy of the children, so the loop is unaffected by any change setParent makes to
// the list. Each child is only detached here, and the layout manager is the one object this
// destructor deletes.
GcContainer::~GcContainer()
{
    for (GcComponent* child : GcComponentVector(children))
        child->setParent(nullptr);
    // Each plain control is hidden before it loses its parent window, and both vectors are emptied
    // only after every entry has been handled.
    for (TWinControl* control : controls) {
        control->SetVisible(false);
        control->SetParent(nullptr);
    }
    delete layout;
    layout = nullptr;
    children.clear();
    controls.clear();
}

bool GcContainer::add(GcComponent* child)
{
    // Null, the container itself and a child already present are refused with false. A duplicate
    // is refused rather than listed twice, because layouts walk the list and would place it twice.
    if (!child || child == this || children.contains(child))
        return false;
    children.push_back(child);
    child->setParent(this);
    // Invisible children take no part in layout, so adding one changes nothing on screen and needs
    // no relayout.
    if (child->isVisible())
        layoutChanged();
    return true;
}

bool GcContainer::insert(std::size_t index, GcComponent* child)
{
    if (!child || child == this || children.contains(child))
        return false;
    // The index is clamped to the current size: with 3 children, insert(10, c) puts c at position
    // 3, the end.
    children.insert(children.begin() + std::ptrdiff_t(std::min(index, children.size())), child);
    child->setParent(this);
    if (child->isVisible())
        layoutChanged();
    return true;
}

bool GcContainer::remove(GcComponent* child)
{
    if (!children.contains(child))
        return false;
    // Visibility is read before hide, so the relayout decision reflects the state the child had
    // while it was still laid out.
    const bool wasVisible = child->isVisible();
    child->hide();
    child->setParent(nullptr);
    children.removeFirst(child);
    if (wasVisible)
        layoutChanged();
    return true;
}

bool GcContainer::addControl(TWinControl* control)
{
    if (!control || controls.contains(control))
        return false;
    controls.push_back(control);
    // Controls are only parented to the host window. They are never passed to the layout manager,
    // so they keep whatever bounds they are given.
    control->SetParent(host);
    return true;
}

bool GcContainer::removeControl(TWinControl* control)
{
    if (!controls.contains(control))
        return false;
    control->SetVisible(false);
    control->SetParent(nullptr);
    controls.removeFirst(control);
    return true;
}

void GcContainer::setLayout(GLayoutManager* manager)
{
    // The old manager is deleted unless it is the same object being installed; deleting it then
    // would leave layout pointing at freed memory.
    if (manager != layout)
        delete layout;
    layout = manager;
    layoutChanged();
}

void GcContainer::setAutoLayout(bool on)
{
    // Only a real change triggers a relayout, so repeated calls with the same value cost nothing.
    if (on == autoLayout)
        return;
    autoLayout = on;
    layoutChanged();
}

void GcContainer::setSizeFixed(bool fixed)
{
    if (fixed == sizeFixed)
        return;
    sizeFixed = fixed;
    layoutChanged();
}

bool GcContainer::isLayoutActive() const
{
    // Returns true only when every container up to the top has automatic layout on and the top one
    // has a parent window. One container with it off switches layout off for all those below it.
    if (!autoLayout)
        return false;
    if (parent)
        return parent->isLayoutActive();
    return parentWindow != nullptr;
}

void GcContainer::layoutChanged()
{
    if (!isLayoutActive())
        return;
    // The change travels to the outermost active container, which lays out from the top and
    // resizes (and so relays) the nested containers whose size changes.
    if (parent)
        parent->layoutChanged();
    // Runs after the parents' layouts, so this container is placed with the size its parents have
    // just given it.
    doLayout();
}

void GcContainer::doLayout()
{
    // A container without a manager leaves its children where they are.
    if (layout)
        layout->layoutContainer(this);
}

GSize GcContainer::getPreferredSize()
{
    // A container that is not fixed reports what its manager computes from its visible children. A
    // fixed one, or one without a manager, reports the stored preferred size.
    if (!sizeFixed && layout)
        return layout->preferredLayoutSize(this);
    return preferredSize;
}

void GcContainer::setPreferredSize(const GSize& size)
{
    if (sizeFixed)
        GcComponent::setPreferredSize(size);
}

bool GcContainer::hasHeightForWidth()
{
    // A fixed container never trades height for width. Otherwise the answer is yes as soon as one
    // visible child does.
    if (sizeFixed)
        return false;
    for (GcComponent* c : children)
        if (c->isVisible() && c->hasHeightForWidth())
            return true;
    return false;
}

int GcContainer::widthForHeight(int h)
{
    // 0 when there is no manager to ask.
    return layout ? layout->widthForHeight(this, h) : 0;
}

int GcContainer::heightForWidth(int w)
{
    return layout ? layout->heightForWidth(this, w) : 0;
}

void GcContainer::setFixedSize(const GSize& size)
{
    // sizeFixed is set directly, not through setSizeFixed, so this step triggers no relayout of
    // its own before the base class applies the size.
    sizeFixed = true;
    GcComponent::setFixedSize(size);
}

void GcContainer::resized()
{
    // Lays out directly, without the isLayoutActive check that layoutChanged makes, so children
    // follow every resize.
    doLayout();
}

void GcContainer::enabledChanged()
{
    // Passes this container's enabled state down to every child, whether visible or not.
    for (GcComponent* c : children)
        c->setEnabled(enabled);
}

bool GcContainer::loadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names)
{
    if (!GcComponent::loadFromXml(element, names))
        return false;
    // Only the value "fixed" changes anything; the width and height the base class just read
    // become the fixed preferred size.
    if (const char* adaption = element->Attribute("sizeadaption")) {
        if (GString(adaption) == "fixed") {
            setSizeFixed(true);
            setPreferredSize(GSize(width, height));
        }
    }
    const TiXmlElement* layoutElement = element->FirstChildElement("Layout");
    // A missing Layout element or class attribute keeps the current manager. An unknown class is
    // reported and also keeps it.
    if (const char* cls = layoutElement ? layoutElement->Attribute("class") : nullptr) {
        GLayoutManager* made = nullptr;
        if (GString(cls) == "BorderLayout")
            made = new BorderLayout;
        else if (GString(cls) == "FlowLayout")
            made = new FlowLayout;
        else
            debugMessage(GString("[GcDialog] Unknown container layout: ") + cls, "libs/GUI/GcContainer", 1207);
        // The manager reads its own attributes before setLayout installs it and hands its
        // ownership to the container.
        if (made) {
            made->loadFromXml(layoutElement);
            setLayout(made);
        }
    }
    // From the first Component on, every sibling element is a child, whatever its name; text and
    // comments between them are not elements and are passed over.
    for (const TiXmlElement* child = element->FirstChildElement("Component"); child;
         child = child->NextSiblingElement()) {
        const char* cls = child->Attribute("class");
        GcComponent* made = createTemplateComponent(cls ? cls : "", this);
        // An unknown class is reported and skipped, and loading goes on with the next element.
        if (!made) {
            debugMessage(GString("[GcDialog] Unknown component: ") + (cls ? cls : ""), "libs/GUI/GcContainer", 1257);
            continue;
        }
        // The first child that fails to load makes the whole load return false. Children added
        // before it stay in the container.
        if (!made->loadFromXml(child, names))
            return false;
        add(made);
    }
    return true;
}

// ---- BorderLayout -----------------------------------------------------------------------------

namespace {

// The numbers match the border region each child reports, and they index the five-slot array built
// by regions.
enum Region { West = 0, North = 1, East = 2, South = 3, Center = 4 };

// The visible child of each region; the later child of a region wins.
std::array<GcComponent*, 5> regions(GcContainer* container)
{
    std::array<GcComponent*, 5> r{};
    for (GcComponent* c : container->getChildren()) {
        const int region = c->getBorderRegion();
        // Regions outside 0..4 and invisible children are ignored. With two visible children in
        // region 1, the later one ends up in r[North].
        if (c->isVisible() && region >= 0 && region <= 4)
            r[region] = c;
    }
    return r;
}

GSize preferredOf(GcComponent* c)
{
    return c ? c->getPreferredSize() : GSize(0, 0);
}

} // namespace

GSize BorderLayout::preferredLayoutSize(GcContainer* container)
{
    const auto r = regions(container);
    const GSize w = preferredOf(r[West]), n = preferredOf(r[North]), e = preferredOf(r[East]),
                s = preferredOf(r[South]), c = preferredOf(r[Center]);
    // Worked example: West 50x100, Center 200x80, East 30x90, North 300x20 and no South give a
    // width of max(300, 0, 280) = 300 and a height of max(100, 80, 90) + 20 + 0 = 120.
    const int width = std::max({n.width, s.width, w.width + c.width + e.width});
    const int height = std::max({w.height, c.height, e.height}) + n.height + s.height;
    return GSize(width, height);
}

int BorderLayout::widthForHeight(GcContainer* container, int h)
{
    const auto r = regions(container);
    int dependent = 0;
    for (GcComponent* band : {r[North], r[South]}) {
        if (!band)
            continue;
        if (band->hasHeightForWidth())
            ++dependent;
        else
            h -= band->getPreferredSize().height;
    }
    // Bands above and below that depend on the width are assumed to leave the middle three
    // quarters, or three fifths, of the height.
    if (dependent == 1)
        h -= h / 4;
    else if (dependent == 2)
        h -= 2 * (h / 5);
    // The width is the center's minimum plus the sides' widths at the reduced height, raised if
    // needed to the widest band minimum.
    int result = r[Center] ? r[Center]->getConstraints().minWidth : 0;
    for (GcComponent* side : {r[West], r[East]})
        if (side)
            result += side->hasHeightForWidth() ? side->widthForHeight(h) : side->getPreferredSize().width;
    for (GcComponent* band : {r[North], r[South]})
        if (band)
            result = std::max(result, band->getConstraints().minWidth);
    return result;
}

int BorderLayout::heightForWidth(GcContainer*, int)
{
    debugMessage("X", "libs/GUI/GcContainer", 325);
    return 0;
}

void BorderLayout::layoutContainer(GcContainer* container)
{
    const auto r = regions(container);
    const int cw = container->getWidth(), ch = container->getHeight();
    // The rectangle left free shrinks as each region takes its share: north from the top, south
    // from the bottom, then west and east from the sides of the middle band.
    int top = 0, bottom = ch, left = 0, right = cw;
    if (GcComponent* n = r[North]) {
        const int h = n->getPreferredSize().height;
        n->setBounds(0, 0, cw, h);
        top = h;
    }
    if (GcComponent* s = r[South]) {
        const int h = s->getPreferredSize().height;
        bottom = ch - h;
        s->setBounds(0, bottom, cw, h);
    }
    // When north and south together are taller than the container, the middle height is clamped to
    // 0, not made negative.
    const int middle = std::max(0, bottom - top);
    if (GcComponent* w = r[West]) {
        left = w->getPreferredSize().width;
        w->setBounds(0, top, left, middle);
    }
    if (GcComponent* e = r[East]) {
        const int wE = e->getPreferredSize().width;
        right = cw - wE;
        e->setBounds(right, top, wE, middle);
    }
    // Example: cw 400, ch 300, North 30 high, South 20, West 50 wide, East 60: the middle runs
    // from y 30 with height 250, and the center is placed at x 50 with width 400 - 60 - 50 = 290.
    if (GcComponent* c = r[Center])
        c->setBounds(left, top, std::max(0, right - left), middle);
}

// ---- FlowLayout -------------------------------------------------------------------------------

FlowLayout::FlowLayout(std::int8_t o, std::int8_t h, std::int8_t v, int hg, int vg)
    : orientation(o), horizontalAlignment(h), verticalAlignment(v), hgap(hg), vgap(vg)
{
}

GSize FlowLayout::measure(GcContainer* container, Mode mode, int given)
{
    const bool horizontal = orientation == Horizontal;
    int w = 0, h = 0, n = 0;
    GcComponentVector dependent;
    // Fixed children are summed along the run and take the maximum across it. Width-dependent ones
    // are set aside, but still count in n for the gaps.
    for (GcComponent* c : container->getChildren()) {
        if (!c->isVisible())
            continue;
        ++n;
        if (c->hasHeightForWidth()) {
            dependent.push_back(c);
            continue;
        }
        const GSize p = c->getPreferredSize();
        if (horizontal) {
            w += p.width;
            h = std::max(h, p.height);
        } else {
            w = std::max(w, p.width);
            h += p.height;
        }
    }
    if (!dependent.empty()) {
        // In Preferred mode each dependent child is asked for its length at the cross size, minus
        // the gaps, that the fixed children settled.
        if (mode == Mode::Preferred) {
            const int across = horizontal ? h - 2 * vgap : w - 2 * hgap;
            for (GcComponent* c : dependent) {
                if (horizontal)
                    w += c->widthForHeight(across);
                else
                    h += c->heightForWidth(across);
            }
        } else if (mode == Mode::HeightForWidth && horizontal) {
            const int k = int(dependent.size());
            // The room left by the fixed children and two gaps per dependent child is split
            // equally among the dependent children. Example: given 200, w 70, one dependent child,
            // hgap 5: each = (200 - 70 - 10) / 1 = 120, and its height is asked for width 110.
            const int each = (given - w - 2 * k * hgap) / k;
            for (GcComponent* c : dependent)
                h = std::max(h, c->heightForWidth(each - 2 * hgap));
        }
    }
    // Example: horizontal, hgap 5, vgap 3, children 40x20 and 30x25: w = 70 + 3*5 = 85, h = 25 +
    // 2*3 = 31. With no visible children the result is 0x0 with no gaps.
    if (n > 0) {
        if (horizontal) {
            w += (n + 1) * hgap;
            h += 2 * vgap;
        } else {
            w += 2 * hgap;
            h += (n + 1) * vgap;
        }
    }
    return GSize(w, h);
}

GSize FlowLayout::preferredLayoutSize(GcContainer* container)
{
    return measure(container, Mode::Preferred, 0);
}

int FlowLayout::widthForHeight(GcContainer* container, int height)
{
    return measure(container, Mode::WidthForHeight, height).width;
}

int FlowLayout::heightForWidth(GcContainer* container, int width)
{
    return measure(container, Mode::HeightForWidth, width).height;
}

namespace {
int align(std::int8_t alignment, int room)
{
    // Start gives 0, End the whole spare room, and Centre half of it. The room can be negative
    // when the run is longer than the container.
    return alignment == FlowLayout::End ? room : alignment == FlowLayout::Centre ? room / 2 : 0;
}
// A child's place across the run: at the start offset, or against the far gap, or centred.
int across(std::int8_t alignment, int containerSize, int gap, int childSize, int startOffset)
{
    if (alignment == FlowLayout::End)
        return containerSize - gap - childSize;
    if (alignment == FlowLayout::Centre)
        return (containerSize - childSize) / 2;
    return startOffset;
}
} // namespace

void FlowLayout::layoutContainer(GcContainer* container)
{
    const int cw = container->getWidth(), ch = container->getHeight();
    const bool horizontal = orientation == Horizontal;
    const GSize run = horizontal ? measure(container, Mode::WidthForHeight, ch)
                                 : measure(container, Mode::HeightForWidth, cw);
    // Example: cw 200, run width 85, Centre alignment, hgap 5: x starts at 115/2 + 5 = 62.
    int x = align(horizontalAlignment, cw - run.width) + hgap;
    int y = align(verticalAlignment, ch - run.height) + vgap;
    for (GcComponent* c : container->getChildren()) {
        if (!c->isVisible())
            continue;
        const GSizeConstraints limits = c->getConstraints();
        if (horizontal) {
            // Each child is stretched to the cross size minus both gaps, then clamped to its own
            // limits.
            const int inner = ch - 2 * vgap;
            const int h = limits.clampHeight(inner);
            const int w = c->hasHeightForWidth() ? c->widthForHeight(inner) : c->getPreferredSize().width;
            // The along-run length comes from widthForHeight for a width-dependent child and from
            // its preferred width otherwise. The cursor then advances by that length plus one gap.
            c->setBounds(x, across(verticalAlignment, ch, vgap, h, y), w, h);
            x += w + hgap;
        } else {
            const int inner = cw - 2 * hgap;
            const int w = limits.clampWidth(inner);
            const int h = c->hasHeightForWidth() ? c->heightForWidth(inner) : c->getPreferredSize().height;
            c->setBounds(across(horizontalAlignment, cw, hgap, w, x), y, w, h);
            y += h + vgap;
        }
    }
}

bool FlowLayout::loadFromXml(const TiXmlElement* element)
{
    // A null element leaves the defaults and counts as success.
    if (!element)
        return true;
    if (const char* o = element->Attribute("orientation"); o && *o) {
        if (GString(o) == "horizontal")
            orientation = Horizontal;
        else if (GString(o) == "vertical")
            orientation = Vertical;
        else
            debugMessage(GString("[FlowLayout] Unknown orientation: ") + o, "libs/GUI/GcContainer", 799);
    }
    // hgap and vgap read from the element into the members; alignments are not read from XML and
    // keep their constructor values.
    GcComponent::readIntAttribute(element, "hgap", hgap);
    GcComponent::readIntAttribute(element, "vgap", vgap);
    return true;
}
