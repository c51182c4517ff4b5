// The file list view.
#include "ui/controls/FileListView.h"

#include "libs/GCL/GFileName.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTmpWaitCursor.h"
#include "platform/vcl/Paint.h"
#include "platform/win32/Resources.h"
#include "platform/win32/WinTimer.h"
#include "ui/controls/DirTree.h"

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace pmwin32;

// Holds the shell lookup of one path: the bound parent folder, the parent's ID list, and the
// child's ID list relative to that folder. resolve fills it, and its parts go to AddShellItem or
// straight to the description factory.
struct TFileListView::Resolved {
    ShellFolderPtr folder;
    PidlPtr folderPidl;
    PidlPtr child;
};

namespace {

// The column captions, loaded once.
const std::array<std::string, TFileListView::colCount>& captions()
{
    // Built on the first call only. The constructor calls captions() so the strings load when the
    // first view is made. The order follows ColumnId, so columnFor indexes the array by column id.
    static const std::array<std::string, TFileListView::colCount> texts = {
        LoadRStrG(49362).c_str(), LoadRStrG(49543).c_str(), LoadRStrG(50094).c_str(),
        LoadRStrG(49533).c_str(), LoadRStrG(49445).c_str(), LoadRStrG(49287).c_str(),
    };
    return texts;
}

// The views whose thumbnails are being made, by idle tick.
std::map<std::uintptr_t, TFileListView*>& thumbnailViews()
{
    // Maps an idle timer id to its view. The static thumbnailProc receives only the id and finds
    // its instance here. StartThumbnailLoading adds the entry and stopThumbnails erases it.
    static std::map<std::uintptr_t, TFileListView*> views;
    return views;
}

// A sort arrow bitmap, its light grey following the button face as the system's 3-D colours do.
std::unique_ptr<TBitmap> arrowBitmap(const char* name)
{
    // Returns null when the bitmap cannot load or has no area. UpdateSortArrows then sets a null
    // bitmap on the sort column.
    const auto image = LoadBitmap(nullptr, name);
    if (!image || image->width <= 0 || image->height <= 0)
        return nullptr;
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf32bit);
    bmp->SetSize(image->width, image->height);
    const COLORREF face = ColorToRGB(clBtnFace);
    // Packs the face colour as an opaque pixel with red in bits 16 to 23, green in 8 to 15 and
    // blue in 0 to 7, the layout the loaded pixels are compared in.
    const std::uint32_t faceBgra = 0xFF000000u | (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    for (int y = 0; y < image->height; ++y) {
        auto* row = static_cast<std::uint32_t*>(bmp->ScanLine(y));
        for (int x = 0; x < image->width; ++x) {
            // The alpha is forced to full, so every pixel is opaque. Only the colour bits are
            // tested: 0x00C0C0C0 and 0xFFC0C0C0 both become faceBgra.
            const std::uint32_t p = image->pixels[std::size_t(y) * image->width + x] | 0xFF000000u;
            row[x] = (p & 0xFFFFFF) == 0xC0C0C0 ? faceBgra : p;
        }
    }
    return bmp;
}

int compareItems(void* data1, void* data2, std::int32_t parameter)
{
    auto* a = static_cast<FileDescBase*>(data1);
    auto* b = static_cast<FileDescBase*>(data2);
    // Two nulls compare equal, and a non-null item sorts after a null one.
    if (!a || !b)
        return a == b ? 0 : a ? 1 : -1;
    // sortItems puts the criterion in the high 16 bits and the direction in the low 16 bits. For
    // example, 0x30001 unpacks to criterion 3, forward.
    return a->compare(*b, static_cast<GFileSortCriterion>((parameter >> 16) & 0xFFFF), (parameter & 0xFFFF) != 0);
}

// The last size any file list view was given.
TSize lastSize{-1, -1};

} // namespace

