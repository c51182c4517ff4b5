// The print layout: one page of the current printer with margins, a header and a footer line, a
// raster to align to, and pictures placed on it, each with a caption below. Everything on the page
// is measured in printer device pixels (origin at the top left of the printable area); the user's
// lengths are millimetres or inches, converted with the printer's resolution.
//
// This is the model the print layout window edits: the settings kept in the "Print" section of
// the user's settings file, the placed-picture records, the page areas, the layout of text blocks
// and the caption placeholders. Without a printer device every length converts to 0.
#pragma once
#include "imageio/service/Thumbnail.h"
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GSize.h"
#include "platform/vcl/CommonDialogs.h"
#include "platform/vcl/PageDrawing.h"
#include "platform/vcl/VclTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GIniFile;
class GUsageLog;
class TPrinter;
class LoaderSrv;

namespace PM {
class OperationProgress;
class Picture;
}

// One placed picture. A record owns its texts, its header record and its pixel buffer.
struct PrintImgDef {
    PrintImgDef() = default;
    PrintImgDef(const PrintImgDef&) = delete;
    PrintImgDef& operator=(const PrintImgDef&) = delete;

    PM::Picture* picture = nullptr;        // an open picture (not owned); null for a file picture
    Thumbnail info;                        // a file picture's header; zero for open pictures
    std::unique_ptr<std::uint8_t[]> pixels; // a file picture at full size, 32 bits a pixel (B, G, R, unused)
    bool isOpenPicture = false;
    std::string path;                      // a file picture's full path
    bool keepAspect = true;
    TRect rect;                            // printer pixels on the page
    std::string caption;                   // after expansion of the placeholders
    std::string captionTemplate;           // as the user typed it
    std::string description;               // the file's description; empty for open pictures

    // Size and resolutions the arithmetic uses: the header's for a file picture, the picture's
    // own for an open one.
    int width() const;
    int height() const;
    double resX() const;
    double resY() const;
    // Width to height of the picture as printed at its own resolution.
    double aspectRatio() const;
};

// Measures lines of text in one font on one device.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // How many of the line's characters fit into maxExtent device units; ends (when given)
    // receives each fitting character's end position from the line's start.
    virtual int fit(const std::u16string& line, int maxExtent, std::vector<int>* ends) const = 0;
    // The height of a line of this font.
    virtual int lineHeight() const = 0;
};

// The measure of a layout font on a page device (the printer), its height read in points.
std::unique_ptr<TextMeasure> measureFont(const LOGFONT& font, const TPageDevice& device);

// One line of a laid-out text block, in drawing units.
// One row of a placed picture into width() pixels: blue, green and red of each written, the
// fourth byte kept. An open picture's visible layers are blended onto its background on the
// way; the picture itself does not change. Nothing for a row outside the picture.
void readPictureRow(const PrintImgDef& record, int row, std::uint32_t* destination);

struct TextBlockLine {
    std::u16string text;
    std::vector<int> advances;  // filled only when asked for
    int y = 0;                  // truncated start y + offset of the earlier lines
};

class PrintLayout {
public:
    enum Axis { Horizontal, Vertical };
    enum Unit { Millimetres = 0, Inches = 1 };
    static constexpr int kMinSize = 8;
    // What a text block adds to its lines' heights: an empty block is this high.
    static constexpr int kBlockExtra = 4;

    PrintLayout();
    ~PrintLayout();
    PrintLayout(const PrintLayout&) = delete;
    PrintLayout& operator=(const PrintLayout&) = delete;

    // ---- settings -------------------------------------------------------------------------------
    double RasterWidth = 10.0, RasterHeight = 10.0;
    int RasterUnit = Millimetres;
    bool RasterShow = true, RasterAlign = false;
    int OrderLines = 2, OrderColumns = 2;
    double OrderHorz = 8.0, OrderVert = 20.0;
    int OrderUnit = Millimetres;
    double BorderLeft = 8.0, BorderTop = 8.0, BorderRight = 8.0, BorderBottom = 8.0;
    int BorderUnit = Millimetres;
    std::string DefaultText;
    std::string HeaderText, FooterText;  // never stored
    LOGFONT SubLogFont, HeaderLogFont, FooterLogFont;
    std::uint32_t SubColor = 0, HeaderColor = 0, FooterColor = 0;  // 0x00BBGGRR
    int SubAlign = 0, HeaderAlign = 1, FooterAlign = 1;            // 0 left, 1 centred, 2 right

    // Reads the "Print" section; every value is brought into its range, a missing one takes its
    // default.
    void readSettings(const GIniFile& ini);
    // Writes the "Print" section (not the header and footer texts).
    void writeSettings(GIniFile& ini) const;
    // Font attributes packed into one integer: height in bits 16-31, weight / 100 in bits 8-15,
    // strike-out 4, italic 2, underline 1.
    static std::int32_t packFontAttr(const LOGFONT& font);
    static void unpackFontAttr(std::int32_t value, LOGFONT& font);

