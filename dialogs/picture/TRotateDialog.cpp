// The free-rotation dialog and its preview.
#include "dialogs/picture/TRotateDialog.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GParallel.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GCanvas.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GuiContext.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/BlendModes.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Rotation.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/NonClient.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/Config.h"
#include "ui/GammaTables.h"
#include "ui/controls/CallbackPreview.h"
#include "ui/controls/DirectionControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kMsgRotateImage = 49301;
constexpr int kMsgAngle = 50191;
constexpr int kMsgAutoCut = 49925;
constexpr int kMsgOk = 49860;
constexpr int kMsgCancel = 49185;

// The window's first size and its smallest.
constexpr int kDesignWidth = 412;
constexpr int kDesignHeight = 378;
constexpr int kMinWidth = 300;
constexpr int kMinHeight = 220;
// The column right of the preview with the angle, and the strip below with the buttons.
constexpr int kAngleColumn = 126;
constexpr int kButtonStrip = 33;

bool rememberedCrop = false;

// What the preview's row function needs; it gets only a row and its pixels, so the state lives
// here (one free-rotation dialog at a time).
struct RenderState {
    double angle = 0;
    PM::Picture* picture = nullptr;
    TCheckBox* cropBox = nullptr;
    TCallbackPreview* preview = nullptr;
    std::uint32_t margin = 0;
    std::uint32_t shadow = 0;
    std::uint32_t highlight = 0;
    bool crop = false;
    // The crop's dashes are drawn in this pass (the box ticked and enabled).
    bool dashes = false;

    // Set up for row 0 and used by the rows that follow in the same pass.
    bool empty = true;   // nothing but the margin: no picture, or no room for one
    int width = 0, height = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    int cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
    // Per preview pixel (j, r): a = ax j + ay r + a0 and b likewise, measured along the picture's
    // top and left edge; c is where both reach the far corner.
    double ax = 0, ay = 0, a0 = 0, bx = 0, by = 0, b0 = 0, c = 0;
};

RenderState state;

std::uint32_t colorRefToRgb(std::uint32_t bgr)
{
    return (bgr & 0xFFu) << 16 | (bgr & 0xFF00u) | (bgr >> 16 & 0xFFu);
}

