// GcTrackBar: slider with bitmap rail and thumb, mouse, keys, wheel and a default position.
#include "libs/GUI/GcTrackBar.h"

#include "libs/GUI/GBitmap.h"
#include "platform/win32/Resources.h"

#include <cstdint>
#include <utility>

namespace {

// Used for the geometry when the thumb bitmap could not be loaded, so the range still maps onto
// pixels.
const int kDefaultThumbWidth = 13;

// A bitmap resource of the program as a 32-bit bitmap; null when missing.
GBitmap* loadBitmapResource(const char* name)
{
    const auto image = pmwin32::LoadBitmap(nullptr, name);
    // A missing or empty resource answers null; otherwise a new GBitmap is built from its pixels,
    // and the caller deletes it.
    if (!image || image->width <= 0 || image->height <= 0)
        return nullptr;
    return new GBitmap(image->pixels.data(), image->width, image->height, GRect(0, 0, image->width, image->height));
}

// Copies a block of the bitmap's columns into the canvas, stretched across w columns.
void copyColumns(TCanvas* c, const GBitmap& b, int srcX, int srcW, int destX, int destY, int destW)
{
    const GSize s = b.getSize();
    // Nothing is drawn for an empty source or destination; the full bitmap height is always
    // copied.
    if (destW <= 0 || srcW <= 0)
        return;
    StretchDIBits(c->Handle(), destX, destY, destW, s.height, srcX, 0, srcW, s.height, b.getBits(), &b.getHeader(),
                  DIB_RGB_COLORS, SRCCOPY);
}

} // namespace

GcTrackBar::GcTrackBar(GcComponent* owner) : GcComponent(owner), buffer(new TBitmap)
{
    // The rail and thumb may stay null; paint skips whichever is missing.
    buffer->SetPixelFormat(pf32bit);
    rail = loadBitmapResource("BMP_TRACKBAR_RAIL");
    thumb = loadBitmapResource("BMP_TRACKBAR_THUMB");
}

GcTrackBar::~GcTrackBar()
{
    delete onChange;
    delete rail;
    delete thumb;
    delete buffer;
}

void GcTrackBar::setOnChange(CbGcTrackBar* callback)
{
    // The track bar owns the callback and deletes it in its destructor.
    replaceOwned(onChange, callback);
}

void GcTrackBar::setGradientThumb(bool on)
{
    gradientLook = on;
    // The old thumb is deleted after the new one is swapped in; thumbX keeps its value until the
    // next placeThumb.
    delete std::exchange(thumb, loadBitmapResource(on ? "BMP_TRACKBAR_THUMB_GRAD" : "BMP_TRACKBAR_THUMB"));
    invalidate();
}

void GcTrackBar::notify(bool tracking)
{
    if (onChange)
        (*onChange)(this, tracking);
}

// ---- Geometry -------------------------------------------------------------------------------------

int GcTrackBar::thumbWidth() const
{
    return thumb ? thumb->getSize().width : kDefaultThumbWidth;
}

int GcTrackBar::travel() const
{
    return getWidth() - thumbWidth();
}

void GcTrackBar::placeThumb()
{
    // The span and the product are computed in 64 bits, so a range such as INT_MIN..INT_MAX cannot
    // overflow. Example: range 0..100, width 113, thumb 13 gives room 100; position 50 gives
    // thumbX 50.
    const std::int64_t span = std::int64_t(maximum) - minimum;
    const int room = travel();
    thumbX = (span > 0 && room > 0) ? int((std::int64_t(position) - minimum) * room / span) : 0;
    // The thumb is always drawn 2 pixels below the top.
    thumbY = 2;
}

int GcTrackBar::valueAtPixel(int x) const
{
    const std::int64_t span = std::int64_t(maximum) - minimum;
    const int room = travel();
    if (span <= 0 || room <= 0)
        return minimum;
    // Integer division truncates: x 25 with span 100 over room 200 gives 12.
    return int(std::int64_t(x) * span / room + minimum);
}

void GcTrackBar::setPosition(int value, bool notifyChange)
{
    if (value > maximum)
        value = maximum;
    if (value < minimum)
        value = minimum;
    // An unchanged clamped value returns early, with no repaint and no callback.
    if (value == position)
        return;
    position = value;
    placeThumb();
    repaint();
    if (notifyChange)
        notify(false);
}

