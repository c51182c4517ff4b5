// GcComponent: the base of every widget, and its host window control.
#include "libs/GUI/GcComponent.h"

#include "libs/GCL/GDebugMessage.h"
#include "libs/GCL/GDragDrop.h"
#include "libs/GUI/GBitmap.h"
#include "libs/GUI/GCanvas.h"
#include "libs/GUI/GcContainer.h"

#include <tinyxml.h>

#include <vector>

// ---- GcComponentSet ---------------------------------------------------------------------------

GcComponentSet::~GcComponentSet()
{
    // Destroying the set deletes each component still in it, so an owner's set takes its owned
    // components down with it.
    deleteAll();
}

void GcComponentSet::deleteAll()
{
    // A deleted component takes itself out of its owner's set; take it out first so that the
    // iteration never meets a removed element.
    while (!empty()) {
        // Erased before deletion, so the component's destructor, which calls removeOwnedComponent
        // on its owner, finds nothing left to erase.
        GcComponent* c = *begin();
        erase(begin());
        delete c;
    }
}

// ---- XCustomControl ---------------------------------------------------------------------------

XCustomControl::XCustomControl(GcComponent* c) : component(c)
{
    // Dragging starts only when code asks for it, not on a plain press.
    DragMode = dmManual;
    // The component decides about the capture itself.
    ControlStyle &= ~csCaptureMouse;
    // Each handler checks component, which the destructor nulls, so events arriving during
    // teardown reach no component.
    OnResize = [this](TWinControl*) {
        if (component)
            component->hostResize();
    };
    OnMouseDown = [this](TWinControl*, TMouseButton b, TShiftState s, int x, int y) {
        if (component)
            component->hostMouseDown(b, s, x, y);
    };
    OnMouseUp = [this](TWinControl*, TMouseButton b, TShiftState s, int x, int y) {
        if (component)
            component->hostMouseUp(b, s, x, y);
    };
    OnMouseMove = [this](TWinControl*, TShiftState s, int x, int y) {
        if (component)
            component->hostMouseMove(s, x, y);
    };
    OnDblClick = [this](TWinControl*) {
        if (component)
            component->doubleClick();
    };
}

XCustomControl::~XCustomControl()
{
    // Clearing the handlers first keeps events raised while the control is torn down from running
    // lambdas that capture this.
    OnResize = nullptr;
    OnMouseDown = nullptr;
    OnMouseUp = nullptr;
    OnMouseMove = nullptr;
    OnDblClick = nullptr;
    component = nullptr;
}

void XCustomControl::SetText(const GString& text)
{
    TWinControl::SetText(text.c_str());
}

void XCustomControl::Paint()
{
    if (component)
        component->doPaint(Canvas);
}

void XCustomControl::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    // WS_CLIPCHILDREN keeps this window's painting out of the areas of its child windows.
    params.Style |= WS_CLIPCHILDREN;
    // No class cursor: the component sets the cursor on every move itself.
    params.WindowClass.hCursor = nullptr;
}

// ---- Construction -----------------------------------------------------------------------------

GcComponent::GcComponent(GcComponent* ownerComponent) : owner(ownerComponent)
{
    // Registered first, so the owner deletes this component together with itself.
    if (owner)
        owner->addOwnedComponent(this);
    host = new XCustomControl(this);
    // The cached geometry starts as the host's default bounds.
    left = host->Left();
    top = host->Top();
    width = host->Width();
    height = host->Height();
    // Subclasses the host: windowProc sees every message first and hands unhandled ones on to the
    // saved procedure.
    oldWindowProc = host->WindowProc;
    host->WindowProc = [this](TMessage& m) { windowProc(m); };
}

GcComponent::~GcComponent()
{
    // Raises the innermost event guard's flag, so the running event makes no further call on this
    // object.
    if (deletedDuringEvent)
        *deletedDuringEvent = true;
    if (owner)
        owner->removeOwnedComponent(this);
    if (doubleBuffered) {
        delete offscreen;
        offscreen = nullptr;
    }
    // Takes itself out of its container before the host window goes away.
    if (parent)
        parent->remove(this);
    if (parentWindow)
        host->SetParent(nullptr);
    delete canvas;
    canvas = nullptr;
    // The original procedure is put back before the host is deleted, so messages sent during its
    // destruction never reach windowProc of this dying component.
    host->WindowProc = oldWindowProc;
    delete host;
    host = nullptr;
    // Owned components are deleted last, after this component's own host.
    ownedComponents.deleteAll();
}

