// The panorama dialog: its controls, the row of pictures with the values of each pair, the
// zoomable and draggable preview composed row by row, and the files added from disk.
#include "dialogs/picture/TMergeImagesDialog.h"

#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTmpWaitCursor.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/NumberEdit.h"
#include "libs/GUI/SkinModel.h"
#include "libs/GUI/SkinSrv.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/NonClient.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/Config.h"
#include "ui/GammaTables.h"
#include "ui/TImageSelector.h"
#include "ui/TSlideshowWindow.h"
#include "ui/controls/CallbackPreview.h"
#include "ui/controls/FileListView.h"
#include "ui/controls/OpenPictures.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int kMsgCaption = 49880;
constexpr int kMsgZoomIn = 49230;
constexpr int kMsgZoomOut = 49231;
constexpr int kMsgPreview = 50169;
constexpr int kMsgEditOverlap = 50100;
constexpr int kMsgAvailable = 50130;
constexpr int kMsgAutoCut = 49925;
constexpr int kMsgImageN = 49298;
// Label 0 stands on the panel above the pair list. Labels 1 to 4 go into the overlap group, one
// for each field row.
constexpr int kLabelTexts[5] = {49198, 49582, 50144, 49344, 49912};
// Labels whose text is followed by ":".
constexpr bool kLabelColon[5] = {true, true, true, false, false};

// The height of the part below the preview (list, pair controls and buttons).
constexpr int kPanelHeight = 335;

// These are the section and key of the user ini where AddFilesClick keeps the last folder of the
// file selector.
constexpr const char* kRecentSection = "RecentFiles";
constexpr const char* kAddPicPathKey = "PanoramaAddPicPath";

// This is the one live dialog. The constructor sets it, the destructor clears it, Create refuses a
// second dialog while it is set, and the static renderRow and PictureClosing reach the dialog
// through it.
TMergeImagesDialog* theDialog = nullptr;

std::string text(int id)
{
    return LoadRStrG(id).c_str();
}

// The text of id with its "%d" replaced by the number (the table's text is never a format).
std::string numbered(int id, int n)
{
    std::string s = text(id);
    const std::size_t at = s.find("%d");
    const std::string number = std::to_string(n);
    // Only the first "%d" is replaced. A text "X %d" with 3 gives "X 3", and a text without "%d"
    // gets " 3" appended.
    return at == std::string::npos ? s + " " + number : s.replace(at, 2, number);
}

// A bar's tick every so many steps, by the length of its range.
int tickFrequency(int range)
{
    // For example, a range of 29 ticks every step, 30 to 100 every 10, 101 to 1000 every 20, and
    // above 1000 every 100.
    if (range <= 29)
        return 1;
    if (range <= 100)
        return 10;
    if (range > 1000)
        return 100;
    return 20;
}

GSize elementSize(const PM::MergeElem& e)
{
    // An open picture's element takes that picture's size, or 0 × 0 if it has none. A file element
    // takes the size it was read with.
    if (e.fromPicture)
        return e.picture ? e.picture->size() : GSize(0, 0);
    return GSize(e.width, e.height);
}

} // namespace

// One picture of the row, with the pixels a file element owns.
struct TMergeImagesDialog::Element {
    PM::MergeElem elem;
    // Only file elements own pixels here; elem.pixels points into this buffer. Elements of open
    // pictures leave it null.
    std::unique_ptr<uint8_t[]> pixels;
};

// ---- Construction ---------------------------------------------------------------------------------

std::unique_ptr<TMergeImagesDialog> TMergeImagesDialog::Create(TForm* owner)
{
    // Returns null while a dialog exists, so only one can be open at a time.
    if (theDialog)
        return nullptr;
    return std::unique_ptr<TMergeImagesDialog>(new TMergeImagesDialog(owner));
}

TMergeImagesDialog* TMergeImagesDialog::current()
{
    return theDialog;
}

const PM::MergeElemList& TMergeImagesDialog::GetImageList()
{
    // Without a dialog, callers get a lasting empty list.
    static const PM::MergeElemList none;
    return theDialog ? theDialog->list_ : none;
}