void computeGeometry(int previewWidth, int previewHeight)
{
    RenderState& s = state;
    s.width = previewWidth;
    s.height = previewHeight;
    const int wp = s.picture ? s.picture->width() : 0;
    const int hp = s.picture ? s.picture->height() : 0;
    // A preview of two pixels or less has no room inside its frame.
    s.empty = wp <= 0 || hp <= 0 || previewWidth <= 2 || previewHeight <= 2;
    if (s.empty)
        return;
    const double pw = previewWidth;
    const double ph = previewHeight;
    // Quarter turns exact, so that their sizes come out whole.
    auto exact = [](double v) { return std::abs(v) < 1e-12 ? 0.0 : v; };
    const double cosA = exact(std::cos(s.angle));
    const double sinA = exact(std::sin(s.angle));
    const double cornerX[4] = {0, double(wp), double(wp), 0};
    const double cornerY[4] = {0, 0, double(hp), double(hp)};
    double x[4];
    double y[4];
    for (int i = 0; i < 4; ++i) {
        const double dx = cornerX[i] - wp / 2.0;
        const double dy = cornerY[i] - hp / 2.0;
        x[i] = cosA * dx - sinA * dy;
        y[i] = sinA * dx + cosA * dy;
    }
    const double minX = *std::min_element(x, x + 4);
    const double minY = *std::min_element(y, y + 4);
    for (int i = 0; i < 4; ++i) {
        x[i] -= minX;
        y[i] -= minY;
    }
    double bw = *std::max_element(x, x + 4);
    double bh = *std::max_element(y, y + 4);
    const double bw0 = bw;
    const double bh0 = bh;
    // Shrunk to fit inside a one-pixel frame, never enlarged.
    const double k = std::max(bw / (pw - 2), bh / (ph - 2));
    if (k > 1) {
        bw /= k;
        bh /= k;
        for (int i = 0; i < 4; ++i) {
            x[i] /= k;
            y[i] /= k;
        }
    }
    auto place = [](double extent, double room, int& low, int& high, double& offset) {
        if (extent >= room) {
            low = 1;
            high = int(room - 1);
            offset = 0;
            return;
        }
        offset = (room - extent) * 0.5;
        low = std::max(int(offset), 1);
        high = int(offset + extent + 0.5);
        if (high >= int(room))
            high = int(room - 1);
    };
    double offX = 0;
    double offY = 0;
    place(bw, pw, s.left, s.right, offX);
    place(bh, ph, s.top, s.bottom, offY);
    for (int i = 0; i < 4; ++i) {
        x[i] += offX;
        y[i] += offY;
    }

    const double ox = x[0], oy = y[0];
    const double ux = x[1] - x[0], uy = y[1] - y[0];
    const double vx = x[3] - x[0], vy = y[3] - y[0];
    // a = (origin x v) . P, b = (u x origin) . P, c = (v x u) . P with P = (j, r, 1).
    s.ax = -vy;
    s.ay = vx;
    s.a0 = ox * vy - oy * vx;
    s.bx = uy;
    s.by = -ux;
    s.b0 = ux * oy - uy * ox;
    s.c = vx * uy - vy * ux;

    const RotatedHalfSize half = rotatedCropHalfSize(wp, hp, s.angle);
    const int aw = bw0 > 0 ? int(half.halfWidth / (bw0 * 0.5) * (bw * 0.5)) : 0;
    const int ah = bh0 > 0 ? int(half.halfHeight / (bh0 * 0.5) * (bh * 0.5)) : 0;
    s.cropLeft = int(bw * 0.5 + offX - aw);
    s.cropRight = int(bw * 0.5 + offX + aw);
    s.cropTop = int(bh * 0.5 + offY - ah);
    s.cropBottom = int(bh * 0.5 + offY + ah);
}

// The picture position for a preview pixel along one edge: -1 where a and c differ in sign. A
// pixel exactly on the picture's near edge (a = 0) shows its first row or column.
int along(double a, double c, int length)
{
    if (c == 0)
        return -1;
    if (a == 0 || (a > 0) == (c > 0))
        return int(a * length / c);
    return -1;
}

void fillRange(std::uint32_t* row, int from, int to, int width, std::uint32_t color)
{
    from = std::max(from, 0);
    to = std::min(to, width - 1);
    for (int j = from; j <= to; ++j)
        row[j] = color;
}

// One visible layer as the preview reads it.
struct LayerView {
    const std::uint32_t* pixels;
    int width, height, x, y, mode, transparency;
    bool background;   // index 0: where it has no pixel the preview shows black
};
std::vector<LayerView> layerViews;

void collectLayers()
{
    layerViews.clear();
    RenderState& s = state;
    for (int i = 0; i < s.picture->layerCount(); ++i) {
        const PM::Layer* layer = s.picture->layer(i);
        if (!layer)
            break;
        const PixMapARGB32* map = layer->pixMap(false);
        if (!layer->isVisible() || !map)
            continue;
        layerViews.push_back(
            {map->data(), map->width(), map->height(), layer->position().x, layer->position().y, layer->mixOp(),
             int(layer->transparency()), i == 0});
    }
}

// Columns first..last - 1 (at most kSpan) of row r inside the frame: the picture's layers, then
// the display gamma and the dashes.
constexpr int kSpan = 64;

