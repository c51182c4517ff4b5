// GcButton: push button with a framed and a picture look, toggle and radio-group behaviour.
#include "libs/GUI/GcButton.h"

#include "libs/GCL/ColorVCL.h"
#include "libs/GUI/GBitmap.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinModel.h"
#include "libs/GUI/SkinSrv.h"

#include <tinyxml.h>

#include <utility>

namespace {

// The first phase of a button set of the controls skin; null when the skin lacks it.
GBitmap* controlsPart(const char* name)
{
    // Returns null when there is no skin service or it has no controls skin loaded.
    SkinSrv* skins = guiContext().skinSrv;
    if (!skins || !skins->controlsSkin)
        return nullptr;
    GButtonPhases* set = skins->controlsSkin->getButtonPhases(name);
    return set ? set->phase[0] : nullptr;
}

void fill(TCanvas* c, const TRect& r, TColor color)
{
    c->Brush->Style = bsSolid;
    c->Brush->Color = color;
    c->FillRect(r);
}

} // namespace

// ---- GcButton ---------------------------------------------------------------------------------

GcButton::GcButton(GcComponent* owner) : GcComponent(owner) {}

GcButton::~GcButton()
{
    // The button owns both callbacks and deletes them here.
    delete onClick;
    delete onMouseEnter;
    // The group pointer is cleared before remove, because remove deletes the group once its last
    // button leaves.
    if (group)
        std::exchange(group, nullptr)->remove(this);
}

void GcButton::setOnClick(CbGcButton* callback)
{
    replaceOwned(onClick, callback);
}

void GcButton::setOnMouseEnter(CbGcButton* callback)
{
    replaceOwned(onMouseEnter, callback);
}

void GcButton::setPhases(GButtonPhases* set)
{
    if (!set)
        return;
    phases = set;
    framed = false;
    // A set without a first phase gives a 0 x 0 button.
    const GSize size = set->phase[0] ? set->phase[0]->getSize() : GSize();
    setFixedSize(size);
    setSize(size);
    repaint();
}

void GcButton::setCaption(const GString& caption)
{
    text = caption;
    framed = true;
}

void GcButton::setIcon(TGraphic* picture)
{
    icon = picture;
    if (framed)
        repaint();
}

void GcButton::setGroup(GcButtonGroup* g)
{
    // Toggling is switched off even when the group is unchanged.
    toggle = false;
    if (g == group)
        return;
    // A button is in one group at most: it leaves the one it was in (which goes when it empties),
    // so that no group keeps a button that moved on or was destroyed.
    if (group)
        std::exchange(group, nullptr)->remove(this);
    group = g;
    if (group)
        group->add(this);
}

void GcButton::setState(std::uint8_t s)
{
    if (s == state)
        return;
    state = s;
    repaint();
}

void GcButton::setDown(bool down)
{
    // The state is set directly rather than through setState, and every other button in the group
    // is released whether this one latches or releases.
    state = down ? Down : Normal;
    if (group)
        group->releaseOthers(this);
    invalidate();
}

void GcButton::press()
{
    if (state == Down)
        return;
    if (group)
        group->releaseOthers(this);
    setDown(true);
    update();
    if (onClick)
        (*onClick)(this);
}

bool GcButton::loadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names)
{
    if (!GcComponent::loadFromXml(element, names))
        return false;
    // The attribute reads "skin.set", for example "main.play". Any other number of parts, an
    // unknown skin or an unknown set falls through to the framed look.
    if (const char* value = element->Attribute("phases")) {
        const GStringVector parts = GString(value).split(".");
        if (parts.size() == 2 && guiContext().skinSrv)
            if (GSkin* skin = guiContext().skinSrv->getSkinByName(parts[0]))
                if (GButtonPhases* set = skin->getButtonPhases(parts[1])) {
                    setPhases(set);
                    return true;
                }
    }
    // The framed look uses the text and size as they stand after the base class has loaded them.
    setCaption(text);
    setFixedSize(GSize(width, height));
    return true;
}

