// The thumbnail panes.
#include "app/browser/ThumbBrowser.h"

#include "effects/BrowserSamples.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GColor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GCanvas.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinSrv.h"
#include "model/picture/Picture.h"

#include <algorithm>
#include <cstdio>

namespace {

// Draws and lays out the thumbnail panes. drawPicture clips a thumbnail to a rectangle and hands
// it to the PictureView renderer. Effect sample items draw their own picture and a centred
// caption, and start an effect through the shared hooks on click. Open-picture items fit a framed,
// letterboxed thumbnail and forward drops and clicks for their picture. TThumbBrowser owns its
// items, makes them lazily through makeItems and wraps them into rows; FXBrowser loads the samples
// once, PicBrowser keeps one item per picture and tracks the current one, and BrowserDock parents
// a pane into the main window when it first shows.
const GColor kCaptionColour(68, 74, 96, 255);
const GColor kPictureItemColour(218, 219, 224, 255);
const GColor kSelectionColour(67, 119, 251, 255);
const GColor kMatColour(255, 255, 255, 255);
constexpr GMouseCursorIcon kNoCursor = -7;
constexpr GMouseCursorIcon kHandCursor = -4;
constexpr int kEffectBrowserCaption = 49424;
constexpr GClipboardFormat kLayerFormat = 1;

} // namespace

// A function-local static, made on first call and shared by every pane; the main window fills its
// members.
BrowserHooks& browserHooks()
{
    static BrowserHooks hooks;
    return hooks;
}

// Tries ever shorter starts, from length minus one down to one character, each with "..."
// appended; the first that fits is the longest. When even one character with "..." is too wide,
// "..." alone is returned, whether or not it fits.
GString shortenedCaption(GCanvas& canvas, const GString& text, int maxWidth)
{
    if (canvas.textWidth(text) <= maxWidth)
        return text;
    for (int n = text.length() - 1; n > 0; --n) {
        GString candidate = text.left(n);
        candidate += "...";
        if (canvas.textWidth(candidate) <= maxWidth)
            return candidate;
    }
    return "...";
}

void BrowserItem::drawPicture(PM::Picture* picture, GPoint at, GSize size, const GRect& clip)
{
    GCanvas* canvas = getCanvas();
    if (!picture || !canvas || size.width <= 0 || size.height <= 0)
        return;
    RenderRequest r;
    r.picture = picture;
    r.canvas = canvas;
    r.targetSize = size;
    r.destOffset = at;
    // area is the picture's rectangle in item coordinates; intersecting it with clip leaves only
    // the part to redraw.
    const GRect area(at.x, at.y, at.x + size.width, at.y + size.height);
    r.updateRect = GRect(std::max(area.left, clip.left), std::max(area.top, clip.top),
                         std::min(area.right, clip.right), std::min(area.bottom, clip.bottom));
    // A picture wholly outside the clip is not rendered at all.
    if (r.updateRect.isEmpty())
        return;
    r.clientSize = getSize();
    view_.renderThumbnail(r);
}

// ---- effect samples ----

ThumbBrowserItem::ThumbBrowserItem() : BrowserItem(nullptr) {}

// Defined here, where Picture is a complete type, so the unique_ptr member can delete it.
ThumbBrowserItem::~ThumbBrowserItem() = default;

void ThumbBrowserItem::setItem(int id, const GString& caption, PM::Picture* picture)
{
    id_ = id;
    caption_ = caption;
    // Frees any earlier picture; the item owns the new one.
    picture_.reset(picture);
    setHint(caption);
    setCursor(id == 0 ? kNoCursor : kHandCursor);
}

void ThumbBrowserItem::paint(TCanvas* c)
{
    GcComponent::paint(c);
    GCanvas* canvas = getCanvas();
    if (!canvas)
        return;
    const int w = getWidth(), h = getHeight();
    // The sample is drawn at its own size from the top-left corner, clipped to the item.
    if (picture_)
        drawPicture(picture_.get(), GPoint(0, 0), GSize(picture_->width(), picture_->height()), GRect(0, 0, w, h));
    const int width = canvas->textWidth(caption_);
    // A caption narrower than the item is centred; otherwise it is shortened and drawn from the
    // left, 14 pixels above the bottom edge.
    if (width < w)
        (void)canvas->drawText(caption_, GPoint((w - width) / 2, h - 14), kCaptionColour);
    else
        (void)canvas->drawText(shortenedCaption(*canvas, caption_, w), GPoint(0, h - 14), kCaptionColour);
}