void renderPictureSpan(int r, std::uint32_t* row, int first, int last)
{
    RenderState& s = state;
    const int wp = s.picture->width();
    const int hp = s.picture->height();
    const int n = last - first;
    int xs[kSpan];
    int ys[kSpan];
    for (int k = 0; k < n; ++k) {
        const int j = first + k;
        xs[k] = along(s.ax * j + s.ay * r + s.a0, s.c, wp);
        ys[k] = along(s.bx * j + s.by * r + s.b0, s.c, hp);
    }
    // Black where the background leaves nothing to show.
    std::uint32_t* out = row + first;
    std::fill(out, out + n, 0u);
    std::uint32_t source[kSpan];
    bool inside[kSpan];
    for (const LayerView& l : layerViews) {
        // The reads first, apart from the blending, so that the memory fetches of a span overlap.
        for (int k = 0; k < n; ++k) {
            const int lx = xs[k] - l.x;
            const int ly = ys[k] - l.y;
            inside[k] = lx >= 0 && ly >= 0 && lx < l.width && ly < l.height;
            source[k] = inside[k] ? l.pixels[std::size_t(ly) * std::size_t(l.width) + std::size_t(lx)] : 0;
        }
        for (int k = 0; k < n; ++k) {
            if (!inside[k]) {
                if (l.background)
                    out[k] = 0;
            } else if (source[k] >> 24) {
                out[k] = blendPixel(out[k], source[k], l.mode, l.transparency);
            }
        }
    }

    const GammaTables& gamma = displayGammaTables();
    const bool dashes = s.dashes;
    const bool cropRow = dashes && ((r == s.cropTop && s.cropTop != 0) || (r == s.cropBottom && s.cropBottom != 0));
    for (int j = first; j < last; ++j) {
        std::uint32_t p = row[j];
        p = std::uint32_t(gamma.red[p >> 16 & 0xFF]) << 16 | std::uint32_t(gamma.green[p >> 8 & 0xFF]) << 8 |
            gamma.blue[p & 0xFF];
        if (dashes) {
            const bool onRow = cropRow && (j & 4) != 0;
            const bool onColumn = ((j == s.cropLeft && s.cropLeft != 0) || (j == s.cropRight && s.cropRight != 0)) &&
                                  (r & 4) != 0;
            if (onRow || onColumn)
                p ^= 0xFFFFFFu;
        }
        row[j] = p;
    }
}

// Row r outside the picture: the margin and the sunken frame. True when the row crosses the
// picture.
bool renderFrameRow(int r, std::uint32_t* row)
{
    RenderState& s = state;
    const int width = s.width;
    fillRange(row, 0, width - 1, width, s.margin);
    if (s.empty)
        return false;
    if (r < s.top) {
        if (r == s.top - 1)
            fillRange(row, s.left - 1, s.right - 1, width, s.shadow);
        return false;
    }
    if (r == s.bottom) {
        fillRange(row, s.left, s.right, width, s.highlight);
        return false;
    }
    if (r > s.bottom)
        return false;
    fillRange(row, s.left - 1, s.left - 1, width, s.shadow);
    fillRange(row, s.right, s.right, width, s.highlight);
    return true;
}

// The whole preview, rendered when row 0 is asked for. The picture is sampled in tiles, so that
// the picture rows one tile reads stay few: row by row, a turned picture of many megapixels is
// read a memory page per pixel.
std::vector<std::uint32_t> renderedPreview;

void renderPass()
{
    RenderState& s = state;
    renderedPreview.assign(std::size_t(s.width) * std::size_t(s.height), 0);
    constexpr int kTile = 32;
    bool anyPicture = false;
    for (int r = 0; r < s.height; ++r)
        anyPicture |= renderFrameRow(r, renderedPreview.data() + std::size_t(r) * std::size_t(s.width));
    if (!anyPicture)
        return;
    collectLayers();
    s.dashes = s.crop && s.cropBox && s.cropBox->Enabled();
    const int first = std::max(s.left, 0);
    const int last = std::min(s.right, s.width);   // exclusive
    const int top = std::max(s.top, 0);
    const int bottom = std::min(s.bottom, s.height);
    if (first >= last || top >= bottom) {
        layerViews.clear();
        return;
    }
    // Bands of tile rows on the worker threads: each preview pixel depends on the picture alone,
    // and the reads of a large picture wait on memory far more than they compute.
    const int tileRows = (bottom - top + kTile - 1) / kTile;
    GParallel::forRows(tileRows, int64_t(last - first) * (bottom - top), [&](int firstTile, int lastTile) {
        for (int t = firstTile; t < lastTile; ++t) {
            const int ty = top + t * kTile;
            for (int tx = first; tx < last; tx += kSpan)
                for (int r = ty; r < std::min(ty + kTile, bottom); ++r)
                    renderPictureSpan(r, renderedPreview.data() + std::size_t(r) * std::size_t(s.width), tx,
                                      std::min(tx + kSpan, last));
        }
    });
    layerViews.clear();
}

