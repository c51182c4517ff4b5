// GcComponent: the base of every widget. Each component owns one host window control through
// which it shows, paints and receives the mouse; components own other components and sit in at
// most one container that lays them out, or directly on a window of the application.
#pragma once
#include "libs/GCL/GColor.h"
#include "libs/GCL/GMap.h"
#include "libs/GCL/GPoint.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GSize.h"
#include "libs/GCL/GString.h"

#include "platform/vcl/Controls.h"

#include <cstdint>
#include <set>

class GBitmap;
class GCanvas;
class GcComponent;
class GcContainer;
class GDropTarget;
class TiXmlElement;

// Minimum and maximum width and height of a widget. Clamping gives the minimum when a value is
// below it, else the maximum when above it, so the minimum wins when it exceeds the maximum.
struct GSizeConstraints {
    std::int32_t minWidth = 0;
    std::int32_t maxWidth = 0;
    std::int32_t minHeight = 0;
    std::int32_t maxHeight = 0;

    GSizeConstraints() = default;
    GSizeConstraints(std::int32_t minW, std::int32_t minH, std::int32_t maxW, std::int32_t maxH)
        : minWidth(minW), maxWidth(maxW), minHeight(minH), maxHeight(maxH) {}
    GSizeConstraints(const GSize& minimum, const GSize& maximum)
        : minWidth(minimum.width), maxWidth(maximum.width), minHeight(minimum.height), maxHeight(maximum.height) {}

    int clampWidth(int w) const { return w < minWidth ? minWidth : (w > maxWidth ? maxWidth : w); }
    int clampHeight(int h) const { return h < minHeight ? minHeight : (h > maxHeight ? maxHeight : h); }
    bool operator==(const GSizeConstraints& o) const
    {
        return minWidth == o.minWidth && maxWidth == o.maxWidth && minHeight == o.minHeight && maxHeight == o.maxHeight;
    }
    bool operator!=(const GSizeConstraints& o) const { return !(*this == o); }
};

// A cursor id: 0 and -1 to -14 are system cursors, 1 and above program cursors.
using GMouseCursorIcon = std::int8_t;

// Name to component, filled by the components of a dialog template as they read themselves.
using GDlgCompPtrMap = GMap<GString, GcComponent*>;

// A set of components that deletes every component still in it when it is destroyed; removing an
// element only takes it out.
class GcComponentSet : public std::set<GcComponent*> {
public:
    GcComponentSet() = default;
    ~GcComponentSet();
    // Deletes every component in the set; each is taken out before it is deleted.
    void deleteAll();
    GcComponentSet(const GcComponentSet&) = delete;
    GcComponentSet& operator=(const GcComponentSet&) = delete;
};

// The host window of a component: paints through it and routes its mouse and size events to it.
class XCustomControl : public TCustomControl {
public:
    explicit XCustomControl(GcComponent* component);
    ~XCustomControl() override;
    // Sets the window text.
    virtual void SetText(const GString& text);
    GcComponent* getComponent() const { return component; }

protected:
    void Paint() override;
    void CreateParams(TCreateParams& params) override;

private:
    friend class GcComponent;
    GcComponent* component;
};

class GcComponent {
public:
    // Registers with owner (which deletes this component with itself); owner may be null.
    explicit GcComponent(GcComponent* owner);
    virtual ~GcComponent();
    GcComponent(const GcComponent&) = delete;
    GcComponent& operator=(const GcComponent&) = delete;