TMergeImagesDialog::TMergeImagesDialog(TForm* owner) : ResizeSkinForm(owner, true)
{
    // The pointer is set first, so the row callback and the static hooks find this dialog from the
    // start.
    theDialog = this;
    SkinForm::SetCaption(GString(text(kMsgCaption).c_str()));
    eraseBackground = true;
    buildControls();
    const GSize size = theConfig.mergeDlgSize;
    // The saved size is used only when both sides are positive. Otherwise the dialog takes the
    // designed 669 × 539.
    SetFormSize(size.width > 0 && size.height > 0 ? size : GSize(669, 539));
    // The work row starts at 10000 pixels. renderRow grows it for a wider preview.
    workRow_.assign(10000, 0u);
    UpdateControls();
    rebuildRemoveMenu();
}

void TMergeImagesDialog::buildControls()
{
    auto group = [](TWinControl* parent, int textId, int x, int y, int w, int h) {
        auto g = std::make_unique<TGroupBox>();
        g->SetParent(parent);
        g->SetBounds(x, y, w, h);
        g->SetText(text(textId));
        return g;
    };
    previewBox_ = group(this, kMsgPreview, 4, 0, 652, 187);
    preview_ = std::make_unique<TCallbackPreview>();
    preview_->SetParent(previewBox_.get());
    preview_->SetBounds(10, 15, 632, 156);
    // The callback is static and reaches the dialog through theDialog.
    preview_->FRowCallback = &TMergeImagesDialog::renderRow;
    // A press does nothing by itself. The first move with the left button records the start of a
    // drag, because the last position holds INT_MAX until then.
    preview_->OnMouseDown = [](TWinControl*, TMouseButton, TShiftState, int, int) {};
    preview_->OnMouseMove = [this](TWinControl*, TShiftState shift, int x, int y) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        if (shift & ssLeft)
            dragTo(x, y);
    };
    // Releasing the button sets the INT_MAX marker again, so the next drag starts where the mouse
    // is instead of jumping.
    preview_->OnMouseUp = [this](TWinControl*, TMouseButton, TShiftState, int, int) { lastX_ = lastY_ = INT_MAX; };
    preview_->OnDragOver = [this](TWinControl*, TWinControl* source, int, int, bool& accept) {
        // Only drags from the file list are accepted. A drop adds that list's selected item.
        accept = source == imgList_.get();
    };
    preview_->OnDragDrop = [this](TWinControl*, TWinControl* source, int, int) {
        if (source == imgList_.get())
            AddSelectedItem();
    };

    panel1_ = std::make_unique<TCustomPanel>();
    panel1_->SetBevelOuter(bvNone);
    panel1_->SetParent(this);
    panel1_->SetBounds(0, 187, 669, kPanelHeight);

    imgBox_ = group(panel1_.get(), kMsgAvailable, 4, 0, 652, 140);
    imgList_ = std::make_unique<TFileListView>();
    TFileListView& list = *imgList_;
    list.CW_Name = 160, list.CW_Size = 80, list.CW_Type = 120, list.CW_Date = 90, list.CW_Media = 120, list.CW_Desc = 200;
    list.SetColor(clAppWorkSpace);
    list.DragSelectionOnMove = true;
    list.HideSelection = false;
    list.MultiSelect = false;
    list.ReadOnly = true;
    list.SetShowHint(true);
    list.SetTabStop(true);
    list.SetViewStyle(vsIcon);
    list.SetUseAlbum(true);
    list.SetItemArrangement(arDefault);
    list.SetThumbWidth(84);
    list.SetThumbHeight(68);
    list.SetThumbBorder(4);
    list.SetTypeFilter(15);
    list.SetSortForward(true);
    list.fileDescFactory = createFileDesc;
    list.SetParent(imgBox_.get());
    list.SetBounds(8, 14, 489, 113);
    list.OnSelectItem = [this](TWinControl*, TListItem*) {
        // Adding is enabled only while the list has a selection.
        buttons_[AddPictureButton]->setEnabled(imgList_->Selected() != nullptr);
    };
    list.OnDblClick = [this](TWinControl*) { AddSelectedItem(); };
    list.AttachHeader();
    list.SetThumbnailView(true);

    overlappingBox_ = group(panel1_.get(), kMsgEditOverlap, 148, 144, 508, 150);
    for (int i = 0; i < 5; ++i) {
        auto l = std::make_unique<TLabel>();
        l->SetParent(i == 0 ? static_cast<TWinControl*>(panel1_.get()) : overlappingBox_.get());
        l->SetCaption(text(kLabelTexts[i]) + (kLabelColon[i] ? ":" : ""));
        if (i == 0)
            l->SetBounds(5, 148, 134, 15);
        else
            l->SetBounds(8, 18 + (i - 1) * 30 + (i > 2 ? 6 : 0), 150, 15);
        labels_[i] = std::move(l);
    }
    linkBox_ = std::make_unique<TComboBox>();
    linkBox_->SetStyle(csDropDownList);
    linkBox_->SetParent(panel1_.get());
    linkBox_->SetBounds(5, 166, 134, 21);
    linkBox_->OnChange = [this](TWinControl*) { LinkBoxChange(); };

    struct FieldPlace {
        int editY, editWidth, tabOrder;
    };
    // Each field has its edit's top, its edit's width and its tab order, in the order of Field.
    constexpr FieldPlace places[FieldCount] = {{16, 41, 2}, {44, 41, 5}, {80, 33, 8}, {108, 33, 10}};
    for (int f = 0; f < FieldCount; ++f) {
        const Field field = Field(f);
        auto bar = std::make_unique<TTrackBar>();
        // The selection-range style is cleared from each bar.
        bar->SetWindowStyle(bar->WindowStyle() & ~TTrackBar::kSelRangeStyle);
        bar->SetParent(overlappingBox_.get());
        bar->SetBounds(160, places[f].editY - 2, 266, 25);
        bar->SetRange(0, 100);
        // While updating_ is set, positions that code sets on the controls are not written back
        // into the selected element.
        bar->OnChange = [this, field, b = bar.get()](TWinControl*) {
            if (!updating_)
                setField(field, b->Position());
        };
        bars_[f] = std::move(bar);

        auto edit = std::make_unique<TIntEdit>();
        edit->SetParent(overlappingBox_.get());
        edit->SetBounds(432, places[f].editY, places[f].editWidth, 21);
        edit->SetMin(0);
        edit->SetMax(100);
        edit->SetTabStop(true);
        edit->OnChange = [this, field, e = edit.get()](TWinControl*) {
            // Only a modified edit writes, so positions that code sets are not taken as the user's
            // input.
            if (!updating_ && e->Modified())
                setField(field, e->Position());
        };
        edits_[f] = std::move(edit);
    }
    // Only Overlap and VerticalOffset get up-downs. The two fade fields have none, which is why
    // showField checks field < FadeWidth.
    for (int f = 0; f < 2; ++f) {
        const Field field = Field(f);
        auto upDown = std::make_unique<TUpDown>();
        upDown->SetParent(overlappingBox_.get());
        upDown->SetBounds(473, places[f].editY, 17, 21);
        upDown->Associate = [e = edits_[f].get()](int v) { e->SetPosition(v); };
        // The up-down gives the value it is moving to, which setField clamps to the bar's range.
        upDown->OnChangingEx = [this, field](TUpDown*, bool& allow, int next, TUpDownDirection) {
            if (allow && !updating_)
                setField(field, next);
        };
        upDowns_[f] = std::move(upDown);
    }
    for (int f = 0; f < FieldCount; ++f)
        edits_[f]->SetTabOrder(places[f].tabOrder);

    cropBox_ = std::make_unique<TCheckBox>();
    cropBox_->SetParent(panel1_.get());
    cropBox_->SetBounds(5, 196, 140, 17);
    cropBox_->SetText(text(kMsgAutoCut));
    // Auto-crop starts checked.
    cropBox_->SetChecked(true);

    zoomIn_ = std::make_unique<TButton>();
    zoomOut_ = std::make_unique<TButton>();
    for (auto* b : {zoomIn_.get(), zoomOut_.get()}) {
        const bool in = b == zoomIn_.get();
        b->SetParent(panel1_.get());
        b->SetBounds(in ? 5 : 40, 305, 30, 25);
        b->SetCaption(in ? "+" : "-");
        b->SetHint(text(in ? kMsgZoomIn : kMsgZoomOut));
        b->SetShowHint(true);
        b->OnClick = [this, in](TWinControl*) {
            if (in)
                ZoomInButtonClick();
            else
                ZoomOutButtonClick();
        };
    }

    struct Row {
        Button id;
        int textId;
        const char* icon;
        TWinControl* parent;
        int x, y, w, h;
    };
    // Add Files sits in the image group; every other button sits on the panel.
    const Row rows[ButtonCount] = {
        {AddPictureButton, 49304, "ArrowsUp", panel1_.get(), 5, 220, 134, 25},
        {RemovePictureButton, 49302, "TrashCan", panel1_.get(), 5, 252, 134, 25},
        {AddFilesButton, 49572, "Picture", imgBox_.get(), 504, 24, 117, 25},
        {OkButton, 49860, nullptr, panel1_.get(), 470, 305, 73, 25},
        {CancelButton, 49185, nullptr, panel1_.get(), 557, 305, 73, 25},
    };
    // Icons are shown only when a skin service exists.
    GSkin* icons = guiContext().skinSrv ? guiContext().skinSrv->iconsSkin : nullptr;
    for (const Row& r : rows) {
        auto b = std::make_unique<GcButton>(nullptr);
        std::string caption = text(r.textId);
        if (r.id == AddFilesButton)
            caption += "...";
        b->setCaption(GString(caption.c_str()));
        if (r.icon && icons)
            b->setIcon(icons->getSnippet(r.icon));
        b->setBounds(r.x, r.y, r.w, r.h);
        b->setParentWindow(r.parent);
        buttons_[r.id] = std::move(b);
    }
    using Click = GFunctor1_void<TMergeImagesDialog, GcButton*>;
    buttons_[AddPictureButton]->setOnClick(new Click(this, &TMergeImagesDialog::AddPictureClick));
    buttons_[RemovePictureButton]->setOnClick(new Click(this, &TMergeImagesDialog::RemovePictureClick));
    buttons_[AddFilesButton]->setOnClick(new Click(this, &TMergeImagesDialog::AddFilesClick));
    buttons_[OkButton]->setOnClick(new Click(this, &TMergeImagesDialog::OkClick));
    buttons_[CancelButton]->setOnClick(new Click(this, &TMergeImagesDialog::CancelClick));
    // Escape works the Cancel button.
    buttons_[CancelButton]->setKeyCode(int(VK_ESCAPE));
    // Adding stays disabled until the list selects an item.
    buttons_[AddPictureButton]->setEnabled(false);
}

