/*
 * Holds the print page's settings and the arithmetic behind them. Margin, raster and arrangement
 * settings with their units are read from and written to the Print section of an INI file. Lengths
 * convert between millimetres, inches and the printer's page pixels, giving the margin rectangle,
 * the header and footer bands and the picture area. Captions and bands are wrapped by
 * LayoutTextBlock, which both measuring and drawing go through. Placed pictures are owned records
 * in placed_, read from a file through a header reader or taken from an open picture, each with a
 * first rectangle from its pixel size and resolution. setPrinter supplies the resolution every
 * conversion depends on; without it, lengths come out as zero pixels.
 */
#include "manage/print/PrintLayout.h"

#include "imageio/codecs/RowCodec.h"
#include "imageio/service/JPX.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GSysUtils.h"
#include "model/picture/Picture.h"
#include "ui/controls/FileDesc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Every key read and written here lives under this one section.
const char* const kSection = "Print";
constexpr std::int32_t kSubAttrDefault = -785408;     // height -12, weight 400
constexpr std::int32_t kBandAttrDefault = -1178624;   // height -18, weight 400
constexpr double kMmPerInch = 25.4;

// Page pixels truncated toward zero, where a value within rounding error of a whole number is
// that number.
int truncatedPixels(double pixels)
{
    // Lengths are typed in decimals and go through 25.4 and the resolution, which doubles hold
    // only to their last place: a length naming a whole number of pixels (25.4 mm at 600 dpi,
    // 0.57 inch at 300, a position shown from pixels and typed back) lands a few units of that
    // place beside the number, often below it. Within the tolerance it counts as the number; it
    // lies far above that error and far below any length a field can name.
    constexpr double kTolerance = 1e-6;
    // Example: 599.9999999997 becomes 600, while 599.9 truncates to 599 and -2.5 to -2.
    const double nearest = std::round(pixels);
    const double whole = std::abs(pixels - nearest) <= kTolerance ? nearest : std::trunc(pixels);
    // A NaN length gives 0. Infinities and huge values are clamped to the int range, because
    // converting them to int directly would be undefined.
    if (std::isnan(whole))
        return 0;
    return int(std::clamp(whole, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// The value in [low, high]; anything not at least low (a NaN too) becomes low.
double clampRange(double value, double low, double high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

int unitOf(const GIniFile& ini, const char* key)
{
    // A missing key reads as 0, and any value other than 0 or 1 also falls back to 0.
    const int unit = ini.readInt(kSection, key, 0);
    return unit == 0 || unit == 1 ? unit : 0;
}

void setFace(LOGFONT& font, const std::string& face)
{
    // Cut to 31 bytes without splitting a UTF-8 character.
    std::size_t n = std::min<std::size_t>(face.size(), sizeof font.lfFaceName - 1);
    // Steps back over UTF-8 continuation bytes (10xxxxxx) only when the string was cut, so a
    // character that would straddle the limit is dropped whole. A two-byte character at bytes 30
    // and 31 leaves 30 bytes.
    while (n > 0 && n < face.size() && (static_cast<unsigned char>(face[n]) & 0xC0) == 0x80)
        --n;
    // Zeroing the whole array clears any longer previous face name and leaves the terminator in
    // place.
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::memcpy(font.lfFaceName, face.data(), n);
}

std::string nameOf(const std::string& path)
{
    return GFileName(path.c_str()).getName(true).c_str();
}

std::string format(const char* pattern, double a, double b)
{
    char buffer[128];
    // snprintf truncates anything beyond 127 characters and always terminates the buffer.
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

std::string resolutionText(double resX, double resY)
{
    // Only the horizontal value decides whether a resolution is shown. A known resolution starts
    // with a line break, so in a caption it begins a new line.
    if (resX == 0)
        return "-; -";
    return "\n" + format("%.2f; %.2f", resX, resY) + " " + LoadRStr(50371).c_str();
}

// A picture without a sensible resolution (none, or one axis more than ten times the other) is
// taken at 72 dpi.
bool resolutionUsable(double x, double y)
{
    // The negated tests also reject NaN. Example: 300 by 20 gives q = 15 and is refused.
    if (!(x > 0) || !(y > 0))
        return false;
    const double q = x / y;
    return q >= 0.1 && q <= 10;
}

class FontMeasure : public TextMeasure {
public:
    FontMeasure(const LOGFONT& font, const TPageDevice& device) : font_(font, device) {}

    // Counts how many leading characters fit in maxExtent pixels, stopping at the first that does
    // not.
    int fit(const std::u16string& line, int maxExtent, std::vector<int>* ends) const override
    {
        if (ends)
            ends->clear();
        double end = 0;
        int count = 0;
        for (const char16_t c : line) {
            // Fractional advances are summed and only the running end is rounded, so rounding
            // errors do not pile up. Advances of 10.4 give ends 10, 21 and 31, and a limit of 25
            // fits two characters.
            end += font_.Advance(c);
            const int whole = int(end + 0.5);
            if (whole > maxExtent)
                break;
            // ends holds the rounded end of each fitted character and nothing past the returned
            // count.
            if (ends)
                ends->push_back(whole);
            ++count;
        }
        return count;
    }
    int lineHeight() const override { return int(std::ceil(font_.LineHeight())); }

private:
    TPageFont font_;
};

} // namespace

// ---- records ------------------------------------------------------------------------------------

int PrintImgDef::width() const
{
    // An open picture reports its size through the picture object, or 0 when that is null. A file
    // picture uses the size from its header, as updated by any sidecar.
    return isOpenPicture ? (picture ? picture->width() : 0) : info.width;
}

int PrintImgDef::height() const
{
    return isOpenPicture ? (picture ? picture->height() : 0) : info.height;
}

double PrintImgDef::resX() const
{
    return isOpenPicture ? (picture ? picture->resolutionX() : 0) : info.resolutionX;
}

double PrintImgDef::resY() const
{
    return isOpenPicture ? (picture ? picture->resolutionY() : 0) : info.resolutionY;
}

// Gives the printed shape, width over height on paper: the pixel ratio divided by the resolution
// ratio. Example: 200 by 100 pixels at 300 by 150 dpi gives 2 / 2 = 1, a square.
double PrintImgDef::aspectRatio() const
{
    // A missing or degenerate pixel size gives ratio 1.
    if (width() <= 0 || height() <= 0)
        return 1;
    const double x = resX(), y = resY();
    // A missing resolution on either axis gives no distortion to correct.
    const double q = x > 0 && y > 0 ? x / y : 1.0;
    return (double(width()) / height()) / q;
}

std::unique_ptr<TextMeasure> measureFont(const LOGFONT& font, const TPageDevice& device)
{
    return std::make_unique<FontMeasure>(font, device);
}

// ---- settings -----------------------------------------------------------------------------------

PrintLayout::PrintLayout()
{
    // Only the caption font gets these character set, precision and quality values. The faces and
    // attributes set here are the same defaults readSettings falls back to.
    SubLogFont.lfCharSet = 1;
    SubLogFont.lfOutPrecision = 5;
    SubLogFont.lfQuality = 2;
    setFace(SubLogFont, "Arial");
    setFace(HeaderLogFont, "Arial");
    setFace(FooterLogFont, "Arial");
    unpackFontAttr(kSubAttrDefault, SubLogFont);
    unpackFontAttr(kBandAttrDefault, HeaderLogFont);
    unpackFontAttr(kBandAttrDefault, FooterLogFont);
}

PrintLayout::~PrintLayout() = default;

std::int32_t PrintLayout::packFontAttr(const LOGFONT& font)
{
    // Packs the height into the upper 16 bits, the weight in hundreds into bits 8 to 15, and
    // italic 2, underline 1 and strike-out 4 into the low bits. Example: height -12 and weight 400
    // give -12 * 65536 + 4 * 256 = -785408. Weights round down to hundreds, so 450 is stored as 4.
    std::uint32_t value = std::uint32_t(font.lfHeight) << 16;
    value |= (std::uint32_t(font.lfWeight / 100) & 0xFF) << 8;
    if (font.lfItalic)
        value |= 2;
    if (font.lfUnderline)
        value |= 1;
    if (font.lfStrikeOut)
        value |= 4;
    return std::int32_t(value);
}

void PrintLayout::unpackFontAttr(std::int32_t value, LOGFONT& font)
{
    // The arithmetic right shift restores a negative height. The flags come back as 2, 1 and 4
    // rather than 1, which still count as set.
    font.lfHeight = value >> 16;
    font.lfWeight = ((value >> 8) & 0xFF) * 100;
    font.lfItalic = std::uint8_t(value & 2);
    font.lfUnderline = std::uint8_t(value & 1);
    font.lfStrikeOut = std::uint8_t(value & 4);
}

void PrintLayout::readSettings(const GIniFile& ini)
{
    // Each unit is read before its values because the allowed ranges depend on it; the ranges
    // match GroupLimits.
    RasterUnit = unitOf(ini, "RasterUnit");
    const double rasterLow = RasterUnit == Inches ? 0.04 : 1.0, rasterHigh = RasterUnit == Inches ? 4.0 : 100.0;
    RasterWidth = clampRange(ini.readDouble(kSection, "RasterWidth", 10.0), rasterLow, rasterHigh);
    RasterHeight = clampRange(ini.readDouble(kSection, "RasterHeight", 10.0), rasterLow, rasterHigh);
    RasterShow = ini.readBool(kSection, "RasterShow", true);
    RasterAlign = ini.readBool(kSection, "RasterAlign", false);

    BorderUnit = unitOf(ini, "BorderUnit");
    const double borderHigh = BorderUnit == Inches ? 40.0 : 1000.0;
    // Out-of-range values are pulled to the nearer bound and NaN to the lower one, not to the
    // default.
    BorderLeft = clampRange(ini.readDouble(kSection, "BorderLeft", 8.0), 0, borderHigh);
    BorderTop = clampRange(ini.readDouble(kSection, "BorderTop", 8.0), 0, borderHigh);
    BorderRight = clampRange(ini.readDouble(kSection, "BorderRight", 8.0), 0, borderHigh);
    BorderBottom = clampRange(ini.readDouble(kSection, "BorderBottom", 8.0), 0, borderHigh);

    OrderLines = std::clamp(ini.readInt(kSection, "OrderLines", 2), 1, 8);
    OrderColumns = std::clamp(ini.readInt(kSection, "OrderColumns", 2), 1, 8);
    OrderUnit = unitOf(ini, "OrderUnit");
    const double orderHigh = OrderUnit == Inches ? 4.0 : 100.0;
    OrderHorz = clampRange(ini.readDouble(kSection, "OrderHorz", 8.0), 0, orderHigh);
    OrderVert = clampRange(ini.readDouble(kSection, "OrderVert", 20.0), 0, orderHigh);

    DefaultText = ini.readString(kSection, "DefaultText", "").c_str();
    // setFace changes only the face name and unpackFontAttr only height, weight and flags, so the
    // two reads do not overwrite each other.
    setFace(SubLogFont, ini.readString(kSection, "SubFont", "Arial").c_str());
    setFace(HeaderLogFont, ini.readString(kSection, "HeaderFont", "Arial").c_str());
    setFace(FooterLogFont, ini.readString(kSection, "FooterFont", "Arial").c_str());
    unpackFontAttr(ini.readInt(kSection, "SubAttr", kSubAttrDefault), SubLogFont);
    unpackFontAttr(ini.readInt(kSection, "HeaderAttr", kBandAttrDefault), HeaderLogFont);
    unpackFontAttr(ini.readInt(kSection, "FooterAttr", kBandAttrDefault), FooterLogFont);
    // Colours are stored as signed integers and reinterpreted as unsigned, so the int32 values
    // writeSettings stores come back with the same bits.
    SubColor = std::uint32_t(ini.readInt(kSection, "SubColor", 0));
    HeaderColor = std::uint32_t(ini.readInt(kSection, "HeaderColor", 0));
    FooterColor = std::uint32_t(ini.readInt(kSection, "FooterColor", 0));
    // Alignments are limited to 0, 1 or 2, matching AlignedX's left, centre and right.
    SubAlign = std::clamp(ini.readInt(kSection, "SubAlign", 0), 0, 2);
    HeaderAlign = std::clamp(ini.readInt(kSection, "HeaderAlign", 1), 0, 2);
    FooterAlign = std::clamp(ini.readInt(kSection, "FooterAlign", 1), 0, 2);
}

void PrintLayout::writeSettings(GIniFile& ini) const
{
    // All entries are gathered first and handed to a single writeStrings call.
    std::vector<GIniFile::Entry> entries;
    auto text = [&](const char* key, const std::string& value) {
        entries.push_back({kSection, key, value.c_str()});
    };
    auto real = [&](const char* key, double value) {
        char buffer[512];
        // %f keeps six decimals, so 10 mm converted to inches is stored as 0.393701.
        std::snprintf(buffer, sizeof buffer, "%f", value);
        text(key, buffer);
    };
    // Values pass through int32, so a colour above the signed range is written as a negative
    // number.
    auto whole = [&](const char* key, std::int64_t value) { text(key, std::to_string(std::int32_t(value))); };
    real("RasterWidth", RasterWidth);
    real("RasterHeight", RasterHeight);
    whole("RasterUnit", RasterUnit);
    whole("RasterShow", RasterShow ? 1 : 0);
    whole("RasterAlign", RasterAlign ? 1 : 0);
    real("BorderLeft", BorderLeft);
    real("BorderTop", BorderTop);
    real("BorderRight", BorderRight);
    real("BorderBottom", BorderBottom);
    whole("BorderUnit", BorderUnit);
    whole("OrderLines", OrderLines);
    whole("OrderColumns", OrderColumns);
    real("OrderHorz", OrderHorz);
    real("OrderVert", OrderVert);
    whole("OrderUnit", OrderUnit);
    text("DefaultText", DefaultText);
    text("SubFont", SubLogFont.lfFaceName);
    text("HeaderFont", HeaderLogFont.lfFaceName);
    text("FooterFont", FooterLogFont.lfFaceName);
    whole("SubAttr", packFontAttr(SubLogFont));
    whole("HeaderAttr", packFontAttr(HeaderLogFont));
    whole("FooterAttr", packFontAttr(FooterLogFont));
    whole("SubColor", SubColor);
    whole("HeaderColor", HeaderColor);
    whole("FooterColor", FooterColor);
    whole("SubAlign", SubAlign);
    whole("HeaderAlign", HeaderAlign);
    whole("FooterAlign", FooterAlign);
    // A settings file that cannot be written keeps its old values; nothing else depends on it.
    (void)ini.writeStrings(entries);
}

// ---- lengths ------------------------------------------------------------------------------------

void PrintLayout::setPrinter(const TPageDevice* device)
{
    printer_ = device;
    // A null device zeroes resolution and page size. Conversions to pixels then give 0, and those
    // from pixels give 0 too.
    dpiX_ = device ? device->DpiX() : 0;
    dpiY_ = device ? device->DpiY() : 0;
    PageWidth = device ? device->Width() : 0;
    PageHeight = device ? device->Height() : 0;
}

bool PrintLayout::SetupPrinter(const TPageDevice* device, bool singlePicture)
{
    const int width = PageWidth, height = PageHeight;
    setPrinter(device);
    // An unchanged page size leaves every placed picture as it is, though the device and its
    // resolution have already been taken over.
    if (PageWidth == width && PageHeight == height)
        return false;
    if (!singlePicture) {
        // On a multi-picture page a new size discards every record, leaving any pointer to them
        // dangling. A single picture is instead re-sized from its natural size at the area's
        // top-left corner.
        placed_.clear();
    } else if (!placed_.empty()) {
        const TRect area = PictureArea();
        SetInitialGeometry(*placed_.front(), TPoint(area.Left, area.Top));
    }
    return true;
}

double PrintLayout::MmToPixels(double mm, Axis axis) const
{
    // Multiplying first and dividing by 25.4 last keeps a length that names whole pixels whole
    // far more often than multiplying by a rounded 1 / 25.4 does.
    return mm * (axis == Horizontal ? dpiX_ : dpiY_) / kMmPerInch;
}

double PrintLayout::InchToPixels(double inches, Axis axis) const
{
    return inches * (axis == Horizontal ? dpiX_ : dpiY_);
}

double PrintLayout::PixelsToMm(double pixels, Axis axis) const
{
    const int dpi = axis == Horizontal ? dpiX_ : dpiY_;
    // A zero resolution gives 0 instead of dividing by zero.
    return dpi ? pixels * kMmPerInch / dpi : 0;
}

double PrintLayout::PixelsToInch(double pixels, Axis axis) const
{
    const int dpi = axis == Horizontal ? dpiX_ : dpiY_;
    return dpi ? pixels / dpi : 0;
}

int PrintLayout::GroupUnit(Group group) const
{
    return group == RasterGroup ? RasterUnit : group == BorderGroup ? BorderUnit : OrderUnit;
}

void PrintLayout::SetGroupUnit(Group group, int unit)
{
    // Anything but the two known units is ignored.
    if (unit != Millimetres && unit != Inches)
        return;
    int& current = group == RasterGroup ? RasterUnit : group == BorderGroup ? BorderUnit : OrderUnit;
    if (current == unit)
        return;
    // The stored values are converted so the lengths stay the same: 10 mm becomes about 0.3937
    // inch.
    const double factor = unit == Inches ? 1 / 25.4 : 25.4;
    std::vector<double*> values;
    if (group == RasterGroup)
        values = {&RasterWidth, &RasterHeight};
    else if (group == BorderGroup)
        values = {&BorderLeft, &BorderTop, &BorderRight, &BorderBottom};
    else
        values = {&OrderHorz, &OrderVert};
    for (double* v : values)
        *v *= factor;
    current = unit;
}

PrintLayout::Limits PrintLayout::GroupLimits(Group group, int unit)
{
    const bool inches = unit == Inches;
    switch (group) {
    // These are the same ranges readSettings clamps to.
    case RasterGroup: return inches ? Limits{0.04, 4} : Limits{1, 100};
    case BorderGroup: return inches ? Limits{0, 40} : Limits{0, 1000};
    default: return inches ? Limits{0, 4} : Limits{0, 100};
    }
}

double PrintLayout::ToPixels(double value, int unit, Axis axis) const
{
    return unit == Inches ? InchToPixels(value, axis) : MmToPixels(value, axis);
}

double PrintLayout::FromPixels(double pixels, int unit, Axis axis) const
{
    return unit == Inches ? PixelsToInch(pixels, axis) : PixelsToMm(pixels, axis);
}

int PrintLayout::WholePixels(double value, int unit, Axis axis) const
{
    return truncatedPixels(ToPixels(value, unit, axis));
}

// ---- page areas ---------------------------------------------------------------------------------

TRect PrintLayout::MarginRect() const
{
    // Right and bottom margins are measured from the page edges, and each margin is truncated to
    // whole pixels on its own.
    return TRect(WholePixels(BorderLeft, BorderUnit, Horizontal), WholePixels(BorderTop, BorderUnit, Vertical),
                 PageWidth - WholePixels(BorderRight, BorderUnit, Horizontal),
                 PageHeight - WholePixels(BorderBottom, BorderUnit, Vertical));
}

bool PrintLayout::ClampMargins()
{
    if (!printer_ || PageWidth == 0 || PageHeight == 0)
        return false;
    // Each margin is limited to a third of its page side. Example: a page 2480 pixels wide gives
    // 826. At 300 dpi, a 100 mm left margin (1181 pixels) becomes 826 pixels, about 69.9 mm,
    // rewritten in the margin's own unit.
    const int w3 = PageWidth / 3, h3 = PageHeight / 3;
    bool changed = false;
    auto limit = [&](double& margin, int third, Axis axis) {
        if (third < WholePixels(margin, BorderUnit, axis)) {
            margin = FromPixels(third, BorderUnit, axis);
            changed = true;
        }
    };
    limit(BorderLeft, w3, Horizontal);
    limit(BorderTop, h3, Vertical);
    limit(BorderBottom, h3, Vertical);
    limit(BorderRight, w3, Horizontal);
    // True when any margin was cut. Without a printer or page size, nothing is checked.
    return changed;
}

int PrintLayout::textBand(const LOGFONT& font, int align, const std::string& text) const
{
    const TRect m = MarginRect();
    // A band takes at most a third of the margin rectangle's height.
    const int third = (m.Bottom - m.Top) / 3;
    // Without a printer only the block's extra spacing is reserved. With one, empty text still
    // gives kBlockExtra, because MeasureTextBlock adds it to a zero height.
    int band = kBlockExtra;
    if (printer_) {
        const std::unique_ptr<TextMeasure> measure = measureFont(font, *printer_);
        band = MeasureTextBlock(BandText(text), *measure, 1, 1, m.Left, m.Right, AlignedX(align, m.Left, m.Right),
                                m.Top)
                   .Height();
    }
    return std::min(band, third);
}

int PrintLayout::HeaderBand() const
{
    return textBand(HeaderLogFont, HeaderAlign, HeaderText);
}

int PrintLayout::FooterBand() const
{
    return textBand(FooterLogFont, FooterAlign, FooterText);
}

TRect PrintLayout::PictureArea() const
{
    // The header band comes off the top and the footer band off the bottom of the margin
    // rectangle.
    TRect area = MarginRect();
    area.Top += HeaderBand();
    area.Bottom -= FooterBand();
    return area;
}

// ---- text blocks --------------------------------------------------------------------------------

std::vector<TextBlockLine> PrintLayout::LayoutTextBlock(const std::u16string& text, const TextMeasure& measure,
                                                        double sx, double sy, int left, int right, double y,
                                                        bool withAdvances, double* height)
{
    // Splits the text at CR and LF into paragraphs and wraps each to right - left + 1 measured
    // pixels, returning one line per piece with its top y. With withAdvances, each line also gets
    // every character's width divided by sx.
    std::vector<TextBlockLine> lines;
    using Index = std::ptrdiff_t;
    const Index n = Index(text.size());
    const char16_t lf = u'\n', cr = u'\r', blank = u' ';
    double offset = 0;
    Index pos = 0;
    std::vector<int> ends;
    while (pos < n) {
        Index end = pos;
        while (end < n && text[std::size_t(end)] != lf && text[std::size_t(end)] != cr)
            ++end;
        Index length = end - pos;
        if (length > 0) {
            const std::u16string line = text.substr(std::size_t(pos), std::size_t(length));
            ends.clear();
            // The measured count is clamped to 0 through length, so every cut stays inside the
            // paragraph.
            const Index fitting =
                std::clamp<Index>(measure.fit(line, right - left + 1, withAdvances ? &ends : nullptr), 0, length);
            if (fitting < length) {
                Index cut = 0;
                // Searches back from the first unfitted character for a blank, never at index 0,
                // so the line breaks at the last word boundary. A blank exactly at the cut point
                // keeps every fitted character.
                for (Index i = std::min<Index>(fitting, length - 1); i >= 1; --i)
                    if (line[std::size_t(i)] == blank) {
                        cut = i;
                        break;
                    }
                // Without a blank the word is cut at the fit. At least one character is taken, so
                // the loop always advances even when nothing fits.
                length = cut > 0 ? cut : std::max<Index>(fitting, 1);
            }
            TextBlockLine out;
            out.text = line.substr(0, std::size_t(length));
            // y is the block's top plus the lines before it. Offsets stay fractional and are
            // truncated only here.
            out.y = int(y + offset);
            if (withAdvances) {
                int previous = 0;
                for (Index i = 0; i < length; ++i) {
                    // A lone character without room has no end position: it advances nothing.
                    const int endAt = i < Index(ends.size()) ? ends[i] : previous;
                    // Advances are measured at device size and scaled back: with sx = 2, a
                    // measured 25 becomes int(12.5 + 0.5) = 13.
                    out.advances.push_back(int((endAt - previous) / sx + 0.5));
                    previous = endAt;
                }
            }
            lines.push_back(std::move(out));
        }
        // The offset also grows for empty paragraphs, so consecutive breaks leave blank lines. A
        // wrapped paragraph's remainder is picked up by the next pass of the loop.
        offset += measure.lineHeight() / sy;
        pos += length;
        // Blanks after a wrap are skipped, so a continued line starts with a word.
        while (pos < n && text[std::size_t(pos)] == blank)
            ++pos;
        // One line break is consumed here: LF, LF CR, CR or CR LF. LF followed by CR LF therefore
        // counts as two breaks.
        if (pos < n && text[std::size_t(pos)] == lf) {
            ++pos;
            if (pos < n && text[std::size_t(pos)] == cr)
                ++pos;
        }
        if (pos < n && text[std::size_t(pos)] == cr) {
            ++pos;
            if (pos < n && text[std::size_t(pos)] == lf)
                ++pos;
        }
    }
    // height receives the total advance, including trailing empty paragraphs.
    if (height)
        *height = offset;
    return lines;
}

int PrintLayout::AlignedX(int align, int left, int right)
{
    // 0 gives the left edge, 1 the middle and any other value the right edge.
    return align == 0 ? left : align == 1 ? left + (right - left) / 2 : right;
}

std::u16string PrintLayout::BandText(const std::string& text)
{
    std::u16string band;
    for (const char16_t c : Utf16Of(text)) {
        // Each tab becomes eight spaces, as in captions.
        if (c == u'\t')
            band += u"        ";
        else
            band += c;
    }
    return band;
}

TRect PrintLayout::MeasureTextBlock(const std::u16string& text, const TextMeasure& measure, double sx, double sy,
                                    int left, int right, int x, double y)
{
    double height = 0;
    LayoutTextBlock(text, measure, sx, sy, left, right, y, false, &height);
    // The rectangle has zero width at x and runs from the block's top to its height plus
    // kBlockExtra. At y 100 with two 50-pixel lines, it ends at 200 + kBlockExtra.
    return TRect(x, int(y), x, int(y + height) + kBlockExtra);
}

void PrintLayout::DrawTextBlock(TPagePainter& painter, const std::u16string& text, const TextMeasure& measure,
                                double sx, double sy, int left, int right, int x, double y, int align)
{
    const double ascent = painter.FontAscent();
    for (const TextBlockLine& line : LayoutTextBlock(text, measure, sx, sy, left, right, y, true)) {
        int width = 0;
        for (int a : line.advances)
            width += a;
        // The line is aligned on x by its scaled width: centred on x for 1, ending at x for 2,
        // starting at x otherwise.
        int cx = align == 1 ? x - width / 2 : align == 2 ? x - width : x;
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            // Characters are placed by baseline, the line's top plus the ascent. advances has one
            // entry per character because the layout was asked for them.
            painter.DrawChar(cx, line.y + ascent, line.text[i]);
            cx += line.advances[i];
        }
    }
}

// ---- captions -----------------------------------------------------------------------------------

std::string PrintLayout::ReplaceText(const std::string& text, const std::string& pattern,
                                     const std::string& replacement)
{
    // An empty pattern would match at every position without advancing, so the text is returned as
    // it is.
    if (pattern.empty())
        return text;
    std::string out;
    std::size_t from = 0;
    // Matches are replaced left to right without overlap, and inserted text is not searched again
    // within this call.
    for (std::size_t at; (at = text.find(pattern, from)) != std::string::npos; from = at + pattern.size())
        out.append(text, from, at - from).append(replacement);
    return out.append(text, from, std::string::npos);
}

std::string PrintLayout::ColorDepthName(int bitsPerPixel)
{
    return FileDescBase::depthName(bitsPerPixel);
}

void PrintLayout::ExpandCaption(PrintImgDef& record) const
{
    std::string path, depth, description;
    if (record.isOpenPicture) {
        // An open picture reports depth 24 and no description. A file picture takes them from its
        // header and from the text it was placed with.
        path = record.picture ? record.picture->fileName().c_str() : "";
        depth = "24";
    } else {
        path = record.path;
        depth = ColorDepthName(record.info.bitsPerPixel);
        description = record.description;
    }
    // Each replacement runs over the result of the one before. Tabs become eight spaces last,
    // including any in inserted paths or descriptions.
    std::string caption = record.captionTemplate;
    caption = ReplaceText(caption, "<name>", nameOf(path));
    caption = ReplaceText(caption, "<path>", path);
    caption = ReplaceText(caption, "<size>", std::to_string(record.width()) + "x" + std::to_string(record.height()));
    caption = ReplaceText(caption, "<colordepth>", depth);
    caption = ReplaceText(caption, "<resolution>", resolutionText(record.resX(), record.resY()));
    caption = ReplaceText(caption, "<description>", description);
    caption = ReplaceText(caption, "\t", "        ");
    record.caption = std::move(caption);
}

// ---- placing ------------------------------------------------------------------------------------

PrintLayout::HeaderReader PrintLayout::readerOf(LoaderSrv& loader)
{
    // The reader holds the loader by reference, so the loader must outlive it.
    return [&loader](const GString& path, Thumbnail& info, bool withPixels, GSize size, std::uint32_t* pixels) {
        return loader.readInfo(path, info, withPixels, size, pixels);
    };
}

PrintImgDef* PrintLayout::PlaceFilePicture(const HeaderReader& read, const std::string& path,
                                           const std::string& description, TPoint pagePoint, bool applySidecar)
{
    // Each failure returns null before anything is added, and the record's unique_ptr frees
    // whatever was built so far.
    if (!fileExists(path.c_str()))
        return nullptr;
    auto record = std::make_unique<PrintImgDef>();
    record->path = path;
    if (!read(path.c_str(), record->info, false, GSize(), nullptr))
        return nullptr;
    const int w = record->info.width, h = record->info.height;
    // The header is the file's word: a size beyond what the program ever loads is refused before
    // anything is allocated for it.
    if (w <= 0 || h <= 0 || !codec::sizeAcceptable(w, h))
        return nullptr;
    // Computed in 64 bits, since 40000 by 40000 pixels at 4 bytes is 6.4e9, beyond 32 bits.
    // nothrow makes a failed allocation return null, and () zero-fills the block.
    const std::uint64_t bytes = std::uint64_t(w) * std::uint64_t(h) * 4;
    record->pixels.reset(new (std::nothrow) std::uint8_t[bytes]());
    if (!record->pixels)
        return nullptr;
    // The pixels at the picture's own size; a file that no longer delivers them (or changed size
    // in between) is not placed rather than printed black.
    Thumbnail full;
    // previewWidth and previewHeight must match as well, so a read that delivered a reduced image
    // is refused.
    if (!read(path.c_str(), full, true, GSize(w, h),
                         reinterpret_cast<std::uint32_t*>(record->pixels.get())) ||
        full.width != w || full.height != h || full.previewWidth != w || full.previewHeight != h)
        return nullptr;
    if (applySidecar) {
        JPX sidecar(path.c_str());
        if (sidecar.read()) {
            GSize size(w, h);
            // A crop or turn hands back a new block; the one read from the file is still ours.
            std::uint8_t* pixels = record->pixels.get();
            sidecar.applyToPixels(size, pixels);
            if (pixels != record->pixels.get())
                record->pixels.reset(pixels);
            // A crop or turn can change the dimensions, so the header size is replaced by the size
            // the sidecar hands back.
            record->info.width = size.width;
            record->info.height = size.height;
        }
    }
    record->description = description;
    record->captionTemplate = DefaultText;
    // The caption is expanded before the 72 dpi fallback, so a file without a usable resolution
    // shows its own values, or "-; -", in the caption.
    ExpandCaption(*record);
    if (!resolutionUsable(record->info.resolutionX, record->info.resolutionY))
        record->info.resolutionX = record->info.resolutionY = 72.0;
    return append(std::move(record), pagePoint);
}

PrintImgDef* PrintLayout::PlaceOpenPicture(PM::Picture* picture, TPoint pagePoint)
{
    if (!picture)
        return nullptr;
    auto record = std::make_unique<PrintImgDef>();
    // An open picture keeps its own resolution here. If it has none, SetInitialGeometry sizes it
    // at 72 dpi.
    record->isOpenPicture = true;
    record->picture = picture;
    record->captionTemplate = DefaultText;
    ExpandCaption(*record);
    return append(std::move(record), pagePoint);
}

PrintImgDef* PrintLayout::PlacePendingPicture(PM::Picture* picture)
{
    if (!picture)
        return nullptr;
    auto record = std::make_unique<PrintImgDef>();
    record->isOpenPicture = true;
    record->picture = picture;
    record->captionTemplate = DefaultText;
    ExpandCaption(*record);
    // Unlike PlaceOpenPicture, this sets the picture object itself to 72 dpi. The picture is
    // placed at the picture area's top-left corner.
    if (!resolutionUsable(picture->resolutionX(), picture->resolutionY()))
        picture->setResolution(72, 72);
    const TRect area = PictureArea();
    return append(std::move(record), TPoint(area.Left, area.Top));
}

PrintImgDef* PrintLayout::append(std::unique_ptr<PrintImgDef> record, TPoint pagePoint)
{
    // The geometry is set before the record joins placed_. The returned pointer stays owned by
    // placed_ and is valid until the record is removed or the list is cleared.
    SetInitialGeometry(*record, pagePoint);
    placed_.push_back(std::move(record));
    return placed_.back().get();
}

void PrintLayout::SetInitialGeometry(PrintImgDef& record, TPoint pagePoint) const
{
    // A picture without a resolution is sized at 72 dpi, open or from a file.
    double resX = record.resX(), resY = record.resY();
    if (!(resX > 0))
        resX = 72.0;
    if (!(resY > 0))
        resY = resX;
    // Pixels over dpi give inches, times 25.4 give millimetres, then printer pixels. Example: 3000
    // pixels at 300 dpi is 254 mm, which at 600 dpi is 6000 page pixels.
    const double naturalW = MmToPixels(record.width() * kMmPerInch / resX, Horizontal);
    const double naturalH = MmToPixels(record.height() * kMmPerInch / resY, Vertical);
    const TRect area = PictureArea();
    // Each side is capped at the area separately, which can distort the shape. The aspect step
    // below then shortens whichever side is too long.
    const int width = std::max<int>(kMinSize, truncatedPixels(std::min<double>(naturalW, area.Right - area.Left)));
    const int height = std::max<int>(kMinSize, truncatedPixels(std::min<double>(naturalH, area.Bottom - area.Top)));
    TRect& r = record.rect;
    r = TRect(pagePoint.X, pagePoint.Y, pagePoint.X + width, pagePoint.Y + height);
    if (!record.keepAspect)
        return;
    const double ratio = record.aspectRatio();
    const double current = double(r.Right - r.Left) / (r.Bottom - r.Top);
    // Unlike widthFollows, the minimum is restored here by extending Right or Bottom, so the
    // corner stays at pagePoint.
    if (current > ratio) {
        r.Right = r.Left + int(ratio * (r.Bottom - r.Top));
        if (r.Left >= r.Right - kMinSize)
            r.Right = r.Left + kMinSize;
    } else if (current < ratio) {
        r.Bottom = r.Top + int((r.Right - r.Left) / ratio);
        if (r.Top >= r.Bottom - kMinSize)
            r.Bottom = r.Top + kMinSize;
    }
}

void PrintLayout::RemovePicture(PrintImgDef* record)
{
    if (!record)
        return;
    // A null pointer, or one not in the list, changes nothing. A matching record is destroyed, so
    // the caller's pointer must not be used afterwards.
    std::erase_if(placed_, [record](const std::unique_ptr<PrintImgDef>& p) { return p.get() == record; });
}