    // ---- Virtual operations (the widget classes override them) ----
    virtual void setEnabled(bool e);
    virtual void disable() { setEnabled(false); }
    virtual void setCaption(const GString& text);
    virtual bool saveToXml() { return true; }
    // Reads the common attributes of a template element: name (entered into names; a name
    // already there fails), caption, hint, left/top/width/height, ParentColor, PrefWidth and
    // PrefHeight (only when both are non-zero).
    [[nodiscard]] virtual bool loadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names);
    virtual GSize getPreferredSize() { return preferredSize; }
    virtual void setPreferredSize(const GSize& size);
    virtual bool hasHeightForWidth() { return false; }
    virtual int widthForHeight(int) { return 0; }
    virtual int heightForWidth(int) { return 0; }
    virtual GSizeConstraints getConstraints() { return constraints; }
    virtual void setConstraints(const GSizeConstraints& c);
    // Preferred size and both limits become size.
    virtual void setFixedSize(const GSize& size);
    virtual void layoutChanged() {}
    virtual void setBackgroundColor(const GColor& color);
    // Offered every message of the host before the host's own procedure; true when handled.
    virtual bool handleMessage(TMessage&) { return false; }
    // Fills the client area with the effective background colour.
    virtual void paint(TCanvas* canvas);
    virtual void paintOverlay(GCanvas*) {}
    virtual void resized() {}
    virtual void mouseDown(TShiftState shift, const GPoint& p);
    virtual void mouseUp(TShiftState shift, const GPoint& p);
    virtual void doubleClick() {}
    virtual void mouseMove(TShiftState, const GPoint&) {}
    virtual void click(TShiftState, const GPoint&) {}
    virtual void mouseEnter() {}
    virtual void mouseLeave() { mouseOver = false; }
    // The capture this component held went to another window (a modal window or a popup opened,
    // the program lost the activation): its press ends without a release. By default the
    // pointer counts as gone.
    virtual void captureLost();
    virtual void visibilityChanged() {}
    virtual void enabledChanged() {}

    // ---- Ownership ----
    GcComponent* getOwner() const { return owner; }
    void setOwner(GcComponent* newOwner);
    void addOwnedComponent(GcComponent* c) { ownedComponents.insert(c); }
    void removeOwnedComponent(GcComponent* c) { ownedComponents.erase(c); }
    bool ownsComponent(GcComponent* c) const { return ownedComponents.count(c) != 0; }

    // ---- Placement ----
    GcContainer* getParent() const { return parent; }
    void setParent(GcContainer* container);
    TWinControl* getParentWindow() const { return parentWindow; }
    void setParentWindow(TWinControl* window);
    std::int8_t getBorderRegion() const { return borderRegion; }
    void setBorderRegion(std::int8_t region);

    // ---- Geometry ----
    void setBounds(int left, int top, int width, int height);
    void setPosition(int left, int top);
    void setPosition(const GPoint& p) { setPosition(p.x, p.y); }
    void setSize(int width, int height);
    void setSize(const GSize& s) { setSize(s.width, s.height); }
    void setWidth(int width);
    void moveUpBy(int pixels);
    GSize getSize() const;
    int getWidth() const;
    int getHeight() const;
    int getLeft() const;
    int getTop() const;
    GPoint getPosition() const { return GPoint(left, top); }
    GRect getBoundsRect() const { return GRect(left, top, left + width, top + height); }
    GRect getClientRect() const;
    GPoint clientToScreen(const GPoint& p) const;

    // ---- State ----
    void setVisible(bool v);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    bool isVisible() const { return visible; }
    bool isEnabled() const { return enabled; }
    GString getCaption() const { return caption; }
    const GString& getHint() const { return hint; }
    void setHint(const GString& text);
    void setFocus();
    bool hasFocus() const;
    void invalidate();
    void update();
    void repaint();
    const GString& getName() const { return name; }
    void setName(const GString& n) { name = n; }

    // ---- Colour ----
    void setParentColor(bool p) { parentColor = p; }
    bool getParentColor() const { return parentColor; }
    // The parent container's effective colour while parentColor is set and there is a parent,
    // else the own colour.
    GColor getBackgroundColor() const;

    // ---- Painting ----
    void setDoubleBuffered(bool on);
    bool isDoubleBuffered() const { return doubleBuffered; }
    // A drawing wrapper on the host's canvas, kept and owned by the component.
    GCanvas* getCanvas();
    // Paints one rectangle per pixel of the bitmap's first row (horizontal) or first column,
    // each from..to across the band, starting at start along it.
    void drawGradientStrip(bool horizontal, const GBitmap& bitmap, int from, int to, int start);
    // The painting path, called by the host's Paint.
    void doPaint(TCanvas* canvas);

    // ---- Mouse ----
    // Takes the mouse capture; false when this component holds it already.
    bool captureMouse();
    // Gives the capture back (when held) and asks for a leave notification; always true.
    bool releaseMouse();
    void trackMouseLeave();
    bool isMouseOver() const { return mouseOver; }
    // Whether a left-button press on the component waits in the input queue (it stays there):
    // long loops poll it to stop early when the user clicks the component.
    bool isMouseDownPending() const;
    bool isMouseCaptured() const { return mouseCaptured; }
    // Stores the cursor and shows it at once; false (cursorActive unchanged) for an unknown id.
    bool setCursor(GMouseCursorIcon icon);
    // Shows a system cursor by id (0 and -1 to -14); false for any other id.
    static bool setCursorShape(GMouseCursorIcon icon);
    // Registers the drop target for the host window; its answer.
    [[nodiscard]] bool registerDropTarget(GDropTarget* target);

    // ---- Template attributes ----
    // "true" or "false" exactly: the value and true; anything else leaves the value, false.
    static bool readBoolAttribute(const TiXmlElement* element, const char* attribute, bool& value);
    // Absent or empty leaves the value and answers false; otherwise the text as C atol reads it.
    static bool readIntAttribute(const TiXmlElement* element, const char* attribute, int& value);
    // As readIntAttribute, with the text read as C atof reads it.
    static bool readDoubleAttribute(const TiXmlElement* element, const char* attribute, double& value);

    XCustomControl* getHost() const { return host; }

    // A free number for the application's use.
    int tag = 0;

protected:
    friend class XCustomControl;
    friend class GcContainer;

    GcComponent* owner;
    GcContainer* parent = nullptr;
    TWinControl* parentWindow = nullptr;
    GCanvas* canvas = nullptr;
    std::int8_t borderRegion = 1;
    XCustomControl* host = nullptr;
    bool enabled = true;
    bool visible = true;
    GString caption;
    GString hint;
    int left = 0, top = 0, width = 0, height = 0;
    TWndMethod oldWindowProc;
    bool mouseCaptured = false;
    GString name = "Unnamed";
    GSize preferredSize;
    GSizeConstraints constraints = GSizeConstraints(0, 0, 65536, 65536);
    bool doubleBuffered = false;
    bool captureOnPress = true;
    TBitmap* offscreen = nullptr;
    bool mouseOver = false;
    bool leaveTrackingArmed = false;
    bool hoverTracking = true;
    GcComponentSet ownedComponents;
    GColor backgroundColor = GColor(255, 255, 255, 255);
    bool parentColor = true;
    bool cursorActive = true;
    GMouseCursorIcon cursorIcon = 0;

private:
    friend class GcEventGuard;
    // While a host event runs, the flag of the innermost one; the destructor raises it, so that
    // an event whose handler deleted the component makes no further call on it.
    bool* deletedDuringEvent = nullptr;

    void windowProc(TMessage& message);
    void hostMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void hostMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void hostMouseMove(TShiftState shift, int x, int y);
    void hostResize();
};
