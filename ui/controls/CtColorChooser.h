// CtColorChooser: a skinned button that shows a colour as a swatch painted into its "Color"
// button phases; a click lets the user choose another in the colour dialog.
#pragma once
#include "libs/GCL/GFunctor.h"
#include "libs/GUI/GcButton.h"

#include <cstdint>
#include <functional>

class GButtonPhases;
class GSkin;
class CtColorChooser;

using CbCtColorChooser = GFunctorBase1_void<CtColorChooser*>;

class CtColorChooser : public GcButton {
public:
    // Drawn from a copy of the skin's "Color" phase set (the tool-bar buttons' skin); without
    // a skin or such a set it falls back to the framed look with the swatch's colour unseen.
    CtColorChooser(GcComponent* owner, const GSkin* skin);
    ~CtColorChooser() override;

    // The colour as 0x00RRGGBB; 0 until set.
    std::uint32_t getColor() const { return color; }
    // Stores the colour, paints it into every phase and repaints the button.
    void setColor(std::uint32_t rgb);
    // Called with the button after each use of the dialog; owned, replacing (and deleting) the
    // previous one.
    void setListener(CbCtColorChooser* listener);

    // How the swatch shows a colour (the display's gamma, say); the colour the chooser holds and
    // hands on stays unmapped. Empty: shown as it is.
    void setSwatchMapping(std::function<std::uint32_t(std::uint32_t)> mapping);

    // The swatch: columns 6 to 24 of rows 4 to 18 of each phase take the colour as it is, within
    // the well of a smaller phase (up to 7 columns from its right edge, 6 rows from its bottom).
    static void paintSwatch(GButtonPhases& set, std::uint32_t rgb);

    // Shows the colour dialog on the button's colour; OK takes the chosen colour. The listener
    // runs afterwards whatever the answer.
    void onClick(GcButton* = nullptr);

    std::uint32_t color = 0;
    std::function<std::uint32_t(std::uint32_t)> swatchMapping;
    GButtonPhases* ownPhases = nullptr;
    CbCtColorChooser* listener = nullptr;
};