TMergeImagesDialog::~TMergeImagesDialog()
{
    // The size is saved for the next dialog.
    theConfig.mergeDlgSize = GetSize();
    // The preview is stopped and its callback cleared before the elements go, so no row is blended
    // from freed pixels.
    preview_->Stop();
    preview_->FRowCallback = nullptr;
    // list_ holds pointers into elements_ and is emptied first.
    list_.clear();
    elements_.clear();
    // The list and the buttons go before the windows they sit on.
    imgList_.reset();
    for (auto& b : buttons_)
        b.reset();
    // The global pointer is cleared only if it still names this dialog.
    if (theDialog == this)
        theDialog = nullptr;
}

void TMergeImagesDialog::PrepareDocked()
{
    // Docked, the dialog has no frame, title or menu, and hides OK and Cancel.
    hasBorder = false;
    hasTitleBar = false;
    hasMenuBar = false;
    ReapplyBounds();
    buttons_[OkButton]->setVisible(false);
    buttons_[CancelButton]->setVisible(false);
}

void TMergeImagesDialog::AddPictureClick(GcButton*)
{
    AddSelectedItem();
}

void TMergeImagesDialog::RemovePictureClick(GcButton*)
{
    // The menu pops up at the mouse. rebuildRemoveMenu keeps it in step with the row.
    TPoint at{0, 0};
    GetCursorPos(&at);
    removeMenu_.Popup(at.X, at.Y);
}