void GcComponent::setOwner(GcComponent* newOwner)
{
    if (owner)
        owner->removeOwnedComponent(this);
    owner = newOwner;
    if (owner)
        owner->addOwnedComponent(this);
}

// ---- Window procedure and host events ---------------------------------------------------------

// Watches one host event: a handler may delete the component (a button that closes its dialog),
// and then the event must stop before it calls anything more on it. Nested events each keep
// their own flag and pass a deletion on to the outer one.
class GcEventGuard {
public:
    // Saves the flag of any enclosing event and installs its own. Example: an outer guard holds
    // flag A, a nested one flag B; a deletion in the nested handler sets B, the nested guard then
    // sets A and leaves the freed component alone, and the outer guard sees the deletion too.
    explicit GcEventGuard(GcComponent* c) : component(c), outer(c->deletedDuringEvent)
    {
        component->deletedDuringEvent = &deleted;
    }
    ~GcEventGuard()
    {
        // The component is touched only while it lives; after a deletion only the outer flag is
        // raised.
        if (!deleted)
            component->deletedDuringEvent = outer;
        else if (outer)
            *outer = true;
    }
    GcEventGuard(const GcEventGuard&) = delete;
    GcEventGuard& operator=(const GcEventGuard&) = delete;
    bool componentDeleted() const { return deleted; }

private:
    GcComponent* component;
    bool* outer;
    bool deleted = false;
};

void GcComponent::windowProc(TMessage& m)
{
    if (m.Msg == WM_ERASEBKGND) {
        // The component paints its whole area; erasing first would only flicker.
        m.Result = 1;
        return;
    }
    // Clearing the armed flag lets the next move over the window arm leave tracking again and
    // report a new enter.
    if (m.Msg == WM_MOUSELEAVE) {
        leaveTrackingArmed = false;
        mouseOver = false;
        m.Result = 1;
        mouseLeave();
        return;
    }
    // LParam names the window gaining the capture; a change to this host itself, or one while no
    // capture is held, is no loss.
    if (m.Msg == WM_CAPTURECHANGED && mouseCaptured && HWND(m.LParam) != host->Handle()) {
        mouseCaptured = false;
        GcEventGuard guard(this);
        captureLost();
        // After captureLost the message still goes on to handleMessage and the old procedure,
        // unless a handler deleted the component.
        if (guard.componentDeleted())
            return;
    }
    // A message the component handles is kept from the original procedure.
    if (!handleMessage(m) && oldWindowProc)
        oldWindowProc(m);
}

void GcComponent::captureLost()
{
    if (mouseOver)
        mouseLeave();
    mouseOver = false;
}

void GcComponent::hostMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Only the left button reaches the component's mouse methods.
    if (button != mbLeft)
        return;
    mouseDown(shift, GPoint(x, y));
}

void GcComponent::hostMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button != mbLeft)
        return;
    const GPoint p(x, y);
    // The capture is given back before the click, so click handlers run with no capture held.
    if (captureOnPress)
        releaseMouse();
    // A click counts only when the pointer is still over the component at release.
    if (mouseOver) {
        GcEventGuard guard(this);
        click(shift, p);
        if (guard.componentDeleted())
            return;
    }
    mouseUp(shift, p);
}

void GcComponent::hostMouseMove(TShiftState shift, int x, int y)
{
    // While captured, a bounds test on the cached size decides mouseOver and raises enter and
    // leave, so Windows leave tracking is cancelled.
    if (mouseCaptured) {
        if (leaveTrackingArmed) {
            leaveTrackingArmed = false;
            TRACKMOUSEEVENT t;
            t.dwFlags = TME_CANCEL | TME_LEAVE;
            t.hwndTrack = host->Handle();
            TrackMouseEvent(&t);
        }
        // Example: with width 80, x 79 is inside and x 80 outside.
        const bool inside = x >= 0 && y >= 0 && x < width && y < height;
        if (inside != mouseOver) {
            mouseOver = inside;
            GcEventGuard guard(this);
            if (inside)
                mouseEnter();
            else
                mouseLeave();
            if (guard.componentDeleted())
                return;
        }
    } else if (hoverTracking && !leaveTrackingArmed) {
        // First move after the pointer came in or after a leave: reports the enter, then asks
        // Windows for a leave notification.
        leaveTrackingArmed = true;
        mouseOver = true;
        GcEventGuard guard(this);
        mouseEnter();
        if (guard.componentDeleted())
            return;
        trackMouseLeave();
    }
    // The host window class has no cursor, so the shape is set again on every move.
    if (cursorActive)
        setCursorShape(cursorIcon);
    mouseMove(shift, GPoint(x, y));
}