TFileListView::TFileListView() : thumbnailImages(92, 88)
{
    captions();
    ShowColumnHeaders = true;
    HideSelection = false;
    ReadOnly = false;
    FullDrag = true;
    // The desktop folder is the root every path is parsed from. SetPath and resolve return early
    // while it is null.
    SHGetDesktopFolder(&desktopFolder);
    SmallImages = SystemImageList(true);
    LargeImages = SystemImageList(false);
    arrowUpBitmap = arrowBitmap("BMP_LVUP");
    arrowDownBitmap = arrowBitmap("BMP_LVDOWN");
    thumbnailImages.SetSize(FThumbWidth + 2 * FThumbBorder, FThumbHeight + 2 * FThumbBorder + (FShowMedia ? 12 : 0));
    // Items without a description leave the tip as it was.
    OnInfoTip = [this](TWinControl*, TListItem* item, std::string& tip) {
        if (FileDescBase* desc = DescOf(item))
            tip = desc->infoText();
    };
    // Editing is always allowed. LabelEdited then hands the new text to the owner.
    OnEditing = [](TWinControl*, TListItem*, bool& allow) { allow = true; };
}

TFileListView::~TFileListView()
{
    // The timer stops first so no idle tick reaches this view while it is destroyed. Clear frees
    // every description through ItemDeleted. Restoring the saved list stops LargeImages from
    // pointing at thumbnailImages, which is destroyed with this view.
    stopThumbnails();
    TCustomListView::Clear();
    if (savedLargeImages)
        LargeImages = savedLargeImages;
}

// ---- Properties --------------------------------------------------------------------------------

void TFileListView::SetPath(const std::string& path)
{
    // Before AttachHeader the path is ignored and not even stored.
    if (loading || path.empty())
        return;
    FPath = addTrailingBackslash(path.c_str()).c_str();
    LPITEMIDLIST parsed = nullptr;
    if (!desktopFolder || desktopFolder->ParseDisplayName(FPath, &parsed) != S_OK)
        return;
    // The update bracket is closed before the exception is rethrown, so BeginUpdate and EndUpdate
    // stay balanced. folderPidl is already replaced at that point.
    TCustomListView::BeginUpdate();
    folderPidl.reset(parsed);
    try {
        FillFromFolder();
    } catch (...) {
        TCustomListView::EndUpdate();
        throw;
    }
    // Path() then returns the shell's parsing form of the folder rather than the text given.
    FPath = GetDisplayName(desktopFolder, folderPidl.get(), true);
    // Scrolling to the first item waits until after EndUpdate so it uses the final layout.
    if (Count() > 0) {
        ClearSelection();
        Item(0)->SetSelected(true);
        Item(0)->SetFocused(true);
    }
    TCustomListView::EndUpdate();
    if (Count() > 0)
        Item(0)->MakeVisible();
}

void TFileListView::SetUseAlbum(bool on)
{
    FUseAlbum = on;
    if (!loading)
        listAgain();
}

void TFileListView::listAgain()
{
    // Each fill also returns at once when the mode is the other one.
    if (FUseAlbum)
        FillFromAlbum();
    else
        FillFromFolder();
}

void TFileListView::SetItemArrangement(TListArrangement arrangement)
{
    // Stored so fills, resizes and EndUpdate apply the same arrangement again.
    FItemArrangement = arrangement;
    Arrange(arrangement);
}

void TFileListView::SetTypeFilter(int filter)
{
    // The filter is applied only as items are added in AddShellItem, so the list must be made
    // again.
    FTypeFilter = filter;
    if (!loading)
        listAgain();
}

void TFileListView::SetSortCat(GFileSortCriterion criterion)
{
    FSortCat = criterion;
    sortItems();
    UpdateSortArrows();
    // Fires even when the criterion did not change.
    if (OnSortChange)
        OnSortChange(this);
}

void TFileListView::SetSortForward(bool forward)
{
    FSortForward = forward;
    sortItems();
    UpdateSortArrows();
    if (OnSortChange)
        OnSortChange(this);
}

void TFileListView::SetViewStyle(TViewStyle style)
{
    TCustomListView::SetViewStyle(style);
    // The sort arrows are set again on the columns after each style change.
    UpdateSortArrows();
}

void TFileListView::SetThumbWidth(int v)
{
    FThumbWidth = std::max(1, v);
    cellsChanged();
}

void TFileListView::SetThumbHeight(int v)
{
    FThumbHeight = std::max(1, v);
    cellsChanged();
}

void TFileListView::SetThumbBorder(int v)
{
    FThumbBorder = std::max(0, v);
    cellsChanged();
}

void TFileListView::SetShowMedia(bool v)
{
    FShowMedia = v;
    cellsChanged();
}

