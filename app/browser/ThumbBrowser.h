// The thumbnail panes of the main window: the effect browser, whose samples start effects, and
// the picture browser, which follows the picture windows and takes dropped layers.
#pragma once
#include "canvas/view/PictureView.h"
#include "libs/GCL/GClipboardFormat.h"
#include "libs/GCL/GDragDrop.h"
#include "libs/GCL/GString.h"
#include "libs/GUI/GcComponent.h"
#include "libs/GUI/GcContainer.h"
#include "ui/skin/SkinFormKinds.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class GCanvas;
class LoaderSrv;

namespace PM {
class Picture;
}

// What the panes ask of the main window; unset members do nothing.
struct BrowserHooks {
    // An effect browser item was picked (its index).
    std::function<void(int item)> startBrowserEffect;
    // A picture browser item was clicked.
    std::function<void(PM::Picture* picture)> activatePictureWindow;
    // A layer (the layer clipboard format) or a bitmap (device-independent) was dropped on the
    // item of the picture; the data are size bytes.
    std::function<void(PM::Picture* picture, GClipboardFormat format, const void* data, std::size_t size)> dropOnPicture;
};
BrowserHooks& browserHooks();

// The caption drawn in at most maxWidth pixels: the whole text when it fits, else its longest
// start whose width with "..." appended fits, followed by "...".
GString shortenedCaption(GCanvas& canvas, const GString& text, int maxWidth);

// An item of a pane: a widget that shows a picture as a thumbnail under a caption.
class BrowserItem : public GcComponent {
public:
    explicit BrowserItem(GcComponent* owner) : GcComponent(owner) {}
    virtual GString caption() const = 0;
    GMouseCursorIcon cursor() const { return cursorIcon; }

protected:
    // Renders the picture scaled to size at the item's point at.
    void drawPicture(PM::Picture* picture, GPoint at, GSize size, const GRect& clip);
    PictureView view_;
};

// An effect sample: its picture at its own size, its caption below.
class ThumbBrowserItem : public BrowserItem {
public:
    ThumbBrowserItem();
    ~ThumbBrowserItem() override;
    // Takes the picture. Item 0 shows the "no" cursor, the others the hand.
    void setItem(int id, const GString& caption, PM::Picture* picture);
    int id() const { return id_; }
    GString caption() const override { return caption_; }
    void paint(TCanvas* canvas) override;
    void click(TShiftState shift, const GPoint& p) override;

private:
    int id_ = 0;
    std::unique_ptr<PM::Picture> picture_;
    GString caption_;
};

// An open picture: a framed thumbnail fitted into the item, marked when current; layers and
// bitmaps dropped on it go into that picture.
class PicThumbBrowserItem : public BrowserItem, public GDropTarget {
public:
    static constexpr int kFrame = 3, kMargin = 3, kCaptionHeight = 15;

    PicThumbBrowserItem();
    ~PicThumbBrowserItem() override;
    void setPicture(int id, PM::Picture* picture);
    PM::Picture* picture() const { return picture_; }
    void setSelected(bool on);
    bool isSelected() const { return selected_; }
    // The file name of the picture's path (after the last separator).
    GString caption() const override;
    void paint(TCanvas* canvas) override;
    void mouseUp(TShiftState shift, const GPoint& p) override;
    // The thumbnail's rectangle inside the item (inside frame and margin).
    GRect thumbnailRect() const;
    // Registers the two drop handlers with the item's window.
    bool registerDrops();

private:
    class DropHandler;
    PM::Picture* picture_ = nullptr;
    bool selected_ = false;
    std::unique_ptr<DropHandler> layerDrop_, bitmapDrop_;
};

// A borderless scrolling pane of items in rows that wrap with its width.
class TThumbBrowser : public ScrollSkinForm {
public:
    TThumbBrowser(TForm* owner, GSize itemSize, GPoint spacing);
    ~TThumbBrowser() override;
    void FormResize(TWinControl* sender);
    // Places the items in rows; the vertical scroll bar shows when there is more than one row.
    void layoutItems();
    int itemCount() const
    {
        needItems();
        return int(items_.size());
    }
    BrowserItem* item(int index) const { return index >= 0 && index < itemCount() ? items_[size_t(index)] : nullptr; }

protected:
    // A pane whose items cost time to make makes them here, on their first need: a question about
    // them or the pane's layout while it shows.
    virtual void makeItems() {}
    void needItems() const { const_cast<TThumbBrowser*>(this)->makeItems(); }
    // Owned from now on.
    void appendItem(BrowserItem* item);
    void deleteItem(int index);

    GSize itemSize_;
    GPoint spacing_;
    std::vector<BrowserItem*> items_;
};

// The effect samples, read from "Media/EffectThumbs/000.jpg" .. "067.jpg" below the program
// folder when the pane first needs them (not with the main window); a sample that cannot be
// loaded is left out.
class FXBrowser : public TThumbBrowser {
public:
    FXBrowser(TForm* owner, LoaderSrv& loader, const GString& programFolder);

protected:
    void makeItems() override;

private:
    LoaderSrv& loader_;
    GString folder_;
    bool made_ = false;
};

// One item per open picture.
class PicBrowser : public TThumbBrowser {
public:
    explicit PicBrowser(TForm* owner);
    void AddPicture(PM::Picture* picture);
    void RemovePicture(PM::Picture* picture);
    void UpdatePictureCaption(PM::Picture* picture);
    void SelectPicture(PM::Picture* picture);
    PicThumbBrowserItem* currentItem() const { return current_; }
    PicThumbBrowserItem* itemOf(PM::Picture* picture) const;

private:
    PicThumbBrowserItem* current_ = nullptr;
};

// The place of a pane in the main window: a container that holds the pane's window and gives it
// its whole area; its preferred height is the pane's.
class BrowserDock : public GcContainer {
public:
    explicit BrowserDock(TThumbBrowser* pane);
    // Parents the pane's window to the dock (once the dock has a window) and shows it; done
    // when the dock first shows.
    bool attach();
    void doLayout() override;
    void visibilityChanged() override;
    TThumbBrowser* pane() const { return pane_; }

private:
    TThumbBrowser* pane_;
    bool attached_ = false;
};