void GcComponent::hostResize()
{
    // The buffer follows the cached size and is sized only here.
    if (doubleBuffered && offscreen)
        offscreen->SetSize(width, height);
    resized();
}

// ---- Base virtual operations ------------------------------------------------------------------

void GcComponent::setEnabled(bool e)
{
    if (e == enabled)
        return;
    // The host's own answer is kept, then enabledChanged lets the widget follow.
    host->SetEnabled(e);
    enabled = host->Enabled();
    enabledChanged();
}

void GcComponent::setCaption(const GString& text)
{
    host->SetText(text);
    caption = text;
    invalidate();
}

void GcComponent::setPreferredSize(const GSize& size)
{
    // An equal size causes no relayout.
    if (size == preferredSize)
        return;
    preferredSize = size;
    layoutChanged();
}

void GcComponent::setConstraints(const GSizeConstraints& c)
{
    if (c == constraints)
        return;
    // The limits also go to the host's own constraints.
    host->Constraints.SetMinWidth(c.minWidth);
    host->Constraints.SetMinHeight(c.minHeight);
    host->Constraints.SetMaxWidth(c.maxWidth);
    host->Constraints.SetMaxHeight(c.maxHeight);
    constraints = c;
    layoutChanged();
}

void GcComponent::setFixedSize(const GSize& size)
{
    const GSizeConstraints fixed(size, size);
    // Example: setFixedSize(GSize(100, 20)) makes the preferred size, minimum and maximum all 100
    // by 20, with a relayout only if one of them differed.
    const bool changed = !(size == preferredSize) || fixed != constraints;
    preferredSize = size;
    constraints = fixed;
    if (changed)
        layoutChanged();
}

void GcComponent::setBackgroundColor(const GColor& color)
{
    backgroundColor = color;
    // From now on the own colour wins over the parent's.
    parentColor = false;
}

void GcComponent::paint(TCanvas* c)
{
    c->Brush->Style = bsSolid;
    c->Brush->Color = TColor(getBackgroundColor().toColorRef());
    c->FillRect(TRect(0, 0, host->Width(), host->Height()));
}

void GcComponent::mouseDown(TShiftState, const GPoint&)
{
    // Holding the capture keeps move and release events coming while the button is held outside
    // the window.
    if (captureOnPress)
        captureMouse();
}

void GcComponent::mouseUp(TShiftState, const GPoint&)
{
    // releaseMouse does nothing when no capture is held, so this second call after hostMouseUp's
    // release changes nothing.
    releaseMouse();
}

// ---- Placement --------------------------------------------------------------------------------

void GcComponent::setParent(GcContainer* container)
{
    if (container == parent)
        return;
    if (container) {
        // Moving straight from one container into another: the old one must stop listing it.
        if (parent && parent->children.removeFirst(this) && visible)
            parent->layoutChanged();
        parent = container;
        container->add(this);
        host->SetParent(container->host);
    } else {
        // Null only clears the pointer and detaches the host window.
        parent = nullptr;
        host->SetParent(nullptr);
    }
}

void GcComponent::setParentWindow(TWinControl* window)
{
    if (window == parentWindow)
        return;
    parentWindow = window;
    host->SetParent(window);
}

void GcComponent::setBorderRegion(std::int8_t region)
{
    if (region == borderRegion)
        return;
    borderRegion = region;
    layoutChanged();
}

// ---- Geometry ---------------------------------------------------------------------------------

void GcComponent::setBounds(int l, int t, int w, int h)
{
    // Clamped before the comparison, so a call whose clamped result equals the current bounds does
    // nothing. Example: with a minimum width of 50, a width of 30 becomes 50.
    w = constraints.clampWidth(w);
    h = constraints.clampHeight(h);
    if (l == left && t == top && w == width && h == height)
        return;
    left = l;
    top = t;
    width = w;
    height = h;
    host->SetBounds(l, t, w, h);
}

void GcComponent::setPosition(int l, int t)
{
    // Moves without clamping and without an unchanged-bounds check.
    host->SetBounds(l, t, width, height);
    left = l;
    top = t;
}

void GcComponent::setSize(int w, int h)
{
    w = constraints.clampWidth(w);
    h = constraints.clampHeight(h);
    host->SetBounds(left, top, w, h);
    // The cached size is read back from the host, which may apply its own limits.
    width = host->Width();
    height = host->Height();
}

void GcComponent::setWidth(int w)
{
    host->SetWidth(constraints.clampWidth(w));
    width = host->Width();
}