void GcTrackBar::moveThumbTo(int mouseX)
{
    const int tw = thumbWidth();
    // The thumb is centred under the pointer, then kept inside: width 113, thumb 13, pointer 110
    // gives x 104, which is pulled back to 100.
    int x = mouseX - tw / 2;
    if (x < 0)
        x = 0;
    if (x + tw >= getWidth())
        x = std::max(0, getWidth() - tw);
    // thumbX follows the pointer pixel by pixel even when the value stays the same; notify(true)
    // fires only on a value change.
    thumbX = x;
    const int v = valueAtPixel(x);
    if (v == position)
        return;
    position = v;
    repaint();
    notify(true);
}

// ---- Mouse, keys, wheel ---------------------------------------------------------------------------

void GcTrackBar::mouseDown(TShiftState shift, const GPoint& p)
{
    if (shift & ssDouble)
        return;   // the double click itself restores the default
    if (!hasFocus())
        setFocus();
    captureMouse();
    moveThumbTo(p.x);
    // Records the value after the jump to the pressed point, not the value before the press.
    pressPosition = position;
}

void GcTrackBar::mouseMove(TShiftState shift, const GPoint& p)
{
    if (shift & ssLeft)
        moveThumbTo(p.x);
}

void GcTrackBar::mouseUp(TShiftState, const GPoint&)
{
    releaseMouse();
    // Every release reports tracking false, even when the value did not change.
    notify(false);
}

void GcTrackBar::captureLost()
{
    GcComponent::captureLost();
    notify(false);
}

void GcTrackBar::doubleClick()
{
    setPosition(defaultPosition, true);
}

bool GcTrackBar::handleMessage(TMessage& m)
{
    if (m.Msg == WM_KEYDOWN) {
        switch (m.WParam) {
        case VK_LEFT:
        case VK_DOWN:
            setPosition(position - 1, true);
            break;
        case VK_UP:
        case VK_RIGHT:
            setPosition(position + 1, true);
            break;
        default:
            // Other keys are left to the default handling.
            return false;
        }
        m.Result = 0;
        return true;
    }
    if (m.Msg == WM_MOUSEWHEEL) {
        // Each wheel message moves the value one step, whatever its size; a delta of 0 steps down.
        setPosition(GET_WHEEL_DELTA_WPARAM(m.WParam) < 1 ? position - 1 : position + 1, true);
        m.Result = 0;
        return true;
    }
    return false;
}

// ---- Template, size, painting ---------------------------------------------------------------------

bool GcTrackBar::loadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names)
{
    if (!GcComponent::loadFromXml(element, names))
        return false;
    // Position is neither clamped nor placed here; the thumb moves at the next resize.
    readIntAttribute(element, "Min", minimum);
    readIntAttribute(element, "Max", maximum);
    readIntAttribute(element, "Pos", position);
    // Without a DefPos attribute, the default follows the loaded position.
    if (!readIntAttribute(element, "DefPos", defaultPosition))
        defaultPosition = position;
    return true;
}

void GcTrackBar::resized()
{
    placeThumb();
    buffer->SetSize(getWidth(), getHeight());
}

void GcTrackBar::paint(TCanvas* canvas)
{
    const int W = getWidth(), H = getHeight();
    // The buffer takes the canvas scale on every paint, and its size is checked again before
    // drawing.
    buffer->SetDevicePixelRatio(canvas->UnitScale());
    if (buffer->Width() != W || buffer->Height() != H)
        buffer->SetSize(W, H);
    TCanvas* b = buffer->Canvas();
    if (gradientLook) {
        b->Brush->Style = bsSolid;
        for (int y = 0; y < H; ++y) {
            // d avoids a division by zero at height 1. With H 11, row 0 is 254 and row 10 is 219,
            // 222, 229.
            const int d = H > 1 ? H - 1 : 1;
            b->Brush->Color = TColor(RGB(254 + y * (219 - 254) / d, 254 + y * (222 - 254) / d, 254 + y * (229 - 254) / d));
            b->FillRect(TRect(0, y, W, y + 1));
        }
    } else {
        GcComponent::paint(b);
    }
    if (rail) {
        // The rail is drawn at y 7 in three pieces: the first 7 columns, column 6 stretched, then
        // columns 7 to 13 at W - 7. With W 100 the middle covers 86 columns; below W 14 the middle
        // is skipped and the caps overlap.
        copyColumns(b, *rail, 0, 7, 0, 7, 7);
        const int stop = std::max(7, W - 7);
        copyColumns(b, *rail, 6, 1, 7, 7, stop - 7);
        copyColumns(b, *rail, 7, 7, stop, 7, 7);
    }
    if (thumb)
        b->Draw(thumbX, thumbY, thumb);
    // The finished frame reaches the canvas in a single draw.
    canvas->Draw(0, 0, buffer);
}
