// Text widgets: a wrapped block of text, a bold one-line label, a clickable text link and a web
// or mail link shown through a VCL label.
#pragma once
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GPtrOwnerVector.h"
#include "libs/GUI/GcComponent.h"

#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <functional>

// One word of a text block, or a line break; extents measured when the text is set.
struct TextSegment {
    enum Kind : std::uint8_t { Word = 0, LineBreak = 1 };
    std::uint8_t kind = Word;
    GString text;
    int width = 0;
    int height = 0;
};

class TextSegmentVector : public GPtrOwnerVector<TextSegment> {};

// Static text of several lines, wrapped at blanks to the width the layout gives it.
class GcTextBlock : public GcComponent {
public:
    explicit GcTextBlock(GcComponent* owner);
    void setCaption(const GString& text) override;
    bool hasHeightForWidth() override { return true; }
    int widthForHeight(int) override { return 230; }
    int heightForWidth(int w) override;
    void paint(TCanvas* canvas) override;
    const TextSegmentVector& getSegments() const { return segments; }

private:
    // Walks the words for the width, calling place for each with its top-left corner; answers
    // the height the text takes.
    int layout(TCanvas* canvas, int availableWidth, const std::function<void(const TextSegment&, int, int)>& place) const;
    TextSegmentVector segments;
};

// A one-line bold caption, rendered once into a bitmap.
class GcLabel : public GcComponent {
public:
    explicit GcLabel(GcComponent* owner);
    ~GcLabel() override;
    void setCaption(const GString& text) override;
    void paint(TCanvas* canvas) override;
    const GString& getText() const { return text; }
    TBitmap* getImage() const { return image; }

protected:
    GString text;
    TBitmap* image = nullptr;
};

class GcTextLink;
using CbGcTextLink = GFunctorBase1_void<GcTextLink*>;

// A line of text that highlights under the pointer and calls back when clicked.
class GcTextLink : public GcComponent {
public:
    explicit GcTextLink(GcComponent* owner);
    ~GcTextLink() override;
    void setOnClick(CbGcTextLink* callback);
    GSize getPreferredSize() override;
    void paint(TCanvas* canvas) override;
    void click(TShiftState shift, const GPoint& p) override;
    void mouseEnter() override;
    void mouseLeave() override;

    GString fontName = "Arial";
    int fontSize = 9;
    TFontStyles fontStyle = fsBold;
    TColor textColor = TColor(RGB(64, 64, 64));
    TColor background = TColor(RGB(248, 248, 248));
    TColor hoverBackground = TColor(RGB(177, 180, 185));

private:
    void applyFont(TCanvas* canvas) const;
    CbGcTextLink* onClick = nullptr;
};

class GcWebLink;

// The VCL label of a web link: blue, with a hand cursor; a click opens the link.
class TWebLink : public TLabel {
public:
    explicit TWebLink(GcWebLink* link);
    GcWebLink* getLink() const { return link; }

private:
    GcWebLink* link;
};

// A label whose text is a web or mail address; clicking it opens the address.
class GcWebLink : public GcLabel {
public:
    explicit GcWebLink(GcComponent* owner);
    ~GcWebLink() override;
    void setCaption(const GString& text) override;
    void resized() override;
    const GString& getLinkText() const { return linkText; }
    TWebLink* getLabel() const { return label; }
    // Opens the address in the desktop's handler when it is an http, https or mailto address;
    // any other text is ignored.
    void open();

private:
    GString linkText;
    TWebLink* label;
};