void ThumbBrowserItem::click(TShiftState, const GPoint&)
{
    // Item 0 never starts an effect, and an unset hook does nothing.
    if (id_ != 0 && browserHooks().startBrowserEffect)
        browserHooks().startBrowserEffect(id_);
}

// ---- open pictures ----

class PicThumbBrowserItem::DropHandler : public GDropTargetTypeHandler {
public:
    DropHandler(PicThumbBrowserItem& item, GClipboardFormat format) : item_(item), format_(format) {}
    GClipboardFormat format() override { return format_; }
    void drop(const void* data, std::size_t size, const GPoint&) override
    {
        // A drop is forwarded only while the item has a picture; format_ tells the hook whether it
        // is a layer or a bitmap.
        if (item_.picture() && browserHooks().dropOnPicture)
            browserHooks().dropOnPicture(item_.picture(), format_, data, size);
    }

private:
    PicThumbBrowserItem& item_;
    GClipboardFormat format_;
};

PicThumbBrowserItem::PicThumbBrowserItem()
    : BrowserItem(nullptr), layerDrop_(std::make_unique<DropHandler>(*this, kLayerFormat)),
      bitmapDrop_(std::make_unique<DropHandler>(*this, GCF_DIB))
{
    // The handlers are only listed here; they take drops once registerDrops has registered the
    // item.
    addTypeHandler(layerDrop_.get());
    addTypeHandler(bitmapDrop_.get());
}

PicThumbBrowserItem::~PicThumbBrowserItem()
{
    // Revoking in the body runs before the handler members are destroyed, so no drop reaches a
    // freed handler.
    revoke();
}

bool PicThumbBrowserItem::registerDrops()
{
    return registerDropTarget(this);
}

void PicThumbBrowserItem::setPicture(int, PM::Picture* picture)
{
    // The id is ignored, and the picture is not owned; PicBrowser removes the item when its
    // picture goes.
    picture_ = picture;
    setHint(caption());
    setCursor(kHandCursor);
}

void PicThumbBrowserItem::setSelected(bool on)
{
    // The item repaints only when the state actually changes.
    if (selected_ == on)
        return;
    selected_ = on;
    repaint();
}

GString PicThumbBrowserItem::caption() const
{
    if (!picture_)
        return GString();
    const GString path = picture_->title();
    const int32_t slash = path.findLast("/");
    // "C:/img/cat.png" gives "cat.png"; a title without "/" is returned whole.
    return slash < 0 ? path : path.substring(slash + 1);
}

GRect PicThumbBrowserItem::thumbnailRect() const
{
    // The space left after the frame and margin on both sides, and the caption below.
    const int aw = getWidth() - 2 * kFrame - 2 * kMargin;
    const int ah = getHeight() - 2 * kFrame - 2 * kMargin - kCaptionHeight;
    // Without a picture a 1:1 ratio is used.
    const int64_t pw = picture_ ? picture_->width() : 1, ph = picture_ ? picture_->height() : 1;
    int64_t tw, th;
    // aw / ah against pw / ph, compared as fractions.
    if (int64_t(aw) * ph > pw * int64_t(ah)) {
        tw = pw * ah / ph;
        th = ah;
    } else {
        tw = aw;
        th = int64_t(aw) * ph / pw;
    }
    // Clamped to the area and to at least one pixel, so a very thin picture still shows a line.
    tw = tw > 0 ? std::min<int64_t>(aw, tw) : 1;
    th = th > 0 ? std::min<int64_t>(ah, th) : 1;
    // Centres the thumbnail within the area.
    const int x0 = (aw - int(tw)) / 2, y0 = (ah - int(th)) / 2;
    const int left = x0 + kFrame + kMargin, top = y0 + kFrame + kMargin;
    return GRect(left, top, left + int(tw), top + int(th));
}