void renderRow(int r, void* pixels)
{
    RenderState& s = state;
    if (!s.preview)
        return;
    const int width = s.preview->Bitmap()->Width();
    if (r == 0) {
        computeGeometry(width, s.preview->Bitmap()->Height());
        renderPass();
    }
    auto* row = static_cast<std::uint32_t*>(pixels);
    if (width != s.width || r < 0 || r >= s.height) {
        fillRange(row, 0, width - 1, width, s.margin);
        return;
    }
    std::copy_n(renderedPreview.data() + std::size_t(r) * std::size_t(width), width, row);
}

} // namespace

TRotateDialog::TRotateDialog(TForm* owner, PM::Picture* picture) : ResizeSkinForm(owner, true)
{
    SetCaption(LoadRStrG(kMsgRotateImage));

    groupBox_ = std::make_unique<TGroupBox>();
    groupBox_->SetParent(this);
    preview_ = std::make_unique<TCallbackPreview>();
    preview_->SetBounds(7, 15, 250, 266);
    preview_->SetParent(groupBox_.get());
    preview_->FRowCallback = &renderRow;
    cropBox_ = std::make_unique<TCheckBox>();
    cropBox_->SetText(LoadRStrG(kMsgAutoCut).c_str());
    cropBox_->SetParent(groupBox_.get());
    cropBox_->SetChecked(rememberedCrop);
    cropBox_->OnClick = [this](TWinControl*) { CropBoxClick(); };

    angleLabel_ = std::make_unique<TLabel>();
    angleLabel_->SetAutoSize(true);
    angleLabel_->SetCaption(std::string(LoadRStrG(kMsgAngle).c_str()) + ":");
    angleLabel_->SetParent(this);
    degreeLabel_ = std::make_unique<TLabel>();
    degreeLabel_->SetAutoSize(true);
    degreeLabel_->SetCaption("\u00b0");
    degreeLabel_->SetParent(this);

    angleEdit_ = std::make_unique<GcNumEdit>(nullptr);
    angleEdit_->setRange(0, 360);
    angleEdit_->setStep(1);
    angleEdit_->setParentWindow(this);
    angleEdit_->setValue(0);
    angleEdit_->setOnChange(new GFunctor1_void<TRotateDialog, GcNumEdit*>(this, &TRotateDialog::AngleEditChange));

    picker_ = std::make_unique<TDirectionControl>();
    picker_->SetParent(this);
    picker_->SetDirection(0);
    picker_->OnChange = [this](TWinControl*) { DegControlChange(); };

    auto makeButton = [this](int textId, void (TRotateDialog::*handler)(GcButton*)) {
        auto button = std::make_unique<GcButton>(nullptr);
        button->setCaption(LoadRStrG(textId));
        button->setBounds(0, 0, 73, 25);
        button->setParentWindow(this);
        button->setOnClick(new GFunctor1_void<TRotateDialog, GcButton*>(this, handler));
        return button;
    };
    ok_ = makeButton(kMsgOk, &TRotateDialog::OkClick);
    cancel_ = makeButton(kMsgCancel, &TRotateDialog::CancelClick);

    const GSize stored = theConfig.rotDlgSize;
    SetFormSize(stored.width > 0 && stored.height > 0 ? stored : GSize(kDesignWidth, kDesignHeight));
    Layout();

    Angle = 0;
    state = RenderState();
    state.picture = picture;
    state.cropBox = cropBox_.get();
    state.preview = preview_.get();
    state.margin = theConfig.panelColor.toRGB();
    state.shadow = colorRefToRgb(GetSysColor(COLOR_BTNSHADOW));
    state.highlight = colorRefToRgb(GetSysColor(COLOR_BTNHIGHLIGHT));
    state.crop = cropBox_->Checked();
    SetRenderAngle();

    preview_->Start();
    ShowAngle();
}