bool GcButton::handleMessage(TMessage& m)
{
    if (m.Msg == WM_ENABLE)
        repaint();
    return false;
}

// ---- Mouse ------------------------------------------------------------------------------------

void GcButton::mouseDown(TShiftState shift, const GPoint&)
{
    if (!enabled)
        return;
    // The mouse is captured before the early return, so mouseUp, which releases the capture, still
    // arrives for a latched button or a non-left press.
    captureMouse();
    if (state == Down || !(shift & ssLeft))
        return;
    state = Pressed;
    repaint();
    // With clickOnPress, onClick runs here on press instead of on release; mouseUp checks the same
    // flag to skip it.
    if (clickOnPress && onClick)
        (*onClick)(this);
}

void GcButton::mouseMove(TShiftState shift, const GPoint& p)
{
    if (!enabled || state == Down)
        return;
    // Outside the button the state is Normal, inside with the left button held it is Pressed, and
    // otherwise MouseOver. A latched button returns early above.
    setState(!inside(p) ? Normal : (shift & ssLeft) ? Pressed : MouseOver);
}

void GcButton::mouseUp(TShiftState, const GPoint& p)
{
    releaseMouse();
    const std::uint8_t old = state;
    // A latched button that cannot toggle, such as a radio-group member, ignores the release and
    // stays down.
    if (old == Down && !toggle)
        return;
    const bool in = inside(p);
    std::uint8_t next = Normal;
    // Inside a toggle button, Down goes to MouseOver and any other state goes to Down. A group
    // member latches, and a plain button shows MouseOver. Releasing outside always gives Normal, a
    // down toggle included.
    if (in && toggle)
        next = old == Down ? MouseOver : Down;
    else if (in && group)
        next = Down;
    else if (in)
        next = MouseOver;
    state = next;
    if (in && group)
        group->releaseOthers(this);
    if (state != old)
        repaint();
    if (in && onClick && !clickOnPress)
        (*onClick)(this);
}

void GcButton::mouseEnter()
{
    if (enabled && onMouseEnter)
        (*onMouseEnter)(this);
}

void GcButton::mouseLeave()
{
    GcComponent::mouseLeave();
    // A latched button keeps its Down look when the pointer leaves.
    if (state == MouseOver || state == Pressed) {
        state = Normal;
        repaint();
    }
}

void GcButton::enabledChanged()
{
    repaint();
}

// ---- Painting -----------------------------------------------------------------------------------

void GcButton::paint(TCanvas* canvas)
{
    if (framed) {
        paintFramed(canvas);
        return;
    }
    if (!phases)
        return;
    // States map to phases as Normal 0, MouseOver 1, Pressed 2 and Down 4, and a disabled button
    // always shows phase 3. The mask keeps the index within the table.
    static const int phaseOfState[4] = {0, 1, 2, 4};
    GBitmap* picture = phases->phase[enabled ? phaseOfState[state & 3] : 3];
    if (picture)
        canvas->Draw(0, 0, picture);
}

