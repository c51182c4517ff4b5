// Printing the layout's page: header and footer, each placed picture sent in bands of rows and
// scaled into its rectangle, each caption below its picture.
#include "manage/print/PrintLayout.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GUsageLog.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/picture/PictureServices.h"
#include "model/pixels/BlendModes.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/Printers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The text shown on the progress dialog while printing, followed by "...".
constexpr int kPrintText = 49401;   // "Print"
// Each band becomes one image on the page: bands of a few megabytes keep a printed PDF as small
// and as fast as the whole picture drawn at once, yet never need a second copy of a picture.
constexpr int kBandBytes = 4 << 20;

// Takes blue, green and red from the colour and keeps the destination's fourth byte: for
// destination 0xAA000000 and colour 0x11223344 the result is 0xAA223344.
inline std::uint32_t keepFourth(std::uint32_t destination, std::uint32_t colour)
{
    return (destination & 0xFF000000u) | (colour & 0x00FFFFFFu);
}

} // namespace

// A file picture's row is copied from its full-size buffer. An open picture's row starts from
// layer 0, then every visible layer above it is blended on in index order, so a later layer covers
// an earlier one. Parts of the destination that no source covers keep what the buffer already
// held.
void readPictureRow(const PrintImgDef& record, int row, std::uint32_t* destination)
{
    const int w = record.width(), h = record.height();
    if (row < 0 || row >= h || w <= 0)
        return;
    if (!record.isOpenPicture) {
        if (!record.pixels)
            return;
        // The row index is widened to size_t before it is multiplied by the width, so the offset
        // of a late row in a large picture does not overflow int.
        const auto* source = reinterpret_cast<const std::uint32_t*>(record.pixels.get()) + std::size_t(row) * w;
        for (int i = 0; i < w; ++i)
            destination[i] = keepFourth(destination[i], source[i]);
        return;
    }
    const PM::Picture* picture = record.picture;
    const PM::Layer* background = picture ? picture->layer(0) : nullptr;
    const PixMapARGB32* base = background ? background->pixMap() : nullptr;
    // A background shorter or narrower than the picture writes only the part it covers: n is the
    // smaller of the two widths.
    if (base && row < base->height()) {
        const std::uint32_t* source = base->row(row);
        const int n = std::min(w, base->width());
        for (int i = 0; i < n; ++i)
            destination[i] = keepFourth(destination[i], source[i]);
    }
    // The objects are flattened onto the row as they show: hidden ones not at all, and each
    // only inside the picture.
    for (int index = 1; picture && index < picture->layerCount(); ++index) {
        const PM::Layer* layer = picture->layer(index);
        if (!layer || !layer->isVisible())
            continue;
        const PixMapARGB32* map = layer->pixMap();
        if (!map)
            continue;
        const GPoint at = layer->position();
        // The layer's extent is limited to its pixel map, so a layer whose size exceeds its map
        // never reads past the map's rows or columns.
        const int lw = std::min(layer->width(), map->width()), lh = std::min(layer->height(), map->height());
        if (row < at.y || row >= at.y + lh)
            continue;
        const std::uint32_t* source = map->row(row - at.y);
        // The layer is clipped to the picture's columns. For at.x = -10, a layer 50 wide and w =
        // 30, i runs from 0 to 29 and reads source columns 10 to 39.
        const int first = std::max(0, at.x), last = std::min(w, at.x + lw);
        for (int i = first; i < last; ++i) {
            const std::uint32_t pixel = source[i - at.x];
            // A pixel with alpha 0 leaves the destination untouched, so the blend is not called
            // for it.
            if ((pixel >> 24) == 0)
                continue;
            // The backdrop is made opaque before blending. keepFourth then drops the blended
            // fourth byte, so the buffer's fourth byte stays as it was.
            const std::uint32_t blended =
                blendPixel(destination[i] | 0xFF000000u, pixel, layer->mixOp(), layer->transparency());
            destination[i] = keepFourth(destination[i], blended);
        }
    }
}

// Width 1000 gives 4194304 / 4000 = 1048 rows a band. A row wider than the band budget gives 0,
// which is raised to 1, so every band holds at least one row.
int PrintLayout::BandRows(int width)
{
    return width > 0 ? std::max(1, kBandBytes / (width * 4)) : 1;
}

const char* PrintLayout::FailureText(PrintResult result)
{
    switch (result) {
    case PrintResult::StartDocFailed: return "failed StartDoc";
    case PrintResult::StartPageFailed: return "failed StartPage";
    case PrintResult::EndPageFailed: return "failed EndPage";
    case PrintResult::EndDocFailed: return "failed EndDoc";
    default: return "";
    }
}

