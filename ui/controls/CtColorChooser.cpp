// The colour swatch button.
#include "ui/controls/CtColorChooser.h"

#include "libs/GUI/GBitmap.h"
#include "libs/GUI/SkinModel.h"
#include "ui/controls/MyColorDialog.h"

#include <algorithm>

CtColorChooser::CtColorChooser(GcComponent* owner, const GSkin* skin) : GcButton(owner)
{
    if (skin)
        ownPhases = GButtonPhases::clone(skin->getButtonPhases("Color"));
    if (ownPhases) {
        paintSwatch(*ownPhases, color);
        setPhases(ownPhases);
    }
    setOnClick(new GFunctor1_void<CtColorChooser, GcButton*>(this, &CtColorChooser::onClick));
}

CtColorChooser::~CtColorChooser()
{
    delete listener;
    listener = nullptr;
    setOnClick(nullptr);
    delete ownPhases;
}

void CtColorChooser::paintSwatch(GButtonPhases& set, std::uint32_t rgb)
{
    for (GBitmap* phase : set.phase) {
        if (!phase)
            continue;
        const GSize size = phase->getSize();
        std::uint32_t* bits = phase->getBits();
        // The well keeps the face's frame on every side: a face narrower than the 31 pixels the
        // well was drawn for ends it as far from the right edge as it starts from the left.
        for (int y = 4; y <= std::min(18, size.height - 6); ++y)
            for (int x = 6; x <= std::min(24, size.width - 7); ++x)
                bits[std::size_t(y) * std::size_t(size.width) + std::size_t(x)] = rgb & 0xFFFFFFu;
    }
}

void CtColorChooser::setColor(std::uint32_t rgb)
{
    color = rgb & 0xFFFFFFu;
    if (ownPhases)
        paintSwatch(*ownPhases, swatchMapping ? swatchMapping(color) : color);
    repaint();
}

void CtColorChooser::setSwatchMapping(std::function<std::uint32_t(std::uint32_t)> mapping)
{
    swatchMapping = std::move(mapping);
    setColor(color);
}

void CtColorChooser::setListener(CbCtColorChooser* l)
{
    if (l == listener)
        return;
    delete listener;
    listener = l;
}

void CtColorChooser::onClick(GcButton*)
{
    {
        TMyColorDialog dialog(nullptr);
        dialog.Color = swapRedBlue(color);
        if (dialog.ShowModal() == mrOk)
            setColor(swapRedBlue(dialog.Color));
    }
    if (listener)
        (*listener)(this);
}
