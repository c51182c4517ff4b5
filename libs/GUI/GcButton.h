// GcButton: the toolkit's push button, framed (skin frame, gradient face, caption, optional icon)
// or a picture per state from a button phase set; it can toggle or latch in a radio group.
#pragma once
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GVector.h"
#include "libs/GUI/GcComponent.h"

#include <cstdint>

class GButtonPhases;
class GcButton;
class GcButtonGroup;
class TGraphic;

using CbGcButton = GFunctorBase1_void<GcButton*>;
using GcButtonVector = GVector<GcButton*>;

class GcButton : public GcComponent {
public:
    enum State : std::uint8_t { Normal = 0, MouseOver = 1, Pressed = 2, Down = 3 };

    explicit GcButton(GcComponent* owner);
    ~GcButton() override;

    void setOnClick(CbGcButton* callback);
    void setOnMouseEnter(CbGcButton* callback);
    // Picture look: the button takes the size of the set's first phase. Null is ignored.
    void setPhases(GButtonPhases* set);
    // Framed look with this caption; neither repaints nor sets the window text.
    void setCaption(const GString& text) override;
    const GString& getText() const { return text; }
    // Drawn left of the caption in the framed look; not owned.
    void setIcon(TGraphic* picture);
    void setToggle(bool on) { toggle = on; }
    void setClickOnPress(bool on) { clickOnPress = on; }
    void setKeyCode(int code) { keyCode = code; }
    int getKeyCode() const { return keyCode; }
    // Joins the group (appended; turns toggling off), leaving the one it was in; null leaves it.
    void setGroup(GcButtonGroup* g);
    GcButtonGroup* getGroup() const { return group; }
    bool isDown() const { return state == Down; }
    bool isFramed() const { return framed; }
    std::uint8_t getState() const { return state; }
    // Latches or releases the button (the others of its group are released); no callback.
    void setDown(bool down);
    // A click from program code: latches the button and runs onClick, whatever the button's
    // enabled state; nothing when it is down already.
    void press();

    [[nodiscard]] bool loadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names) override;
    bool handleMessage(TMessage& m) override;
    void paint(TCanvas* canvas) override;
    void mouseDown(TShiftState shift, const GPoint& p) override;
    void mouseUp(TShiftState shift, const GPoint& p) override;
    void doubleClick() override {}
    void mouseMove(TShiftState shift, const GPoint& p) override;
    void mouseEnter() override;
    void mouseLeave() override;
    void enabledChanged() override;

private:
    friend class GcButtonGroup;
    bool inside(const GPoint& p) const { return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height; }
    void setState(std::uint8_t s);
    void paintFramed(TCanvas* canvas);

    bool framed = true;
    std::uint8_t state = Normal;
    GButtonPhases* phases = nullptr;
    GString text;
    GcButtonGroup* group = nullptr;
    int keyCode = 0;
    bool toggle = false;
    bool clickOnPress = false;
    CbGcButton* onClick = nullptr;
    CbGcButton* onMouseEnter = nullptr;
    TGraphic* icon = nullptr;
};

// Buttons of which at most one is latched. Owned jointly by its buttons: it deletes itself when
// its last button leaves; deleted first, it takes itself out of every button.
class GcButtonGroup {
public:
    GcButtonGroup() = default;
    virtual ~GcButtonGroup();
    GcButtonGroup(const GcButtonGroup&) = delete;
    GcButtonGroup& operator=(const GcButtonGroup&) = delete;

    void add(GcButton* button) { buttons.push_back(button); }
    // Takes the first occurrence out; an emptied group deletes itself.
    void remove(GcButton* button);
    // Every other button goes to the normal state; those that changed repaint.
    void releaseOthers(GcButton* button);
    const GcButtonVector& getButtons() const { return buttons; }

private:
    GcButtonVector buttons;
};