// Calls run in the order BeginDoc, StartPage, drawing, EndPage, EndDoc. A failed StartPage still
// ends the document, a failed EndPage aborts it, and each failure answers its own result without
// counting a page.
PrintLayout::PrintResult PrintLayout::PrintPage(TPrinter* printer, const std::string& docName,
                                                PM::OperationProgress* progress, GUsageLog* usage,
                                                bool singlePicture) const
{
    // The printer's page must be the very device the layout was measured on, since every rectangle
    // is in that device's pixels.
    if (!printer || !printer_ || &printer->Page() != printer_)
        return PrintResult::NoPrinter;
    if (!printer->BeginDoc(docName))
        return PrintResult::StartDocFailed;
    if (!printer->StartPage()) {
        printer->EndDoc();
        return PrintResult::StartPageFailed;
    }
    TPagePainter painter(*printer);
    if (progress) {
        progress->setCaption(LoadRStrG(kPrintText) + "...");
        // Each picture owns 100 steps of the progress: picture i reports from i * 100 up to i *
        // 100 + 100.
        progress->setMax(int(placed_.size()) * 100);
        progress->show();
    }
    // The painter's state is saved before the header, footer and captions change its font and
    // colour, and restored before the page ends.
    painter.Save();
    DrawHeaderAndFooter(painter);
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        // A picture that printPicture skips still gets its caption drawn below its rectangle.
        printPicture(painter, *placed_[i], progress, int(i) * 100);
        DrawCaption(painter, *placed_[i]);
    }
    painter.Restore();

    if (!printer->EndPage()) {
        printer->Abort();
        return PrintResult::EndPageFailed;
    }
    if (!printer->EndDoc())
        return PrintResult::EndDocFailed;
    // Only a page that reached the printer counts.
    if (usage)
        usage->count(singlePicture ? "PrintedSinglePicPages" : "PrintedMultiPicPages");
    return PrintResult::Printed;
}

void PrintLayout::DrawHeaderAndFooter(TPagePainter& painter) const
{
    if (!printer_)
        return;
    // The header and footer are laid out inside the margin rectangle in printer pixels, so the
    // scales passed below are 1.
    const TRect m = MarginRect();
    // The header from the margins' top, the footer's last line 4 pixels above their bottom.
    const struct {
        const LOGFONT& font;
        std::uint32_t color;
        int align;
        const std::string& text;
        bool atBottom;
    } bands[] = {{HeaderLogFont, HeaderColor, HeaderAlign, HeaderText, false},
                 {FooterLogFont, FooterColor, FooterAlign, FooterText, true}};
    for (const auto& band : bands) {
        const std::u16string text = BandText(band.text);
        // An empty header or footer text is skipped before any font is made for it.
        if (text.empty())
            continue;
        const std::unique_ptr<TextMeasure> measure = measureFont(band.font, *printer_);
        painter.SetFont(TPageFont(band.font, *printer_));
        painter.SetTextColor(band.color);
        const int x = AlignedX(band.align, m.Left, m.Right);
        // The footer's block is measured first. Its top is that height above the margins' bottom,
        // so its last line ends there.
        const int top =
            band.atBottom ? m.Bottom - MeasureTextBlock(text, *measure, 1, 1, m.Left, m.Right, x, m.Top).Height() : m.Top;
        DrawTextBlock(painter, text, *measure, 1, 1, m.Left, m.Right, x, top, band.align);
    }
}

// The caption block starts at the picture's bottom edge and wraps between the picture's left and
// right edges, aligned by SubAlign.
void PrintLayout::DrawCaption(TPagePainter& painter, const PrintImgDef& record) const
{
    if (!printer_ || record.caption.empty())
        return;
    const std::unique_ptr<TextMeasure> measure = measureFont(SubLogFont, *printer_);
    painter.SetFont(TPageFont(SubLogFont, *printer_));
    painter.SetTextColor(SubColor);
    const TRect& r = record.rect;
    DrawTextBlock(painter, Utf16Of(record.caption), *measure, 1, 1, r.Left, r.Right,
                  AlignedX(SubAlign, r.Left, r.Right), r.Bottom, SubAlign);
}

bool PrintLayout::printPicture(TPagePainter& painter, const PrintImgDef& record, PM::OperationProgress* progress,
                               int base) const
{
    const int w = record.width(), h = record.height();
    if (w <= 0 || h <= 0)
        return false;
    const TRect& r = record.rect;
    // Every band has room for n rows; the last band may fill only part of it.
    const int n = BandRows(w);
    // A band that cannot be had skips the picture; the page goes on.
    std::vector<std::uint32_t> band;
    try {
        // The buffer starts white. If it cannot be allocated, the picture is skipped, but the page
        // and the other pictures continue.
        band.assign(std::size_t(w) * std::size_t(n), 0xFFFFFFFFu);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Each band covers whole device rows from where the previous one ended: no seam between.
    const std::int64_t destW = std::int64_t(r.Right) - r.Left + 1, destH = std::int64_t(r.Bottom) - r.Top + 1;
    // Each band's source rows e to e + rows are mapped to device rows in proportion. For h = 3000,
    // n = 1000 and destH = 1500, the first band covers r.Top to r.Top + 500 and the second covers
    // +500 to +1000. The products are 64-bit so e * destH cannot overflow.
    for (int e = 0; e < h; e += n) {
        const int rows = std::min(n, h - e);
        for (int i = 0; i < rows; ++i)
            readPictureRow(record, e + i, band.data() + std::size_t(i) * std::size_t(w));
        const int top = r.Top + int(std::int64_t(e) * destH / h);
        const int bottom = r.Top + int(std::int64_t(e + rows) * destH / h);
        // When the rectangle is shorter than the picture, a band can map to no device row at all.
        // For example, with h = 3000, n = 1 and destH = 100, row 0 maps to 0 to 0. Such a band is
        // not drawn.
        if (bottom > top)
            painter.StretchPixels(TRect(r.Left, top, r.Left + int(destW), bottom), band.data(), w, rows, w);
        if (progress)
            progress->setPosition(base + int(std::int64_t(e + rows) * 100 / h));
    }
    return true;
}