TRotateDialog::~TRotateDialog()
{
    preview_->Stop();
    preview_->FRowCallback = nullptr;
    state = RenderState();
    renderedPreview = std::vector<std::uint32_t>();
    theConfig.rotDlgSize = GSize(Width(), Height());
    ok_.reset();
    cancel_.reset();
    angleEdit_.reset();
}

void TRotateDialog::ResetRemembered()
{
    rememberedCrop = false;
}

void TRotateDialog::Layout()
{
    const int clientWidth = GetSkinClientWidth();
    const int clientHeight = GetSkinClientHeight();
    const int groupWidth = std::max(40, clientWidth - 4 - kAngleColumn);
    const int groupHeight = std::max(60, clientHeight - kButtonStrip - 8);
    groupBox_->SetBounds(4, 4, groupWidth, groupHeight);
    preview_->SetBounds(7, 15, std::max(1, groupWidth - 14), std::max(1, groupHeight - 15 - 30));
    cropBox_->SetBounds(7, groupHeight - 25, std::max(1, groupWidth - 14), 17);

    const int column = 4 + groupWidth;
    angleLabel_->SetBounds(column + 10, 14, angleLabel_->Width(), 15);
    picker_->SetBounds(column + 10, 32, 39, 39);
    angleEdit_->setBounds(column + 64, 40, 49, 23);
    degreeLabel_->SetBounds(column + 116, 44, degreeLabel_->Width(), 15);

    const int buttonsTop = clientHeight - kButtonStrip + 4;
    const int buttonsLeft = std::max(0, clientWidth - 196);
    ok_->setPosition(buttonsLeft + 23, buttonsTop);
    cancel_->setPosition(buttonsLeft + 110, buttonsTop);
}

void TRotateDialog::Resize()
{
    ResizeSkinForm::Resize();
    if (cancel_)   // made last: the window is built
        Layout();
}

GSizeConstraints TRotateDialog::GetSizeLimits()
{
    const TRect screen = GetWorkArea();
    return GSizeConstraints(kMinWidth, kMinHeight, std::max(kMinWidth, int(screen.Width())),
                            std::max(kMinHeight, int(screen.Height())));
}

void TRotateDialog::PaintClient(GCanvas* canvas)
{
    (void)canvas->fillRect(GetSkinClientRect(), guiContext().panelColor);
}

bool TRotateDialog::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        CancelClick();
        return true;
    }
    if (key == VK_RETURN) {
        OkClick();
        return true;
    }
    return ResizeSkinForm::KeyDownHook(key, firstPress, shift);
}

void TRotateDialog::SetRenderAngle()
{
    state.angle = Angle * M_PI / 180.0;
}

void TRotateDialog::ShowAngle()
{
    while (Angle > 360)
        Angle -= 360;
    angleEdit_->setValue(Angle);
    picker_->SetDirection(int(Angle * 100));
    SetRenderAngle();
    preview_->Render();
}

void TRotateDialog::AngleEditChange(GcNumEdit*)
{
    Angle = angleEdit_->getValue();
    SetRenderAngle();
    picker_->SetDirection(int(Angle * 100));
    preview_->Render();
}

void TRotateDialog::DegControlChange()
{
    Angle = picker_->Direction() * 0.01;
    SetRenderAngle();
    angleEdit_->setValue(Angle);
    preview_->Render();
}

void TRotateDialog::CropBoxClick()
{
    state.crop = cropBox_->Checked();
    preview_->Render();
}

void TRotateDialog::OkClick(GcButton*)
{
    rememberedCrop = cropBox_->Checked();
    SetModalResult(mrOk);
}

void TRotateDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}