void TMergeImagesDialog::OkClick(GcButton*)
{
    Ok();
}

void TMergeImagesDialog::CancelClick(GcButton*)
{
    Cancel();
}

void TMergeImagesDialog::Ok()
{
    SetModalResult(mrOk);
}

void TMergeImagesDialog::Cancel()
{
    SetModalResult(mrCancel);
}

// ---- Window events --------------------------------------------------------------------------------

void TMergeImagesDialog::WndProc(TMessage& m)
{
    // The base handles the message first. Then showing the window lists the open pictures and
    // starts the preview, and hiding it stops the preview.
    ResizeSkinForm::WndProc(m);
    if (m.Msg == WM_SHOWWINDOW) {
        if (m.WParam)
            FormShow();
        else
            FormClose();
    }
}

void TMergeImagesDialog::FormShow()
{
    // The list is filled anew with the open pictures each time the dialog is shown.
    listOpenPictures(*imgList_);
    UpdateControls();
    preview_->Start();
}

void TMergeImagesDialog::FormClose()
{
    preview_->Stop();
}

void TMergeImagesDialog::Resize()
{
    ResizeSkinForm::Resize();
    // Before buildControls has made the panel, only the base's work is done.
    if (!panel1_)
        return;
    // The preview takes what the pair controls below it leave.
    const int w = GetSkinClientWidth(), h = GetSkinClientHeight();
    // The panel keeps its 335 pixels at the bottom, and the preview takes the rest. A client 500
    // high gives a preview group 165 high and a preview 134 high, and the top never goes below 60.
    const int top = std::max(60, h - kPanelHeight);
    previewBox_->SetBounds(4, 0, std::max(20, w - 8), top);
    preview_->SetBounds(10, 15, std::max(1, w - 8 - 20), std::max(1, top - 31));
    panel1_->SetBounds(0, top, w, kPanelHeight);
}

