// The gradient hooks' installer.
#include "dialogs/gradients/GradientHooks.h"

#include "dialogs/gradients/TGradientDialog.h"
#include "libs/GUI/GcGradientPicker.h"
#include "ui/Config.h"
#include "ui/GammaTables.h"
#include "ui/Gradients.h"

void installGradientPickerHooks()
{
    GradientPickerHooks hooks;
    // With no library nothing is drawn. Otherwise the current gradient is looked up by its index
    // in the library and drawn through the display-gamma tables.
    hooks.drawCurrent = [](HDC dc, int left, int top, int right, int bottom) {
        Gradients* library = theConfig.theGradients;
        if (library)
            library->draw(library->indexOf(theConfig.theCurrentGradient), dc, left, top, right, bottom,
                          &displayGammaTables());
    };
    hooks.chooseCurrent = [] {
        // The dialog has no owner. The hook answers false on Cancel and when the selected row
        // names no gradient; in both cases the current gradient stays as it was.
        TGradientDialog dialog(nullptr);
        if (dialog.ShowModal() != mrOk || !dialog.GetSelectedGradient())
            return false;
        theConfig.theCurrentGradient = dialog.GetSelectedGradient();
        return true;
    };
    (void)setGradientPickerHooks(std::move(hooks));
}

void removeGradientPickerHooks()
{
    (void)setGradientPickerHooks(GradientPickerHooks());
}

bool pickGradientColors(std::uint32_t colors[256])
{
    TGradientDialog dialog(nullptr);
    const Gradient* g = dialog.ShowModal() == mrOk ? dialog.GetSelectedGradient() : nullptr;
    if (!g)
        return false;
    // Multiplying by 257 spreads 0..255 evenly over 0..0xFFFF: 0 maps to 0, 128 to 32896 and 255
    // to 65535.
    for (std::uint32_t i = 0; i < 256; ++i)
        colors[i] = Gradients::colorAt(g, 0, 0xFFFF, i * 257);
    return true;
}
