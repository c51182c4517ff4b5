/*
 * Keeps the gradient and colour hooks in function-local statics that the setters swap, each
 * answering the previous hook. The picker frames itself in black and lets the drawing hook fill
 * the interior inset by one pixel; a click runs the chooser hook, then repaints whatever it
 * answered.
 */
#include "libs/GUI/GcGradientPicker.h"

#include <utility>

namespace {
GradientPickerHooks& installedHooks()
{
    static GradientPickerHooks hooks;
    return hooks;
}
ColorPickerHook& installedColorHook()
{
    static ColorPickerHook hook;
    return hook;
}
} // namespace

GradientPickerHooks setGradientPickerHooks(GradientPickerHooks hooks)
{
    return std::exchange(installedHooks(), std::move(hooks));
}

const GradientPickerHooks& gradientPickerHooks()
{
    return installedHooks();
}

ColorPickerHook setColorPickerHook(ColorPickerHook hook)
{
    return std::exchange(installedColorHook(), std::move(hook));
}

const ColorPickerHook& colorPickerHook()
{
    return installedColorHook();
}

void GcGradientPicker::paint(TCanvas* canvas)
{
    canvas->Brush->Style = bsClear;
    canvas->Pen->Color = clBlack;
    canvas->Rectangle(TRect(0, 0, width, height));
    // An empty hook leaves just the frame, with nothing drawn inside.
    if (installedHooks().drawCurrent)
        installedHooks().drawCurrent(canvas->Handle(), 1, 1, width - 1, height - 1);
}

void GcGradientPicker::mouseDown(TShiftState, const GPoint&)
{
    if (installedHooks().chooseCurrent)
        installedHooks().chooseCurrent();
    repaint();
}