void TFileListView::cellsChanged()
{
    // With the defaults, the cell is 92×88. In thumbnail view the spacing adds 22 and 36, giving
    // 114×124.
    thumbnailImages.SetSize(FThumbWidth + 2 * FThumbBorder, FThumbHeight + 2 * FThumbBorder + (FShowMedia ? 12 : 0));
    if (FThumbnailView) {
        LargeImages = &thumbnailImages;
        SetIconSpacing(FThumbWidth + 2 * FThumbBorder + 22, FThumbHeight + 2 * FThumbBorder + (FShowMedia ? 12 : 0) + 36);
    }
    // Refilling remakes the descriptions, and afterFill restarts thumbnail making at the new size.
    if (!loading)
        listAgain();
}

void TFileListView::SetThumbnailView(bool on)
{
    // A repeated call does nothing, so savedLargeImages is never overwritten with thumbnailImages.
    if (on == FThumbnailView)
        return;
    FThumbnailView = on;
    if (on) {
        SetColor(clAppWorkSpace);
        SetIconSpacing(FThumbWidth + 2 * FThumbBorder + 22, FThumbHeight + 2 * FThumbBorder + (FShowMedia ? 12 : 0) + 36);
        savedLargeImages = LargeImages;
        LargeImages = &thumbnailImages;
        SetViewStyle(vsIcon);
    } else {
        // Falls back to the system list when no list was saved.
        LargeImages = savedLargeImages ? savedLargeImages : SystemImageList(false);
        savedLargeImages = nullptr;
        SetViewStyle(ViewStyle());
        SetIconSpacing(-1, -1);
        SetColor(clWindow);
    }
    sortItems();
    Arrange(FItemArrangement);
}

// ---- Columns -----------------------------------------------------------------------------------

GFileSortCriterion TFileListView::CriterionOf(ColumnId column)
{
    // Indexed by ColumnId. colCount or beyond gives scrNone, which UpdateSortArrows never marks.
    static constexpr GFileSortCriterion criteria[colCount] = {scrName, scrFileSize, scrType, scrDate, scrMedia, scrDesc};
    return column < colCount ? criteria[column] : scrNone;
}

// Returns a reference so SetColumnVisible can store a width when a column is hidden. colName and
// any other value map to CW_Name.
int& TFileListView::widthOf(ColumnId column)
{
    switch (column) {
    case colSize: return CW_Size;
    case colType: return CW_Type;
    case colDate: return CW_Date;
    case colMedia: return CW_Media;
    case colDesc: return CW_Desc;
    default: return CW_Name;
    }
}

TListColumn TFileListView::columnFor(ColumnId column) const
{
    TListColumn c;
    c.Caption = captions()[column];
    c.Alignment = column == colSize ? taRightJustify : taLeftJustify;
    // The const_cast only reaches widthOf to read the width.
    c.Width = const_cast<TFileListView*>(this)->widthOf(column);
    return c;
}

TFileListView::ColumnId TFileListView::ColumnAt(int position) const
{
    // Counts down through the shown columns in fixed order. With Size and Type hidden, position 2
    // passes Name and Date, then returns colMedia.
    for (int c = colName; c < colCount; ++c)
        if (FVisible[c] && position-- == 0)
            return static_cast<ColumnId>(c);
    return colCount;
}

int TFileListView::ColumnIndexOf(ColumnId column) const
{
    if (column >= colCount || !FVisible[column])
        return -1;
    return InsertIndexOf(column);
}

int TFileListView::InsertIndexOf(ColumnId column) const
{
    int position = 0;
    // Counts only the shown columns before this one, so a hidden column gets the slot it will take
    // when shown.
    for (int c = colName; c < column; ++c)
        if (FVisible[c])
            ++position;
    return position;
}

void TFileListView::RebuildColumns()
{
    // Deleting from the last column keeps the remaining positions valid.
    while (ColumnCount() > 0)
        DeleteColumn(ColumnCount() - 1);
    for (int c = colName; c < colCount; ++c)
        if (FVisible[c])
            InsertColumn(ColumnCount(), columnFor(static_cast<ColumnId>(c)));
    UpdateSortArrows();
}

void TFileListView::AttachHeader()
{
    RebuildColumns();
    // Cleared only once the columns exist. Until then the setters only store values.
    loading = false;
}