GSizeConstraints TMergeImagesDialog::GetSizeLimits()
{
    GSizeConstraints limits = ResizeSkinForm::GetSizeLimits();
    // The dialog never goes below 669 × 420.
    limits.minWidth = std::max(limits.minWidth, 669);
    limits.minHeight = std::max(limits.minHeight, 420);
    return limits;
}

// ---- The row ----------------------------------------------------------------------------------------

void TMergeImagesDialog::syncList()
{
    // list_ is rebuilt in row order after each change to elements_. The elements sit behind
    // unique_ptr, so their addresses stay put between syncs.
    list_.clear();
    for (auto& e : elements_)
        list_.push_back(&e->elem);
}

void TMergeImagesDialog::AddSelectedItem()
{
    TListItem* item = imgList_->Selected();
    FileDescBase* desc = imgList_->DescOf(item);
    // Without a description, nothing is added; the remove menu is rebuilt.
    if (!desc) {
        rebuildRemoveMenu();
        return;
    }
    GTmpWaitCursor wait;
    auto element = std::make_unique<Element>();
    // An open picture is referenced, not copied. A description whose picture is gone adds nothing.
    if (auto* open = dynamic_cast<EditorFileDesc*>(desc)) {
        if (!open->picture) {
            rebuildRemoveMenu();
            return;
        }
        element->elem.picture = open->picture;
        element->elem.fromPicture = true;
    } else {
        LoaderSrv* loader = guiContext().loaderSrv;
        const std::string path = desc->fullPath();
        // The reader checks that the file is there, and sizes the buffer from the header in 64
        // bits within the loaders' pixel limit before it allocates anything.
        SlidePicture read;
        // A missing loader, an empty path or a failed read adds nothing.
        if (!loader || path.empty() || !readSlidePicture(*loader, GString(path.c_str()), theConfig.jpx != 0, read)) {
            rebuildRemoveMenu();
            return;
        }
        element->elem.width = read.info.width;
        element->elem.height = read.info.height;
        element->pixels = std::move(read.pixels);
        // elem.pixels aliases the buffer the element owns, so the pixels live as long as the
        // element.
        element->elem.pixels = reinterpret_cast<uint32_t*>(element->pixels.get());
    }
    addElement(std::move(element));
}

void TMergeImagesDialog::addElement(std::unique_ptr<Element> element)
{
    // A new element starts with no overlap or offset, a fade width of 100 and a fade position of
    // 0.
    element->elem.overlap = 0;
    element->elem.vOffset = 0;
    element->elem.blendWidth = 100;
    element->elem.blendPos = 0;
    elements_.push_back(std::move(element));
    syncList();
    PM::Picture::panoramaSize(list_);
    UpdateControls();
    render();
    rebuildRemoveMenu();
}

