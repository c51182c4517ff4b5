// Text widgets: wrapped text block, bitmap label, text link and web link.
#include "libs/GUI/GcText.h"

#include "libs/GUI/GuiContext.h"

#include "platform/vcl/LinkOpener.h"

#include <algorithm>

namespace {
// One size is used for measuring segments in setCaption and for laying out and painting them, so
// the measured widths match what is drawn.
const int kBlockFontSize = 10;

void fillRect(TCanvas* c, const TRect& r, TColor color)
{
    c->Brush->Style = bsSolid;
    c->Brush->Color = color;
    c->FillRect(r);
}
} // namespace

// ---- GcTextBlock ------------------------------------------------------------------------------

GcTextBlock::GcTextBlock(GcComponent* owner) : GcComponent(owner)
{
    setDoubleBuffered(true);
    // Parked, the block's canvas can measure text before the block is laid out anywhere.
    if (guiContext().parkingWindow)
        setParentWindow(guiContext().parkingWindow);
}

// Splits the text into words and measures each one once on the host canvas; a LineBreak segment
// ends every paragraph, the last included, so "a b\nc" yields a, b, break, c, break.
void GcTextBlock::setCaption(const GString& text)
{
    TCanvas* c = host->Canvas;
    c->Font->Size = kBlockFontSize;
    segments.clear();
    for (const GString& paragraph : text.split("\n")) {
        for (const GString& word : paragraph.split(" ")) {
            auto* s = new TextSegment;
            s->text = word;
            const TSize extent = c->TextExtent(word.c_str());
            s->width = extent.cx;
            s->height = extent.cy;
            segments.push_back(s);
        }
        auto* br = new TextSegment;
        br->kind = TextSegment::LineBreak;
        segments.push_back(br);
    }
    GcComponent::setCaption(text);
    layoutChanged();
}

// Places each word at the current pen and wraps before a word that would pass availableWidth, but
// never before a line's first word, so an over-long word stays alone on its line. Words are
// separated by one space width, and the total height is answered; e.g. two words of width 40 with
// a space of 4 and availableWidth 80 give 44 + 40 = 84 > 80, so the second word wraps onto a
// second line.
int GcTextBlock::layout(TCanvas* c, int availableWidth,
                        const std::function<void(const TextSegment&, int, int)>& place) const
{
    c->Font->Size = kBlockFontSize;
    const int gap = c->TextWidth(" ");
    int x = 0, y = 0, lineHeight = 0;
    bool lineHoldsWord = false;
    for (const TextSegment* s : segments) {
        if (s->kind == TextSegment::LineBreak) {
            y += lineHeight;
            lineHeight = 0;
            x = 0;
            lineHoldsWord = false;
            continue;
        }
        if (lineHoldsWord && x + s->width > availableWidth) {
            y += lineHeight;
            lineHeight = 0;
            x = 0;
        }
        if (place)
            place(*s, x, y);
        lineHeight = std::max(lineHeight, s->height);
        x += s->width + gap;
        lineHoldsWord = true;
    }
    return y + lineHeight;
}

int GcTextBlock::heightForWidth(int w)
{
    // A layout pass without a placement callback only measures.
    return layout(host->Canvas, w, nullptr);
}

void GcTextBlock::paint(TCanvas* canvas)
{
    canvas->Font->Size = kBlockFontSize;
    fillRect(canvas, TRect(0, 0, width, height), TColor(getBackgroundColor().toColorRef()));
    layout(canvas, width, [canvas](const TextSegment& s, int x, int y) { canvas->TextOut(x, y, s.text.c_str()); });
}

// ---- GcLabel ------------------------------------------------------------------------------------

GcLabel::GcLabel(GcComponent* owner) : GcComponent(owner) {}

GcLabel::~GcLabel()
{
    delete image;
}