void GcComponent::moveUpBy(int pixels)
{
    // Positive pixels move the component up; the new top is read back.
    host->SetTop(host->Top() - pixels);
    top = host->Top();
}

// These read the host's live geometry, while getPosition and getBoundsRect use the cached fields.
GSize GcComponent::getSize() const { return GSize(host->Width(), host->Height()); }
int GcComponent::getWidth() const { return host->Width(); }
int GcComponent::getHeight() const { return host->Height(); }
int GcComponent::getLeft() const { return host->Left(); }
int GcComponent::getTop() const { return host->Top(); }
GRect GcComponent::getClientRect() const { return GRect(0, 0, host->Width(), host->Height()); }

GPoint GcComponent::clientToScreen(const GPoint& p) const
{
    TPoint s = host->ClientToScreen(TPoint(p.x, p.y));
    return GPoint(s.X, s.Y);
}

// ---- State ------------------------------------------------------------------------------------

void GcComponent::setVisible(bool v)
{
    if (v == visible)
        return;
    host->SetVisible(v);
    // The host's answer is kept; visibilityChanged runs before the relayout.
    visible = host->Visible();
    visibilityChanged();
    layoutChanged();
}

void GcComponent::setHint(const GString& text)
{
    hint = text;
    host->SetHint(text.c_str());
    // Setting a hint also switches hint display on.
    host->SetShowHint(true);
}

void GcComponent::setFocus() { host->SetFocus(); }
bool GcComponent::hasFocus() const { return host->Focused(); }
void GcComponent::invalidate() { host->Invalidate(); }
void GcComponent::update() { host->Update(); }
void GcComponent::repaint() { host->Repaint(); }

GColor GcComponent::getBackgroundColor() const
{
    // Follows parents upward while each has parentColor set, ending at the first one with its own
    // colour or with no parent above.
    if (parentColor && parent)
        return parent->getBackgroundColor();
    return backgroundColor;
}

// ---- Painting ---------------------------------------------------------------------------------

void GcComponent::setDoubleBuffered(bool on)
{
    if (on == doubleBuffered)
        return;
    doubleBuffered = on;
    if (on) {
        // A 32-bit bitmap; hostResize gives it its size.
        offscreen = new TBitmap;
        offscreen->SetPixelFormat(pf32bit);
    } else {
        delete offscreen;
        offscreen = nullptr;
    }
}

GCanvas* GcComponent::getCanvas()
{
    // The wrapper is kept and rebound whenever the host canvas hands out a different device
    // context.
    HDC dc = host->Canvas->Handle();
    if (!canvas)
        canvas = new GCanvas(dc);
    else if (canvas->getDC() != dc)
        canvas->setDC(dc);
    return canvas;
}

void GcComponent::drawGradientStrip(bool horizontal, const GBitmap& bitmap, int from, int to, int start)
{
    TCanvas* c = host->Canvas;
    c->Brush->Style = bsSolid;
    const GSize s = bitmap.getSize();
    // count is the length of a row for a horizontal strip, of a column otherwise.
    const int count = horizontal ? s.width : s.height;
    if (s.width <= 0 || s.height <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        // Pixels hold blue, green, red in their low bytes; canvas colours hold red lowest.
        const std::uint32_t px = bitmap.getBits()[horizontal ? i : std::int64_t(i) * s.width];
        c->Brush->Color = TColor(RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF));
        // Each pixel becomes a one-pixel band that spans from..to across the strip.
        if (horizontal)
            c->FillRect(TRect(start + i, from, start + i + 1, to));
        else
            c->FillRect(TRect(from, start + i, to, start + i + 1));
    }
}

void GcComponent::doPaint(TCanvas* c)
{
    // The buffered path draws paint and overlay into the bitmap, then copies it onto the window in
    // one step.
    if (doubleBuffered && offscreen) {
        // The buffer takes the window's device pixel ratio, so that it shows as crisp as the
        // window itself.
        offscreen->SetDevicePixelRatio(c->UnitScale());
        TCanvas* off = offscreen->Canvas();
        paint(off);
        GCanvas overlay(off->Handle());
        paintOverlay(&overlay);
        c->Draw(0, 0, offscreen);
    } else {
        // Unbuffered, paint and overlay draw straight on the window canvas.
        GCanvas overlay(c->Handle());
        paint(c);
        paintOverlay(&overlay);
    }
}

// ---- Mouse ------------------------------------------------------------------------------------

bool GcComponent::isMouseDownPending() const
{
    // GetInputState first tells cheaply whether any mouse or keyboard input waits at all.
    return GetInputState() && PeekMouseMessage(host->Handle(), WM_LBUTTONDOWN);
}