void TMergeImagesDialog::RemoveElement(int index)
{
    if (index < 0 || index >= int(elements_.size()))
        return;
    // The preview is stopped while the row changes, so no row is blended while list_ holds a
    // pointer to the erased element. It is started again once list_ is synced.
    preview_->Stop();
    elements_.erase(elements_.begin() + index);
    // The element that moves into the gap gets a new left neighbour, so its pair values are reset.
    // Removing picture 2 of 3 resets the values picture 3 had kept against picture 2.
    if (index < int(elements_.size())) {
        PM::MergeElem& next = elements_[std::size_t(index)]->elem;
        next.overlap = 0;
        next.vOffset = 0;
        next.blendPos = 0;
        next.blendWidth = 100;
    }
    syncList();
    rebuildRemoveMenu();
    UpdateControls();
    ClampScroll();
    preview_->Start();
}

void TMergeImagesDialog::removeElementsOf(const PM::Picture* picture)
{
    // The loop counts down, so a removal never shifts an index still to be visited.
    for (int i = int(elements_.size()) - 1; i >= 0; --i)
        if (elements_[std::size_t(i)]->elem.fromPicture && elements_[std::size_t(i)]->elem.picture == picture)
            RemoveElement(i);
    // The picture's entries in the file list go too, so it cannot be added again.
    for (int i = imgList_->Count() - 1; i >= 0; --i) {
        auto* open = dynamic_cast<EditorFileDesc*>(imgList_->DescOf(imgList_->Item(i)));
        if (open && open->picture == picture)
            imgList_->RemoveItem(imgList_->Item(i));
    }
    buttons_[AddPictureButton]->setEnabled(imgList_->Selected() != nullptr);
}

void TMergeImagesDialog::PictureClosing(PM::Picture* picture)
{
    // Does nothing when no dialog is open or no picture is given.
    if (theDialog && picture)
        theDialog->removeElementsOf(picture);
}

void TMergeImagesDialog::rebuildRemoveMenu()
{
    TMenuItem* items = removeMenu_.Items();
    items->Clear();
    for (int i = 0; i < int(elements_.size()); ++i) {
        auto* item = new TMenuItem;
        // Captions count from 1, while Tag holds the 0-based index.
        item->Caption = numbered(kMsgImageN, i + 1);
        item->Tag = i;
        item->OnClick = [this](TMenuItem* sender) {
            // The index is checked against the current row, so an item whose element no longer
            // exists removes nothing.
            if (sender->Tag < std::intptr_t(elements_.size()))
                RemoveElement(int(sender->Tag));
        };
        items->Add(item);
    }
}

// ---- The pair controls ------------------------------------------------------------------------------