void GcButton::paintFramed(TCanvas* canvas)
{
    GBitmap* corners[4] = {controlsPart("BtnTopLeft"), controlsPart("BtnTopRight"), controlsPart("BtnBottomLeft"),
                           controlsPart("BtnBottomRight")};
    // Unless all four corners exist, nothing is painted at all.
    for (GBitmap* corner : corners)
        if (!corner)
            return;
    const int W = width, H = height;
    canvas->Draw(0, 0, corners[0]);
    // The right and bottom corners are drawn 4 pixels in from the edges.
    canvas->Draw(W - 4, 0, corners[1]);
    canvas->Draw(0, H - 4, corners[2]);
    canvas->Draw(W - 4, H - 4, corners[3]);
    if (GBitmap* b = controlsPart("BtnGrdLeft"))
        drawGradientStrip(true, *b, 4, H - 4, 0);
    if (GBitmap* b = controlsPart("BtnGrdRight"))
        drawGradientStrip(true, *b, 4, H - 4, W - 4);
    if (GBitmap* b = controlsPart("BtnGrdTop"))
        drawGradientStrip(false, *b, 4, W - 4, 0);
    if (GBitmap* b = controlsPart("BtnGrdBottom"))
        drawGradientStrip(false, *b, 4, W - 4, H - 2);

    // The defaults run from white to grey-blue with black ink. Disabled is all white with grey
    // ink, hover lightens the bottom and tints the ink, and pressed or down darkens the top.
    ColorVCL top(255, 255, 255, 255), bottom(198, 202, 219, 255), ink(0, 0, 0, 255);
    if (!enabled) {
        bottom = ColorVCL(255, 255, 255, 255);
        ink = ColorVCL(160, 160, 160, 255);
    } else if (state == MouseOver) {
        bottom = ColorVCL(218, 222, 239, 255);
        ink = ColorVCL(48, 48, 80, 255);
    } else if (state == Pressed || state == Down) {
        top = ColorVCL(168, 172, 189, 255);
        bottom = ColorVCL(245, 245, 245, 255);
    }
    const int range[2] = {2, H - 2};
    ColorVCL row;
    // The face is filled one pixel row at a time, from x 4 to W - 4, over rows 2 to H - 3. For
    // example, H = 20 gives rows 2 to 17, each coloured by blending top and bottom over the range
    // at that row.
    for (int y = 2; y <= H - 3; ++y)
        fill(canvas, TRect(4, y, W - 4, y + 1), ColorVCL::blend(row, top, bottom, range, y).toTColor());

    const TSize extent = canvas->TextExtent(text.c_str());
    const int tw = extent.cx, th = extent.cy;
    // Pressed and down states shift the contents 1 pixel right and down.
    const int push = (state == Pressed || state == Down) ? 1 : 0;
    int x = (W - tw) / 2 + push, y = (H - th) / 2 + push;
    if (icon) {
        const int iw = icon->Width(), ih = icon->Height();
        // The icon sits at x 7 with a 1-pixel shaded border on its left and top and a white one on
        // its right and bottom.
        x = 7 + push;
        y = (H - ih) / 2 + push;
        const TColor shade = TColor(RGB(169, 170, 188));
        fill(canvas, TRect(x - 1, y - 1, x, y + ih + 1), shade);
        fill(canvas, TRect(x - 1, y - 1, x + iw + 1, y), shade);
        fill(canvas, TRect(x + iw + 1, y - 1, x + iw + 2, y + ih + 2), clWhite);
        fill(canvas, TRect(x - 1, y + ih + 1, x + iw + 2, y + ih + 2), clWhite);
        canvas->Draw(x, y, icon);
        // The caption is centred in the space right of the icon. For example, W 100, iw 16 and tw
        // 40 give 16 + (100 - 16 - 40 - 7) / 2 + 7 = 41.
        x = iw + (W - iw - tw - 7) / 2 + 7;
        y = y + (ih - th) / 2;
    }
    // A clear brush draws the text with no background box, and the solid style is restored
    // afterwards.
    canvas->Brush->Style = bsClear;
    canvas->Font->Color = ink.toTColor();
    canvas->TextOut(x, y, text.c_str());
    canvas->Brush->Style = bsSolid;
}

// ---- GcButtonGroup ------------------------------------------------------------------------------

GcButtonGroup::~GcButtonGroup()
{
    // Each button's link is cleared so that it never calls into the deleted group.
    for (GcButton* b : GcButtonVector(buttons))
        b->group = nullptr;
}

void GcButtonGroup::remove(GcButton* button)
{
    buttons.removeFirst(button);
    // After this, the group must not be touched; callers clear their own pointer first.
    if (buttons.empty())
        delete this;
}

void GcButtonGroup::releaseOthers(GcButton* button)
{
    // The state is written directly, skipping setState, so latched buttons are released too; only
    // buttons that changed repaint.
    for (GcButton* b : buttons)
        if (b != button && b->state != GcButton::Normal) {
            b->state = GcButton::Normal;
            b->repaint();
        }
}