    // The groups of lengths that share a unit.
    enum Group { RasterGroup, BorderGroup, OrderGroup };
    // Switches a group to millimetres or inches: its values are converted (25.4 mm to the inch)
    // and not limited further. Choosing the unit in force changes nothing.
    void SetGroupUnit(Group group, int unit);
    int GroupUnit(Group group) const;
    // What the fields of a group accept in a unit: raster 1 to 100 mm (0.04 to 4 inches), margins
    // 0 to 1000 mm (40 inches), spacing 0 to 100 mm (4 inches).
    struct Limits {
        double low, high;
    };
    static Limits GroupLimits(Group group, int unit);

    // ---- the printer -------------------------------------------------------------------------
    // The printer's device (not owned; null for none): page size and resolution come from it.
    void setPrinter(const TPageDevice* device);
    const TPageDevice* printer() const { return printer_; }
    // Takes the printer chosen in the printer setup (its paper may have changed). When the page
    // size changed, a single picture is placed anew at the picture area's top left, while a
    // layout of several pictures is emptied (their places no longer fit). Answers whether the
    // page changed.
    bool SetupPrinter(const TPageDevice* device, bool singlePicture);
    int PageWidth = 0, PageHeight = 0;

    double MmToPixels(double mm, Axis axis) const;
    double InchToPixels(double inches, Axis axis) const;
    double PixelsToMm(double pixels, Axis axis) const;
    double PixelsToInch(double pixels, Axis axis) const;
    double ToPixels(double value, int unit, Axis axis) const;
    double FromPixels(double pixels, int unit, Axis axis) const;
    // A length in whole page pixels, truncated toward zero; a length that names a whole number of
    // pixels gives that number (25.4 mm at 600 dpi is 600), also when it was shown from pixels.
    int WholePixels(double value, int unit, Axis axis) const;

    // ---- page areas --------------------------------------------------------------------------
    TRect MarginRect() const;
    // Keeps every margin at most a third of the page; true when one changed.
    bool ClampMargins();
    // The margin rectangle without the header and footer bands.
    TRect PictureArea() const;
    // The height of the header or footer band: its text block's, at most a third of the margin
    // rectangle's height.
    int HeaderBand() const;
    int FooterBand() const;

    // ---- text blocks -------------------------------------------------------------------------
    // Lays out a text between the limits left and right (measuring units) from (x, y) (drawing
    // units), sx and sy measuring units per drawing unit; answers the lines and the sum of their
    // heights. Advances are filled when withAdvances.
    static std::vector<TextBlockLine> LayoutTextBlock(const std::u16string& text, const TextMeasure& measure, double sx,
                                                      double sy, int left, int right, double y, bool withAdvances,
                                                      double* height = nullptr);
    // The block's rectangle: top y, bottom truncated (y + height) + 4.
    static TRect MeasureTextBlock(const std::u16string& text, const TextMeasure& measure, double sx, double sy,
                                  int left, int right, int x, double y);
    // The x a block of the alignment (0 left, 1 centred, 2 right) is aligned at between two edges.
    static int AlignedX(int align, int left, int right);
    // A header or footer text as drawn: every tab eight blanks.
    static std::u16string BandText(const std::string& text);
    // Draws the block with the painter's font, each line aligned at x (0 left, 1 centred,
    // 2 right) with the measured advances.
    static void DrawTextBlock(TPagePainter& painter, const std::u16string& text, const TextMeasure& measure, double sx,
                              double sy, int left, int right, int x, double y, int align);

    // ---- captions ----------------------------------------------------------------------------
    static std::string ReplaceText(const std::string& text, const std::string& pattern,
                                   const std::string& replacement);
    // The colour depth named by bits per pixel ("256", "16M", "?" for an unknown depth).
    static std::string ColorDepthName(int bitsPerPixel);
    void ExpandCaption(PrintImgDef& record) const;

    // ---- placed pictures ---------------------------------------------------------------------
    const std::vector<std::unique_ptr<PrintImgDef>>& Placed() const { return placed_; }
    // Reads a picture file's header, and with pixels given, the picture at the size asked into
    // them (rows of that width): the loader service's header reading.
    using HeaderReader = std::function<bool(const GString& path, Thumbnail& info, bool withPixels, GSize size,
                                            std::uint32_t* pixels)>;
    static HeaderReader readerOf(LoaderSrv& loader);
    // Places the picture file at the page point; the record, or null when the file is missing,
    // unreadable, empty, too large or does not deliver its pixels. applySidecar applies a
    // processing sidecar beside the file.
    PrintImgDef* PlaceFilePicture(const HeaderReader& read, const std::string& path, const std::string& description,
                                  TPoint pagePoint, bool applySidecar);
    // Places an open picture at the page point; null for no picture.
    PrintImgDef* PlaceOpenPicture(PM::Picture* picture, TPoint pagePoint);
    // Places the single picture of the single-picture mode at the picture area's top left;
    // a picture without a sensible resolution is set to 72 x 72 dpi.
    PrintImgDef* PlacePendingPicture(PM::Picture* picture);
    void SetInitialGeometry(PrintImgDef& record, TPoint pagePoint) const;
    void RemovePicture(PrintImgDef* record);
    void ClearPictures() { placed_.clear(); }