void TMergeImagesDialog::UpdateControls()
{
    // updating_ stays set for the whole method, so every position set here bypasses setField.
    updating_ = true;
    const int count = int(elements_.size());
    if (count >= 2) {
        TStrings& pairs = linkBox_->Items();
        // The pair list is rebuilt only when the number of pictures changes. Four pictures give
        // three pairs: [1]<->[2], [2]<->[3] and [3]<->[4].
        if (pairs.Count() + 1 != count) {
            pairs.Clear();
            for (int k = 1; k < count; ++k)
                pairs.Add("[" + std::to_string(k) + "]<->[" + std::to_string(k + 1) + "]");
        }
        // A selected pair beyond the list falls back to the last one. With pair 3 of 4 pictures
        // selected and one picture removed, pair 2 is selected.
        if (pairs.Count() < selectedPair_) {
            linkBox_->SetItemIndex(pairs.Count() - 1);
            selectedPair_ = pairs.Count();
        }
        // With nothing selected, the first pair is selected.
        if (linkBox_->ItemIndex() < 0) {
            linkBox_->SetItemIndex(0);
            selectedPair_ = 1;
        }
        linkBox_->SetEnabled(true);
        for (int f = 0; f < FieldCount; ++f) {
            bars_[f]->SetEnabled(true);
            edits_[f]->SetEnabled(true);
        }
        for (auto& u : upDowns_)
            u->SetEnabled(true);

        // Pair k joins elements k − 1 and k. Its values are kept on the second element.
        const PM::MergeElem& first = elements_[std::size_t(selectedPair_ - 1)]->elem;
        const PM::MergeElem& second = elements_[std::size_t(selectedPair_)]->elem;
        const GSize a = elementSize(first), b = elementSize(second);
        // Overlap runs from 0 to the narrower width, and vertical offset from minus the second's
        // height to the first's height. 800 × 600 followed by 1000 × 500 gives 0..800 and
        // −500..600.
        const int ranges[2][2] = {{0, std::min(a.width, b.width)}, {-b.height, a.height}};
        for (int f = 0; f < 2; ++f) {
            const int lo = ranges[f][0], hi = ranges[f][1];
            bars_[f]->SetRange(lo, hi);
            bars_[f]->SetFrequency(tickFrequency(hi - lo));
            edits_[f]->SetMax(hi);
            edits_[f]->SetMin(lo);
            upDowns_[f]->Min = lo;
            upDowns_[f]->Max = hi;
        }
        for (int f = FadeWidth; f < FieldCount; ++f) {
            bars_[f]->SetRange(0, 100);
            edits_[f]->SetMin(0);
            edits_[f]->SetMax(100);
        }
        showField(Overlap, second.overlap);
        showField(VerticalOffset, second.vOffset);
        showField(FadeWidth, second.blendWidth);
        showField(FadePosition, second.blendPos);
        enableFadePosition();
    } else {
        linkBox_->Items().Clear();
        linkBox_->SetEnabled(false);
        // With fewer than two pictures, pair 0 makes setField ignore every control.
        selectedPair_ = 0;
        for (int f = 0; f < FieldCount; ++f) {
            bars_[f]->SetRange(0, 100);
            bars_[f]->SetPosition(0);
            edits_[f]->SetMin(0);
            edits_[f]->SetMax(100);
            edits_[f]->SetPosition(0);
            bars_[f]->SetEnabled(false);
            edits_[f]->SetEnabled(false);
        }
        for (auto& u : upDowns_) {
            u->Min = 0;
            u->Max = 100;
            u->SetPosition(0);
            u->SetEnabled(false);
        }
    }
    buttons_[RemovePictureButton]->setEnabled(count > 0);
    updating_ = false;
}

void TMergeImagesDialog::showField(Field field, int value)
{
    // The caller's state is restored, so a call from inside UpdateControls does not clear its
    // guard early.
    const bool was = updating_;
    updating_ = true;
    bars_[field]->SetPosition(value);
    edits_[field]->SetPosition(value);
    if (field < FadeWidth)
        upDowns_[field]->SetPosition(value);
    updating_ = was;
}

void TMergeImagesDialog::enableFadePosition()
{
    // Fade position is enabled only with two or more pictures and a fade width other than 100.
    const bool on = elements_.size() >= 2 && bars_[FadeWidth]->Position() != 100;
    bars_[FadePosition]->SetEnabled(on);
    edits_[FadePosition]->SetEnabled(on);
}

void TMergeImagesDialog::setField(Field field, int value)
{
    const int k = selectedPair_;
    // Only pairs 1 to count − 1 can be set.
    if (k <= 0 || k >= int(elements_.size()))
        return;
    // The bar's range is the field's: a typed or stepped value outside it is held to it.
    value = std::clamp(value, bars_[field]->Min(), bars_[field]->Max());
    PM::MergeElem& second = elements_[std::size_t(k)]->elem;
    // The pointers follow the order of Field, so the field's index picks the member.
    int* fields[FieldCount] = {&second.overlap, &second.vOffset, &second.blendWidth, &second.blendPos};
    *fields[field] = value;
    showField(field, value);
    if (field == FadeWidth)
        enableFadePosition();
    // Overlap and offset change the panorama's size, so the scroll offsets are held to the new
    // size before drawing.
    ClampScroll();
    render();
}

void TMergeImagesDialog::LinkBoxChange()
{
    if (updating_)
        return;
    // ItemIndex counts from 0 and pairs from 1. An index of −1 gives 0, which UpdateControls turns
    // into the first pair.
    selectedPair_ = linkBox_->ItemIndex() + 1;
    UpdateControls();
}

// ---- Zoom, scrolling and the preview -----------------------------------------------------------------