void GcLabel::setCaption(const GString& caption)
{
    text = caption;
    // Renders the caption once into an offscreen bitmap that is 6 pixels wider than the text, with
    // a 3-pixel margin on each side; paint only draws that bitmap.
    auto* bitmap = new TBitmap;
    TCanvas* c = bitmap->Canvas();
    c->Font->Name = "Arial";
    c->Font->Size = -11;
    c->Font->Style = fsBold;
    const TSize extent = c->TextExtent(text.c_str());
    setSize(extent.cx + 6, extent.cy);
    bitmap->SetSize(extent.cx + 6, extent.cy);
    c = bitmap->Canvas();
    fillRect(c, TRect(0, 0, extent.cx + 6, extent.cy), TColor(RGB(230, 233, 240)));
    c->Brush->Style = bsClear;
    c->Font->Color = TColor(RGB(68, 74, 96));
    c->TextOut(3, 0, text.c_str());
    // The previous bitmap is freed only after the new one is ready.
    delete image;
    image = bitmap;
    invalidate();
}

void GcLabel::paint(TCanvas* canvas)
{
    if (image)
        canvas->Draw(0, 0, image);
}

// ---- GcTextLink ---------------------------------------------------------------------------------

GcTextLink::GcTextLink(GcComponent* owner) : GcComponent(owner)
{
    setDoubleBuffered(true);
    setCursor(-4);
}

GcTextLink::~GcTextLink()
{
    delete onClick;
}

void GcTextLink::setOnClick(CbGcTextLink* callback)
{
    replaceOwned(onClick, callback);
}

void GcTextLink::applyFont(TCanvas* c) const
{
    c->Font->Color = textColor;
    c->Font->Name = fontName.c_str();
    c->Font->Style = fontStyle;
    c->Font->Size = fontSize;
}

GSize GcTextLink::getPreferredSize()
{
    applyFont(host->Canvas);
    // Measured with the link's own font applied to the host canvas, so the preferred size fits the
    // caption exactly.
    const TSize extent = host->Canvas->TextExtent(caption.c_str());
    return GSize(extent.cx, extent.cy);
}

void GcTextLink::paint(TCanvas* canvas)
{
    fillRect(canvas, TRect(0, 0, width, height), isMouseOver() ? hoverBackground : background);
    canvas->Brush->Style = bsClear;
    applyFont(canvas);
    canvas->TextOut(0, 0, caption.c_str());
    // Leaves the brush solid again after the transparent text.
    canvas->Brush->Style = bsSolid;
}

void GcTextLink::click(TShiftState, const GPoint&)
{
    if (onClick)
        (*onClick)(this);
}

void GcTextLink::mouseEnter()
{
    invalidate();
}

void GcTextLink::mouseLeave()
{
    GcComponent::mouseLeave();
    invalidate();
}

// ---- TWebLink and GcWebLink -----------------------------------------------------------------------

TWebLink::TWebLink(GcWebLink* owner) : link(owner)
{
    Font.Style = 0;
    Font.Color = clBlue;
    Font.Size = -11;
    Font.Name = "MS Sans Serif";
    ParentFont = false;
    ApplyFont();
    SetCursor(crHandPoint);
    // Checks link so that a label with a null owner ignores clicks.
    OnClick = [this](TWinControl*) {
        if (link)
            link->open();
    };
}

GcWebLink::GcWebLink(GcComponent* owner) : GcLabel(owner), label(new TWebLink(this))
{
    // Parented to the host window so the label draws inside the widget; resized() keeps it
    // covering the widget, and the destructor deletes it.
    label->SetParent(host);
}

GcWebLink::~GcWebLink()
{
    delete label;
}

void GcWebLink::setCaption(const GString& text)
{
    linkText = text;
    // Kept so that open() passes exactly the text that is shown.
    label->SetText(text.c_str());
}

void GcWebLink::resized()
{
    // Keeps the native label over the whole widget, so a click anywhere on it reaches open().
    label->SetBounds(0, 0, getWidth(), getHeight());
}

void GcWebLink::open()
{
    // Only web and mail addresses go to the desktop: a link's text never names a program or a
    // local file to start.
    pmvcl::openLink(linkText.c_str());
}