void TFileListView::SetColumnVisible(ColumnId column, bool visible)
{
    // The name column cannot be hidden. Out-of-range and unchanged values do nothing.
    if (column <= colName || column >= colCount || FVisible[column] == visible)
        return;
    // While loading, only the flag changes. RebuildColumns later builds the header from the flags.
    if (loading) {
        FVisible[column] = visible;
        return;
    }
    if (visible) {
        FVisible[column] = true;
        InsertColumn(InsertIndexOf(column), columnFor(column));
        if (CriterionOf(column) == FSortCat)
            UpdateSortArrows();
    } else {
        // The position is found while the column is still flagged visible, since ColumnIndexOf
        // gives -1 once it is hidden. The width is saved so showing the column again restores it.
        const int position = ColumnIndexOf(column);
        widthOf(column) = Column(position).Width;
        DeleteColumn(position);
        FVisible[column] = false;
    }
    Invalidate();
}

void TFileListView::UpdateSortArrows()
{
    for (int position = 0; position < ColumnCount(); ++position) {
        TListColumn& c = Column(position);
        if (CriterionOf(ColumnAt(position)) == FSortCat && FSortCat != scrNone) {
            // Forward order shows the down bitmap. Left-aligned columns carry it on the right, and
            // the right-aligned Size column carries it on the left.
            c.Bitmap = FSortForward ? arrowDownBitmap.get() : arrowUpBitmap.get();
            c.BitmapOnRight = c.Alignment == taLeftJustify;
        } else {
            c.Bitmap = nullptr;
            c.BitmapOnRight = false;
        }
    }
    Invalidate();
}

void TFileListView::ColumnClick(int position)
{
    const GFileSortCriterion criterion = CriterionOf(ColumnAt(position));
    // Clicking the sort column again flips the direction. Another column switches the criterion
    // and keeps the direction. A click past the shown columns gives scrNone.
    if (criterion == FSortCat)
        FSortForward = !FSortForward;
    else
        FSortCat = criterion;
    sortItems();
    UpdateSortArrows();
    if (OnSortChange)
        OnSortChange(this);
}

void TFileListView::ColumnResized(int)
{
    UpdateItems(0, Count());
}

// ---- Listing -----------------------------------------------------------------------------------

std::string TFileListView::GetDisplayName(const ShellFolderPtr& folder, LPCITEMIDLIST pidl, bool forParsing)
{
    std::string name;
    // Gives an empty string for a null folder or a failed call.
    if (!folder || folder->GetDisplayNameOf(pidl, forParsing ? SHGDN_FORPARSING : SHGDN_NORMAL, &name) != S_OK)
        return {};
    return name;
}

bool TFileListView::passes(const FileDescBase& desc) const
{
    const int f = FTypeFilter;
    // 15 sets all four bits. Otherwise a folder needs bit 1, a picture bit 2, anything else bit 8,
    // and a hidden entry also needs bit 4. With filter 3, a hidden picture and a plain file are
    // both dropped.
    if (f == 15)
        return true;
    if (desc.isFolder && !(f & 1))
        return false;
    if (desc.isPicture && !(f & 2))
        return false;
    if (!desc.isFolder && !desc.isPicture && !(f & 8))
        return false;
    if ((desc.attributes & FILE_ATTRIBUTE_HIDDEN) && !(f & 4))
        return false;
    return true;
}

TListItem* TFileListView::AddShellItem(LPCITEMIDLIST child, LPCITEMIDLIST parent, int index, const ShellFolderPtr& folder)
{
    if (!fileDescFactory)
        return nullptr;
    // Returns null when there is no factory, no description, or the entry is filtered out.
    // Rejected descriptions are deleted here. Accepted ones belong to the item until ItemDeleted.
    FileDescBase* desc = fileDescFactory(Canvas, parent, child);
    if (!desc)
        return nullptr;
    desc->name = GetDisplayName(folder, child, false);
    desc->readInfo();
    if (!passes(*desc)) {
        delete desc;
        return nullptr;
    }
    TListItem* item = Insert(index);
    item->Data = desc;
    return item;
}

void TFileListView::afterFill()
{
    // Each fill restarts thumbnail making from index 0, then sorts, marks the sort column and
    // arranges.
    StartThumbnailLoading();
    sortItems();
    UpdateSortArrows();
    Arrange(FItemArrangement);
}