void TMergeImagesDialog::ClampScroll()
{
    scrollX_ = std::max(scrollX_, 0);
    scrollY_ = std::max(scrollY_, 0);
    const GSize whole = PM::Picture::panoramaSize(list_);
    const int w = PM::Picture::panoramaSourceToView(whole.width, zoom_);
    const int h = PM::Picture::panoramaSourceToView(whole.height, zoom_);
    // A view 1500 wide in a preview 632 wide lets scrollX_ go from 0 to 868. A view narrower than
    // the preview keeps it at 0.
    scrollX_ = std::max(0, std::min(scrollX_, w - preview_->Width()));
    scrollY_ = std::max(0, std::min(scrollY_, h - preview_->Height()));
}

void TMergeImagesDialog::ZoomInButtonClick()
{
    // Zoom stays within kMinZoom..kMaxZoom. The scroll offsets double on each step in and halve on
    // each step out, before clamping.
    if (zoom_ >= kMaxZoom)
        return;
    ++zoom_;
    scrollX_ *= 2;
    scrollY_ *= 2;
    ClampScroll();
    render();
}

void TMergeImagesDialog::ZoomOutButtonClick()
{
    if (zoom_ <= kMinZoom)
        return;
    --zoom_;
    scrollX_ /= 2;
    scrollY_ /= 2;
    ClampScroll();
    render();
}

void TMergeImagesDialog::dragTo(int x, int y)
{
    // The first move of a drag only records the position.
    if (lastX_ == INT_MAX) {
        lastX_ = x;
        lastY_ = y;
        return;
    }
    // The picture follows the mouse: moving 10 pixels right lowers scrollX_ by 10.
    scrollX_ -= x - lastX_;
    scrollY_ -= y - lastY_;
    ClampScroll();
    lastX_ = x;
    lastY_ = y;
    render();
}

void TMergeImagesDialog::render()
{
    // Drawing happens only while the preview is started.
    if (preview_->Active())
        preview_->Render();
}

void TMergeImagesDialog::renderRow(int row, void* pixels)
{
    // The callback is static and draws nothing when no dialog is open.
    TMergeImagesDialog* d = theDialog;
    if (!d)
        return;
    TBitmap* bitmap = d->preview_->Bitmap();
    const int width = bitmap->Width();
    // The work row follows the preview, however wide the user makes it.
    if (d->workRow_.size() < std::size_t(width))
        d->workRow_.resize(std::size_t(width), 0u);
    auto* out = static_cast<uint32_t*>(pixels);
    // The scroll offsets and zoom pick the part of the panorama that this row shows.
    const PM::PanoramaRowContext context{d->workRow_.data(), d->scrollX_, d->scrollY_, d->zoom_};
    PM::Picture::blendPanoramaRows(d->list_, row, context, out, width);
    const GammaTables& gamma = displayGammaTables();
    // The gamma check is made at row 0 and reused for the rest of the frame. When the tables
    // change nothing, the rows are left as blended.
    if (row == 0)
        d->gammaIdentity_ = isIdentity(gamma);
    if (d->gammaIdentity_)
        return;
    for (int i = 0; i < width; ++i) {
        const uint32_t p = out[i];
        // Each colour channel goes through its gamma table, and alpha is kept.
        out[i] = (p & 0xFF000000u) | uint32_t(gamma.red[(p >> 16) & 0xFF]) << 16 |
                 uint32_t(gamma.green[(p >> 8) & 0xFF]) << 8 | gamma.blue[p & 0xFF];
    }
}

// ---- Files from disk ---------------------------------------------------------------------------------

void TMergeImagesDialog::AddFilesClick(GcButton*)
{
    std::unique_ptr<GIniFile> ini(guiContext().openUserIni());
    // The selector starts in the folder last used, or in an empty path without a user ini.
    const std::string start = ini ? ini->readString(kRecentSection, kAddPicPathKey, "").c_str() : "";
    TImageSelector selector(this, start);
    if (selector.ShowModal() == mrOk) {
        imgList_->BeginUpdate();
        for (const std::string& path : selector.ChosenFiles())
            imgList_->AddFile(path);
        imgList_->EndUpdate();
        imgList_->Scroll(16, 0);
    }
    if (ini)
        (void)ini->writeString(kRecentSection, kAddPicPathKey, GString(selector.GetFolder().c_str()));
}