bool GcComponent::captureMouse()
{
    // A second capture attempt changes nothing.
    if (mouseCaptured)
        return false;
    SetCapture(host->Handle());
    mouseCaptured = true;
    return true;
}

bool GcComponent::releaseMouse()
{
    // Cleared first: the release's WM_CAPTURECHANGED is then no capture taken away.
    if (mouseCaptured) {
        mouseCaptured = false;
        ReleaseCapture();
        trackMouseLeave();
    }
    return true;
}

void GcComponent::trackMouseLeave()
{
    TRACKMOUSEEVENT t;
    // Asks Windows for one leave notification when the pointer leaves the host.
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = host->Handle();
    TrackMouseEvent(&t);
}

bool GcComponent::setCursor(GMouseCursorIcon icon)
{
    // The icon is stored even when it cannot be shown; hostMouseMove shows it again on each move
    // only while cursorActive is set.
    cursorIcon = icon;
    if (!setCursorShape(icon))
        return false;
    cursorActive = true;
    return true;
}

bool GcComponent::setCursorShape(GMouseCursorIcon icon)
{
    // Indexed by the negated id: 0 is entry 0, -4 is entry 4 (IDC_HAND).
    static const unsigned ids[15] = {
        IDC_ARROW, IDC_APPSTARTING, IDC_ARROW, IDC_CROSS, IDC_HAND, IDC_HELP, IDC_IBEAM, IDC_NO,
        IDC_SIZEALL, IDC_SIZENESW, IDC_SIZENS, IDC_SIZENWSE, IDC_SIZEWE, IDC_UPARROW, IDC_WAIT,
    };
    // The range check keeps the index within 0 to 14; program cursors, 1 and above, are refused.
    if (icon > 0 || icon < -14)
        return false;
    HCURSOR cursor = LoadCursor(nullptr, ids[-icon]);
    if (!cursor)
        return false;
    SetCursor(cursor);
    return true;
}

bool GcComponent::registerDropTarget(GDropTarget* target)
{
    // A null target fails without touching the host.
    return target && target->registerWindow(host->Handle());
}

// ---- Template attributes ----------------------------------------------------------------------

bool GcComponent::readBoolAttribute(const TiXmlElement* element, const char* attribute, bool& value)
{
    const char* text = element ? element->Attribute(attribute) : nullptr;
    if (!text)
        return false;
    // Only these exact texts count, with letter case mattering.
    if (GString(text) == "true") {
        value = true;
        return true;
    }
    if (GString(text) == "false") {
        value = false;
        return true;
    }
    return false;
}

bool GcComponent::readIntAttribute(const TiXmlElement* element, const char* attribute, int& value)
{
    const char* text = element ? element->Attribute(attribute) : nullptr;
    if (!text || !*text)
        return false;
    // Answers true for any non-empty text, whatever the conversion gives.
    GString(text).toLong(value);
    return true;
}

bool GcComponent::readDoubleAttribute(const TiXmlElement* element, const char* attribute, double& value)
{
    const char* text = element ? element->Attribute(attribute) : nullptr;
    if (!text || !*text)
        return false;
    GString(text).toDouble(value);
    return true;
}

bool GcComponent::loadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names)
{
    if (!element)
        return false;
    // A duplicate name fails before any other attribute is read, though this component's name is
    // already set.
    if (const char* n = element->Attribute("name")) {
        name = n;
        if (names.contains(name)) {
            debugMessage(GString("[GUIDialog] Doubled component name: ") + name, "libs/GUI/GcComponent", 1470);
            return false;
        }
        names[name] = this;
    }
    if (const char* c = element->Attribute("caption"))
        setCaption(c);
    if (const char* h = element->Attribute("hint"))
        setHint(h);
    // Missing geometry attributes keep the current cached values.
    int l = left, t = top, w = width, h = height;
    readIntAttribute(element, "left", l);
    readIntAttribute(element, "top", t);
    readIntAttribute(element, "width", w);
    readIntAttribute(element, "height", h);
    readBoolAttribute(element, "ParentColor", parentColor);
    // The bounds go through setBounds, so the constraints clamp the template's size.
    setBounds(l, t, w, h);
    int prefWidth = 0, prefHeight = 0;
    readIntAttribute(element, "PrefWidth", prefWidth);
    readIntAttribute(element, "PrefHeight", prefHeight);
    // Both must be given and non-zero (a product test would let two large values wrap to 0).
    if (prefWidth != 0 && prefHeight != 0)
        setPreferredSize(GSize(prefWidth, prefHeight));
    return true;
}