void TFileListView::FillFromFolder()
{
    if (FUseAlbum)
        return;
    if (FPath.empty() || !folderPidl) {
        TCustomListView::Clear();
        return;
    }
    ShellFolderPtr folder;
    const HRESULT bound = desktopFolder->BindToObject(folderPidl.get(), &folder);
    // A bind or enumeration failure throws before Clear, so the previous items stay listed.
    if (bound != S_OK || !folder)
        throw EShellError("The folder cannot be listed: " + FPath, bound);
    GTmpWaitCursor wait;
    std::vector<PidlPtr> entries;
    const HRESULT listed = folder->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, &entries);
    if (listed != S_OK)
        throw EShellError("The folder cannot be listed: " + FPath, listed);
    TCustomListView::BeginUpdate();
    TCustomListView::Clear();
    for (const PidlPtr& entry : entries)
        AddShellItem(entry.get(), folderPidl.get(), Count(), folder);
    afterFill();
    TCustomListView::EndUpdate();
}

bool TFileListView::resolve(const std::string& path, Resolved& out) const
{
    // A path with no folder part or no name part fails. The child is parsed by its own folder, so
    // its ID list is relative to folderPidl, as AddShellItem expects.
    const GFileName name(path.c_str());
    const std::string folderPath = name.getPath().c_str();
    const std::string fileName = name.getName(true).c_str();
    if (folderPath.empty() || fileName.empty() || !desktopFolder)
        return false;
    LPITEMIDLIST parsed = nullptr;
    if (desktopFolder->ParseDisplayName(folderPath, &parsed) != S_OK)
        return false;
    out.folderPidl.reset(parsed);
    if (desktopFolder->BindToObject(out.folderPidl.get(), &out.folder) != S_OK || !out.folder)
        return false;
    if (out.folder->ParseDisplayName(fileName, &parsed) != S_OK)
        return false;
    out.child.reset(parsed);
    return true;
}

void TFileListView::FillFromAlbum()
{
    if (!FUseAlbum)
        return;
    TCustomListView::BeginUpdate();
    {
        GTmpWaitCursor wait;
        TCustomListView::Clear();
        for (const std::string& path : album.files.Paths()) {
            Resolved r;
            if (resolve(path, r))
                AddShellItem(r.child.get(), r.folderPidl.get(), Count(), r.folder);
        }
    }
    afterFill();
    TCustomListView::EndUpdate();
}

TListItem* TFileListView::addPath(const std::string& path, bool enterFirst, bool startThumbnails)
{
    // A path already in the album is refused on an exact match.
    if (album.files.IndexOf(path) >= 0)
        return nullptr;
    // With enterFirst, the path enters the album even when no entry is made for it. Otherwise it
    // enters only together with its item.
    if (enterFirst)
        album.files.Add(path);
    Resolved r;
    TListItem* item = resolve(path, r) ? AddShellItem(r.child.get(), r.folderPidl.get(), Count(), r.folder) : nullptr;
    if (item && !enterFirst)
        album.files.Add(path);
    if (item && startThumbnails)
        StartThumbnailLoading();
    return item;
}

TListItem* TFileListView::AddFile(const std::string& path)
{
    return addPath(path, true, true);
}

TListItem* TFileListView::AppendFile(const std::string& path)
{
    return addPath(path, false, false);
}

bool TFileListView::AddPicture(const std::string& path)
{
    if (!fileDescFactory)
        return false;
    if (album.files.IndexOf(path) >= 0)
        return true;
    Resolved r;
    if (!resolve(path, r))
        return true;
    // The unique_ptr frees a description that is not a picture. TypeFilter is not consulted here,
    // unlike in AddShellItem.
    std::unique_ptr<FileDescBase> desc(fileDescFactory(Canvas, r.folderPidl.get(), r.child.get()));
    if (!desc)
        return true;
    desc->name = GetDisplayName(r.folder, r.child.get(), false);
    desc->readInfo();
    if (!desc->isPicture)
        return false;
    TListItem* item = Insert(Count());
    item->Data = desc.release();
    album.files.Add(path);
    return true;
}

void TFileListView::DeleteItem(TListItem* item)
{
    if (!item)
        return;
    if (FileDescBase* desc = DescOf(item))
        album.files.Delete(album.files.IndexOf(desc->fullPath()));
    Delete(item->Index());
}

