// Buttons of the skinned non-client area: plain objects, not windows. The form places them in
// window coordinates, hit-tests them, tracks hover and press over them and has them draw.
#pragma once
#include "libs/GCL/GPoint.h"
#include "libs/GCL/GVector.h"
#include "libs/GCL/GString.h"

#include <functional>
#include <memory>

class GButtonPhases;
class TBitmap;
class TCanvas;
class TPopupMenu;

class NcButton {
public:
    NcButton() = default;
    virtual ~NcButton() = default;
    NcButton(const NcButton&) = delete;
    NcButton& operator=(const NcButton&) = delete;

    // Draws the button for its state with its top-left corner at its position moved by offset.
    virtual void Draw(TCanvas* canvas, bool activeLook, GPoint offset) = 0;

    // Visible and the window point lies on the button.
    bool contains(GPoint p) const
    {
        return visible && p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    void setPosition(GPoint p)
    {
        x = p.x;
        y = p.y;
    }
    void setVisible(bool v) { visible = v; }

    // Called when the button is released over itself; empty means no action.
    std::function<void(NcButton*)> onClick;
    int state = 0;   // 0 normal, 1 pressed, 2 mouse over
    bool visible = true;
    int x = 0, y = 0;
    int width = 0, height = 0;
    TPopupMenu* popupMenu = nullptr;   // menu-bar buttons: the popup the button opens
};

// A button drawn from a set of skin phases; as large as the set's normal phase.
class NcGcButton : public NcButton {
public:
    explicit NcGcButton(GButtonPhases* phases);
    // A null set changes nothing.
    void setPhases(GButtonPhases* phases);
    void Draw(TCanvas* canvas, bool activeLook, GPoint offset) override;

    GButtonPhases* phases = nullptr;
};

// A menu-bar button: its text in 12-pixel Arial on a flat or rounded background.
class NcTextButton : public NcButton {
public:
    explicit NcTextButton(const GString& text);
    ~NcTextButton() override;
    void setText(const GString& text);
    void Draw(TCanvas* canvas, bool activeLook, GPoint offset) override;

    GString text;
    // The character of text that is the menu's access key (underlined), or -1.
    int accessIndex = -1;
    char accessKey = 0;   // upper case; 0 for none
    std::unique_ptr<TBitmap> image;
    int textMarginX = 6;
    int textMarginY = 0;
};

// The buttons of a form; with owns set, clearing or destroying the vector deletes them.
class NcButtonVector : public GVector<NcButton*> {
public:
    explicit NcButtonVector(bool ownsButtons) : owns(ownsButtons) {}
    NcButtonVector(const NcButtonVector&) = delete;
    NcButtonVector& operator=(const NcButtonVector&) = delete;
    ~NcButtonVector() { clear(); }
    void clear()
    {
        if (owns)
            for (NcButton* b : *this)
                delete b;
        GVector<NcButton*>::clear();
    }

    const bool owns;
};