    // ---- arrangement and geometry editing ------------------------------------------------------
    // Every operation below keeps a picture at least kMinSize page pixels wide and high.

    // Fits the picture into the cell (at its proportions when it keeps its aspect), centred; a
    // cell without height gives the minimum size at its top left corner.
    void FitIntoCell(PrintImgDef& record, int left, int top, int right, int bottom) const;
    // The grid of the automatic arrangement over the picture area: OrderColumns x OrderLines
    // cells, each inset by half the spacing; rows past the last line continue below the area.
    struct Grid {
        TRect area;
        int cellWidth = 0, cellHeight = 0, halfHorz = 0, halfVert = 0, columns = 1;
        TRect cell(std::size_t index) const;
    };
    Grid ArrangementGrid() const;
    // Places the items (each placer places one picture at the page's origin and answers its
    // record, or null when it could not) and fits each placed one into the grid cell of its
    // index, after the pictures already placed. The progress (may be null) advances one per
    // item. Answers the last record placed, or null.
    using Placer = std::function<PrintImgDef*()>;
    PrintImgDef* ArrangeSelected(const std::vector<Placer>& items, PM::OperationProgress* progress);
    // Arranges every placed picture anew; a single one fills the whole picture area.
    void NewArrangement();

    // The nine placements of a picture on the picture area (its size stays).
    enum Placement { LeftTop, Top, RightTop, Left, Center, Right, LeftBottom, Bottom, RightBottom };
    void PlaceInArea(PrintImgDef& record, Placement where) const;
    // The picture keeps its top left corner and takes the picture area's size (within its
    // proportions when it keeps its aspect).
    void SizeToArea(PrintImgDef& record) const;
    // Switches keeping the aspect; switched on, the picture shrinks to its proportions.
    void ToggleKeepAspect(PrintImgDef& record) const;

    // The position and size fields in a unit: x and y of the top left corner, the width and
    // height counting both edges.
    struct Fields {
        double x = 0, y = 0, width = 0, height = 0;
    };
    Fields FieldsOf(const PrintImgDef& record, int unit) const;
    // A new x or y moves the picture; a new width or height sizes it from its top left corner
    // (the other side following when it keeps its aspect).
    void SetXField(PrintImgDef& record, double x, int unit) const;
    void SetYField(PrintImgDef& record, double y, int unit) const;
    void SetWidthField(PrintImgDef& record, double width, int unit) const;
    void SetHeightField(PrintImgDef& record, double height, int unit) const;

    // The picture's rectangle moved by a distance in preview pixels, the preview's page being
    // previewPageWidth pixels wide; snapped to the raster when RasterAlign is on.
    TRect MovedRect(const PrintImgDef& record, int dx, int dy, int previewPageWidth) const;
    // The picture's rectangle with a corner handle (0 top left, 1 top right, 2 bottom right,
    // 3 bottom left) dragged to a page point.
    static TRect ResizedRect(const PrintImgDef& record, int handle, TPoint pagePoint);

    // ---- printing ------------------------------------------------------------------------------
    enum class PrintResult { Printed, NoPrinter, StartDocFailed, StartPageFailed, EndPageFailed, EndDocFailed };
    // The message of a failed job ("failed StartDoc", ...); empty for the others.
    static const char* FailureText(PrintResult result);
    // Prints the page on the printer, whose device must be this layout's printer: header,
    // footer, every placed picture sent in bands of rows scaled into its rectangle, in list order
    // with its caption. The progress (may be null) runs to 100 per picture. A printed page is
    // counted in the usage log (may be null) as a single-picture or a multi-picture page.
    PrintResult PrintPage(TPrinter* printer, const std::string& docName, PM::OperationProgress* progress,
                          GUsageLog* usage, bool singlePicture) const;
    // Draw in page pixels on the painter, laid out on the printer: the header and footer texts
    // in their bands, and a record's caption below it (wrapping at its width).
    void DrawHeaderAndFooter(TPagePainter& painter) const;
    void DrawCaption(TPagePainter& painter, const PrintImgDef& record) const;
    // Rows of a picture of that width sent at once: at most 4 MiB of pixels, at least one row.
    static int BandRows(int width);

private:
    // Sends the picture's rows band by band into its rectangle; false when skipped.
    bool printPicture(TPagePainter& painter, const PrintImgDef& record, PM::OperationProgress* progress,
                      int base) const;
    int textBand(const LOGFONT& font, int align, const std::string& text) const;
    // The height of the picture's caption block on the printer.
    int captionHeight(const PrintImgDef& record) const;
    PrintImgDef* append(std::unique_ptr<PrintImgDef> record, TPoint pagePoint);

    const TPageDevice* printer_ = nullptr;
    int dpiX_ = 0, dpiY_ = 0;
    std::vector<std::unique_ptr<PrintImgDef>> placed_;
};