void TFileListView::RemoveItem(TListItem* item)
{
    if (item)
        Delete(item->Index());
}

void TFileListView::Clear()
{
    album.files.BeginUpdate();
    TCustomListView::Clear();
    album.files.Clear();
    album.files.EndUpdate();
}

// Only the album is bracketed. EndUpdate sorts and arranges once for the whole batch.
void TFileListView::BeginUpdate()
{
    album.files.BeginUpdate();
}

void TFileListView::EndUpdate()
{
    sortItems();
    Arrange(FItemArrangement);
    album.files.EndUpdate();
}

void TFileListView::sortItems()
{
    // FSortCat 3 with forward order gives (3<<16)|1 = 0x30001, which compareItems unpacks.
    CustomSort(compareItems, (std::int32_t(FSortCat) << 16) | (FSortForward ? 1 : 0));
}

void TFileListView::ItemDeleted(TListItem* item)
{
    TCustomListView::ItemDeleted(item);
    // Data is cleared so DescOf gives null for the item afterwards.
    delete DescOf(item);
    item->Data = nullptr;
}

bool TFileListView::LabelEdited(TListItem* item, std::string& text)
{
    // Renaming is the owner's: the label stays until the owner changes the entry.
    if (OnEdited)
        OnEdited(this, item, text);
    // Returning false keeps the old label.
    return false;
}

void TFileListView::Resize()
{
    TCustomListView::Resize();
    if (Width() != lastSize.cx || Height() != lastSize.cy) {
        lastSize = TSize{Width(), Height()};
        Arrange(FItemArrangement);
    }
}

// ---- Items on request --------------------------------------------------------------------------

std::string TFileListView::ItemText(TListItem* item, int subItem)
{
    FileDescBase* desc = DescOf(item);
    // Items without a description fall back to the base text. Other subItem numbers are read as
    // header positions through ColumnAt.
    if (!desc)
        return TCustomListView::ItemText(item, subItem);
    if (subItem == 0)
        return desc->name;
    switch (ColumnAt(subItem)) {
    case colSize: return desc->sizeText();
    case colType: return desc->typeText();
    case colDate: return desc->dateText();
    case colMedia: return desc->mediaText();
    case colDesc: return desc->descriptionText();
    default: return {};
    }
}

int TFileListView::ItemImage(TListItem* item)
{
    FileDescBase* desc = DescOf(item);
    // Items without a description keep their own ImageIndex.
    return desc ? desc->iconIndex : item->ImageIndex;
}

// ---- Thumbnails --------------------------------------------------------------------------------

void TFileListView::StartThumbnailLoading()
{
    // Each view has at most one timer. A repeated call only rewinds the index to the first item.
    if (!thumbnailTimer) {
        thumbnailTimer = SetIdleTimer(thumbnailProc);
        if (thumbnailTimer)
            thumbnailViews()[thumbnailTimer] = this;
    }
    thumbnailIndex = 0;
}

void TFileListView::stopThumbnails()
{
    if (!thumbnailTimer)
        return;
    KillIdleTimer(thumbnailTimer);
    // With the map entry erased, a late callback carrying this id finds nothing.
    thumbnailViews().erase(thumbnailTimer);
    thumbnailTimer = 0;
}

void TFileListView::thumbnailProc(std::uint32_t, unsigned, std::uintptr_t id, std::uint32_t)
{
    auto it = thumbnailViews().find(id);
    if (it != thumbnailViews().end())
        it->second->thumbnailTick();
}

void TFileListView::thumbnailTick()
{
    // Each tick skips items that make no thumbnail and stops after the first that does. For
    // example, if only item 1 of 3 succeeds, the first tick ends at index 2 and the next reaches 3
    // and stops the timer.
    while (thumbnailIndex < Count()) {
        TListItem* item = Item(thumbnailIndex++);
        FileDescBase* desc = DescOf(item);
        if (desc && desc->makeThumbnail(FThumbWidth, FThumbHeight)) {
            // Only the item's cell shows the new thumbnail: the rest of the view stays as drawn,
            // and an item scrolled out of view paints nothing.
            const TRect cell = item->DisplayRect(drIcon);
            InvalidateRect(Handle(), &cell, false);
            // Paints the invalidated cell at once.
            Update();
            break;
        }
    }
    if (thumbnailIndex >= Count())
        stopThumbnails();
}