void PicThumbBrowserItem::paint(TCanvas*)
{
    GCanvas* canvas = getCanvas();
    if (!canvas)
        return;
    const int w = getWidth(), h = getHeight();
    const GRect t = thumbnailRect();
    // x0 and y0 recover the outer corner of frame and margin from the thumbnail rectangle.
    const int x0 = t.left - kFrame - kMargin, y0 = t.top - kFrame - kMargin;
    (void)canvas->fillRect(GRect(0, 0, w, h), kPictureItemColour);
    // Order matters: the selection colour first, then the white mat inset by kMargin, then the
    // thumbnail over the mat. A selected item therefore shows a kMargin-wide band of selection
    // colour around a white frame.
    if (selected_)
        (void)canvas->fillRect(GRect(x0, y0, t.right + kFrame + kMargin, t.bottom + kFrame + kMargin), kSelectionColour);
    (void)canvas->fillRect(GRect(x0 + kMargin, y0 + kMargin, t.right + kFrame, t.bottom + kFrame), kMatColour);
    drawPicture(picture_, GPoint(t.left, t.top), GSize(t.right - t.left, t.bottom - t.top), GRect(0, 0, w, h));
    GString text = caption();
    // Shortened once the caption comes within 10 pixels of the width; either way it is centred by
    // its measured width.
    if (canvas->textWidth(text) >= w - 10)
        text = shortenedCaption(*canvas, text, w);
    (void)canvas->drawText(text, GPoint((w - canvas->textWidth(text)) / 2, h - kCaptionHeight), kCaptionColour);
}

void PicThumbBrowserItem::mouseUp(TShiftState shift, const GPoint& p)
{
    // The base class handles the release before the picture window is activated.
    BrowserItem::mouseUp(shift, p);
    if (picture_ && browserHooks().activatePictureWindow)
        browserHooks().activatePictureWindow(picture_);
}

// ---- the panes ----

TThumbBrowser::TThumbBrowser(TForm* owner, GSize itemSize, GPoint spacing)
    : ScrollSkinForm(owner, true), itemSize_(itemSize), spacing_(spacing)
{
    // The pane draws no border, title bar or close button.
    hasBorder = hasTitleBar = false;
    showCloseButton = false;
    SkinSrv* skins = guiContext().skinSrv;
    ApplySkin(skins ? skins->pictureWindowSkin : nullptr);
    // Every resize lays out the items again.
    OnResize = [this](TWinControl* sender) { FormResize(sender); };
}

TThumbBrowser::~TThumbBrowser()
{
    // The pane owns its items and deletes them here.
    for (BrowserItem* item : items_)
        delete item;
}

void TThumbBrowser::FormResize(TWinControl*)
{
    layoutItems();
}

void TThumbBrowser::appendItem(BrowserItem* item)
{
    items_.push_back(item);
}

void TThumbBrowser::deleteItem(int index)
{
    // index must be in range.
    delete items_[size_t(index)];
    items_.erase(items_.begin() + index);
}

void TThumbBrowser::layoutItems()
{
    // A hidden pane is laid out again when it shows.
    if (Visible())
        needItems();
    int x = spacing_.x, y = spacing_.y;
    const int clientWidth = GetSkinClientWidth();
    // The wrap test comes before every item, the first included.
    for (BrowserItem* item : items_) {
        // Wraps when the next item would pass the client width less 15 pixels. Example: 134-pixel
        // items, spacing 0 and a 600-pixel client give a limit of 451; items go at x 0, 134, 268
        // and 402, and the fifth, at 536, wraps, so four fit per row. A pane narrower than that
        // leaves its first row empty.
        if (x > clientWidth - itemSize_.width - 15) {
            x = spacing_.x;
            y += 2 * spacing_.y + itemSize_.height;
        }
        item->setPosition(x, y);
        x += 2 * spacing_.x + itemSize_.width;
    }
    if (SkinScrollBar* bar = GetVertScrollBar()) {
        // y unchanged means at most one row, so the bar is hidden; otherwise the range reaches the
        // bottom of the last row and the position is kept.
        if (y == spacing_.y) {
            bar->SetVisible(false);
        } else {
            bar->SetVisible(true);
            bar->SetRange(y + itemSize_.height, bar->position);
        }
    }
}

FXBrowser::FXBrowser(TForm* owner, LoaderSrv& loader, const GString& programFolder)
    : TThumbBrowser(owner, GSize(134, 146), GPoint(0, 0)), loader_(loader), folder_(programFolder)
{
    SetCaption(LoadRStrG(kEffectBrowserCaption));
    // The pane is 146 pixels tall, room for one row of samples.
    SetFormSize(GSize(Width(), 146));
    // Ensures a separator before the sub-path; an empty folder leaves a relative path.
    if (!folder_.isEmpty() && folder_.at(folder_.length() - 1) != '/')
        folder_ += "/";
    folder_ += "Media/EffectThumbs/";
}

