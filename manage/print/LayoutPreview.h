// The print preview: the printer page at a zoom in a scroll box, with the margins, the raster,
// header and footer, every placed picture with its caption, and the selection. The user selects,
// moves and resizes pictures with the mouse and drops pictures from the list onto the page.
// Texts are laid out on the printer and drawn scaled, so the preview breaks lines as the print.
//
// Three kinds of coordinates: page pixels (the model's), preview pixels (the page scaled, origin
// at its top left) and paint-box pixels (preview pixels plus the page's offset in the paint box,
// which is as large as the scroll range and moves with it).
#pragma once
#include "manage/print/PrintLayout.h"
#include "platform/vcl/ExtCtrls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TFileListView;

class TLayoutPreview : public TScrollBox {
public:
    explicit TLayoutPreview(PrintLayout& layout);
    ~TLayoutPreview() override;

    TPaintBox* PaintBox() const { return paintBox_; }
    // Repaints the part of the page in view at the next paint.
    void InvalidateView();

    // ---- page and zoom ---------------------------------------------------------------------
    // Reads the page from the printer, keeps the margins within it and fits the page at the zoom
    // into the view.
    void FitPage();
    // Scroll ranges that reach the whole page; a page larger than the view starts scrolled to
    // its middle, a smaller one stays centred.
    void UpdateScrollRanges();
    // Percent: 25, 50, 100, 200 or 400; each command fits the page again and repaints at once.
    int Zoom() const { return zoom_; }
    void ZoomIn();
    void ZoomOut();
    void ZoomPageSize();
    TRect PreviewPage() const { return TRect(0, 0, w_, h_); }
    TPoint PreviewOffset() const { return TPoint(ox_, oy_); }

    TRect PageToPreview(const TRect& r) const;
    TRect PageToClient(const TRect& r) const;
    TRect PreviewToPage(const TRect& r) const;
    TRect ClientToPage(const TRect& r) const;
    TPoint ClientToPage(TPoint p) const;

    // The printer chosen in the setup: a changed page empties a layout of several pictures (or
    // places a single one anew) and is fitted into the view; the preview is repainted.
    void PrinterChanged(const TPageDevice* device, bool singlePicture);

    // ---- selection and editing -------------------------------------------------------------
    PrintImgDef* Selected() const { return selected_; }
    // Selects the record (null: none), repainting the old and the new selection.
    void SelectPicture(PrintImgDef* record);
    // The topmost picture whose rectangle holds the paint-box point; null for none.
    PrintImgDef* PictureAt(int x, int y) const;
    // The corner handle of the selected picture at the point (0 top left, 1 top right,
    // 2 bottom right, 3 bottom left), or -1.
    int HandleAt(int x, int y) const;
    // Moves the picture by preview pixels (snapping to the raster when set); repaints only
    // when it moved on the screen.
    void MovePicture(PrintImgDef& record, int dx, int dy);
    void ResizePicture(PrintImgDef& record, int handle, TPoint point);
    // Forgets a record the window removed.
    void Forget(const PrintImgDef* record);

    // The window's part: told when the selection changed and when the selected picture's
    // geometry changed; asked to open the picture menu at a screen point.
    TNotifyEvent OnSelectionChanged;
    TNotifyEvent OnGeometryChanged;
    std::function<void(TPoint screen)> OnPictureMenu;

    // ---- dropping list items ---------------------------------------------------------------
    // The list whose selected items drop onto the page, and how their files are read.
    TFileListView* DropSource = nullptr;
    PrintLayout::HeaderReader Reader;
    bool ApplySidecar = false;
    // The progress shown while several items are arranged (none when unset).
    std::function<std::unique_ptr<PM::OperationProgress>()> MakeProgress;
    // The placing of each selected item of the list at a page point.
    std::vector<PrintLayout::Placer> PlacersOfSelection(TPoint pagePoint);
    // One selected item is placed at the point and selected, several are arranged in the grid.
    void DropItems(int x, int y);

    // The drag state, for tests: the rubber band last drawn (none: left -1, right -2) and the
    // mode (-1 nothing, 0..3 a handle, 4 moving).
    TRect RubberBand() const { return rubberBand_; }
    int DragMode() const { return dragMode_; }

private:
    void paint();
    void drawPageBackground(TCanvas& c);
    void drawMarginFrame(TCanvas& c);
    void drawTexts(const TRect& clip);
    void drawPicture(TPagePainter& painter, const PrintImgDef& record, const TRect& clip);
    void drawRaster(TCanvas& c, const TRect& clip);
    void drawSelection(TCanvas& c);
    void drawDottedFrame(const TRect& r);
    void invalidatePicture(const PrintImgDef* record);

    void mouseDown(TMouseButton button, int x, int y);
    void mouseMove(TShiftState shift, int x, int y);
    void mouseUp(TMouseButton button, int x, int y);
    int modeAt(int x, int y) const;

    PrintLayout& layout_;
    TPaintBox* paintBox_;
    int zoom_ = 100;
    int w_ = 0, h_ = 0, ox_ = 0, oy_ = 0;
    PrintImgDef* selected_ = nullptr;
    TPoint dragStart_{-1, -1};
    TRect rubberBand_{-1, 0, -2, 0};
    int dragMode_ = -1;
    std::vector<std::uint32_t> strip_;   // reused by every picture drawn: never the size of a picture
    int stripWidth_ = 0;
    std::vector<std::uint32_t> row_;
};