// ---- Drawing -----------------------------------------------------------------------------------

bool TFileListView::DrawItem(TCanvas* c, TListItemDraw& info)
{
    FileDescBase* desc = DescOf(info.item);
    // Outside thumbnail icon view, only picture labels are coloured. Returning false leaves the
    // drawing to the base class.
    if (!(FThumbnailView && ViewStyle() == vsIcon)) {
        if (desc && desc->isPicture)
            info.textBackground = pictureColor;
        return false;
    }
    const TRect client = ClientRect();
    // Items wholly outside the client area are skipped, and returning true keeps the base class
    // from drawing them.
    if (info.icon.Top >= client.Bottom || info.label.Bottom <= 0)
        return true;
    const bool focusedView = Focused() || IsEditing();
    // A drop target counts as selected. The highlight colours need the view focused or editing;
    // otherwise the selection shows in button-face colour.
    const bool selected = info.state & (cdsSelected | cdsDropHilited);
    const bool highlighted = selected && focusedView;
    // The label.
    c->Brush->Style = bsSolid;
    if (selected) {
        c->Brush->Color = focusedView ? clHighlight : clBtnFace;
        c->Font->Color = focusedView ? clHighlightText : clBtnText;
    } else {
        c->Brush->Color = desc && desc->isPicture ? pictureColor : clWhite;
        c->Font->Color = clBtnText;
    }
    c->FillRect(info.label);
    // The cell, framed raised.
    const TRect& cell = info.icon;
    c->Brush->Color = highlighted ? clHighlight : clBtnFace;
    c->FillRect(cell);
    // The frame is white on the top and left and black on the bottom and right.
    auto raised = [c](const TRect& r) {
        c->Pen->Style = psSolid;
        c->Pen->Color = clWhite;
        c->MoveTo(r.Left, r.Bottom - 1);
        c->LineTo(r.Left, r.Top);
        c->LineTo(r.Right - 1, r.Top);
        c->Pen->Color = clBlack;
        c->LineTo(r.Right - 1, r.Bottom - 1);
        c->LineTo(r.Left - 1, r.Bottom - 1);
    };
    raised(cell);
    // When there is no description or drawThumbnail returns false, the item's icon is centred in
    // the cell. The last argument is true for hidden or highlighted entries.
    if (!desc || !desc->drawThumbnail(cell.Left, cell.Top, cell.Right, cell.Bottom, highlighted, FShowMedia, c)) {
        TImageList* icons = savedLargeImages ? savedLargeImages : SystemImageList(false);
        const bool hidden = desc && (desc->attributes & FILE_ATTRIBUTE_HIDDEN);
        icons->Draw(c, cell.Left + (cell.Width() - icons->Width()) / 2, cell.Top + (cell.Height() - icons->Height()) / 2,
                    ItemImage(info.item), hidden || highlighted);
    }
    TRect text(info.label.Left + 2, info.label.Top + 1, info.label.Right - 2, info.label.Bottom - 1);
    const std::string label = ItemText(info.item, 0);
    DrawText(c, label.c_str(), -1, &text, DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS);
    // The focused item gets a focus rectangle instead of the raised frame.
    if (info.state & cdsFocused)
        DrawFocusRect(c, &info.label);
    else
        raised(info.label);
    return true;
}

void TFileListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Records whether the left button pressed an item, and where.
    itemPressed_ = button == mbLeft && GetItemAt(x, y) != nullptr;
    pressX_ = x, pressY_ = y;
    TCustomListView::MouseDown(button, shift, x, y);
}

void TFileListView::MouseMove(TShiftState shift, int x, int y)
{
    TCustomListView::MouseMove(shift, x, y);
    // Dragging starts once the distance moved across plus down exceeds 4; for example, 3 right and
    // 2 down makes 5. The flag is cleared so each press drags at most once.
    if (DragSelectionOnMove && itemPressed_ && (shift & ssLeft) && std::abs(x - pressX_) + std::abs(y - pressY_) > 4) {
        itemPressed_ = false;
        BeginDrag();
    }
}

void TFileListView::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // A release ends any pending drag.
    itemPressed_ = false;
    TCustomListView::MouseUp(button, shift, x, y);
}