void FXBrowser::makeItems()
{
    // The items are made once, even when every sample fails to load.
    if (made_)
        return;
    made_ = true;
    const auto& samples = browserSamples();
    for (int i = 0; i < kBrowserSampleCount; ++i) {
        char name[16];
        // The index as three digits: 5 gives "005.jpg".
        std::snprintf(name, sizeof name, "%03d.jpg", i);
        PM::Picture* picture = nullptr;
        GString path = folder_;
        path += name;
        // A failed load deletes whatever picture came back and skips the sample; i stays the
        // item's id, so ids match sample indices even with gaps.
        if (loader_.load(path, picture, 3, false, false, nullptr) != kLoadDone || !picture) {
            delete picture;
            continue;
        }
        auto* item = new ThumbBrowserItem;
        item->setBounds(0, 0, 134, 146);
        item->setParentWindow(this);
        GString caption = LoadRStrG(samples[size_t(i)].captionId);
        caption += samples[size_t(i)].suffix;
        // The item takes ownership of the picture.
        item->setItem(i, caption, picture);
        appendItem(item);
    }
    layoutItems();
}

PicBrowser::PicBrowser(TForm* owner) : TThumbBrowser(owner, GSize(120, 90), GPoint(5, 5))
{
    // The same colour as the picture items' background.
    SetColor(TColor(GColor(218, 219, 224, 255).toColorRef()));
    SetFormSize(GSize(Width(), 100));
}

PicThumbBrowserItem* PicBrowser::itemOf(PM::Picture* picture) const
{
    for (BrowserItem* item : items_) {
        // The cast holds because PicBrowser only ever appends PicThumbBrowserItem objects.
        auto* p = static_cast<PicThumbBrowserItem*>(item);
        if (p->picture() == picture)
            return p;
    }
    return nullptr;
}

void PicBrowser::AddPicture(PM::Picture* picture)
{
    auto* item = new PicThumbBrowserItem;
    // The item stays hidden while it is set up and positioned, and shows only after the layout.
    item->setBounds(0, 0, 120, 90);
    item->hide();
    item->setParentWindow(this);
    (void)item->registerDrops();
    item->setPicture(0, picture);
    appendItem(item);
    // A newly added picture becomes the current one.
    SelectPicture(picture);
    layoutItems();
    item->show();
}

void PicBrowser::RemovePicture(PM::Picture* picture)
{
    for (int i = 0; i < itemCount(); ++i)
        if (static_cast<PicThumbBrowserItem*>(items_[size_t(i)])->picture() == picture) {
            // current_ is cleared before the item is deleted, so it never points at a freed item.
            if (current_ == items_[size_t(i)])
                current_ = nullptr;
            deleteItem(i);
            break;
        }
    // The layout runs even when no item matched.
    layoutItems();
}

void PicBrowser::UpdatePictureCaption(PM::Picture* picture)
{
    if (PicThumbBrowserItem* item = itemOf(picture)) {
        // The hint shows the full title, while the painted caption shows only the file name.
        item->setHint(picture->title());
        item->repaint();
    }
}

void PicBrowser::SelectPicture(PM::Picture* picture)
{
    if (current_)
        current_->setSelected(false);
    current_ = itemOf(picture);
    if (current_)
        current_->setSelected(true);
}

BrowserDock::BrowserDock(TThumbBrowser* pane) : GcContainer(nullptr, nullptr), pane_(pane)
{
    // The preferred size is the pane's size when the dock is made.
    setPreferredSize(GSize(pane->Width(), pane->Height()));
}

bool BrowserDock::attach()
{
    // The pane is added only once; a failed add leaves the dock unattached, so the next showing
    // tries again.
    if (!attached_ && !addControl(pane_))
        return false;
    attached_ = true;
    pane_->Show();
    doLayout();
    return true;
}

void BrowserDock::doLayout()
{
    GcContainer::doLayout();
    if (!attached_)
        return;
    // The pane fills the dock and lays its items out for the new size.
    pane_->SetBounds(0, 0, getWidth(), getHeight());
    pane_->layoutItems();
}

void BrowserDock::visibilityChanged()
{
    GcContainer::visibilityChanged();
    if (isVisible())
        (void)attach();
    else if (attached_)
        pane_->Hide();
}
