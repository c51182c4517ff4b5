// The file list of the browsing windows: the entries of one folder, or the files of an album, as
// icons, a list, report rows with up to six columns, or thumbnails. Every entry is a file
// description made by the owner's factory; the view asks it for its texts, icon, thumbnail,
// tooltip and order, and has the thumbnails made one per idle pass of the event loop.
#pragma once
#include "platform/vcl/ListView.h"
#include "ui/controls/Album.h"
#include "ui/controls/FileDesc.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TFileListView : public TCustomListView {
public:
    TFileListView();
    ~TFileListView() override;

    // The columns in their fixed order.
    enum ColumnId { colName, colSize, colType, colDate, colMedia, colDesc, colCount };

    // ---- Properties ----
    const std::string& Path() const { return FPath; }
    // Lists that folder; "" changes nothing, nor does a path the shell cannot parse.
    void SetPath(const std::string& path);
    bool UseAlbum() const { return FUseAlbum; }
    void SetUseAlbum(bool on);
    bool ThumbnailView() const { return FThumbnailView; }
    void SetThumbnailView(bool on);
    TListArrangement ItemArrangement() const { return FItemArrangement; }
    void SetItemArrangement(TListArrangement arrangement);
    int ThumbWidth() const { return FThumbWidth; }
    int ThumbHeight() const { return FThumbHeight; }
    int ThumbBorder() const { return FThumbBorder; }
    bool ShowMedia() const { return FShowMedia; }
    void SetThumbWidth(int v);
    void SetThumbHeight(int v);
    void SetThumbBorder(int v);
    void SetShowMedia(bool v);
    // Bits: 1 folders, 2 pictures, 4 hidden entries, 8 other files.
    int TypeFilter() const { return FTypeFilter; }
    void SetTypeFilter(int filter);
    GFileSortCriterion SortCat() const { return FSortCat; }
    bool SortForward() const { return FSortForward; }
    void SetSortCat(GFileSortCriterion criterion);
    void SetSortForward(bool forward);
    // Column widths, used when a column is next made.
    int CW_Name = 160, CW_Size = 80, CW_Type = 120, CW_Date = 90, CW_Media = 120, CW_Desc = 200;
    bool CVisible_Size() const { return FVisible[colSize]; }
    bool CVisible_Type() const { return FVisible[colType]; }
    bool CVisible_Date() const { return FVisible[colDate]; }
    bool CVisible_Media() const { return FVisible[colMedia]; }
    bool CVisible_Desc() const { return FVisible[colDesc]; }
    void SetCVisible_Size(bool v) { SetColumnVisible(colSize, v); }
    void SetCVisible_Type(bool v) { SetColumnVisible(colType, v); }
    void SetCVisible_Date(bool v) { SetColumnVisible(colDate, v); }
    void SetCVisible_Media(bool v) { SetColumnVisible(colMedia, v); }
    void SetCVisible_Desc(bool v) { SetColumnVisible(colDesc, v); }
    // Shows or hides a column at once (the name column always shows).
    void SetColumnVisible(ColumnId column, bool visible);
    TNotifyEvent OnSortChange;
    void SetViewStyle(TViewStyle style) override;

    // ---- Operations ----
    // Builds the columns and ends the loading state; called once the properties are set.
    void AttachHeader();
    // A batch of changes to the album's files; EndUpdate also sorts and arranges.
    void BeginUpdate();
    void EndUpdate();
    // Adds the path to the album and its entry to the list; null when it was there already or
    // the entry could not be made.
    TListItem* AddFile(const std::string& path);
    // As AddFile, but the path enters the album only with its entry, and no thumbnail starts.
    TListItem* AppendFile(const std::string& path);
    // Adds the path when it names a picture: false for no factory or no picture; true when it was
    // there already, was added, or cannot be found.
    bool AddPicture(const std::string& path);
    // Removes the item's file from the album, then the item; null is ignored.
    void DeleteItem(TListItem* item);
    // Removes the item only.
    void RemoveItem(TListItem* item);
    // Removes every item and empties the album.
    void Clear();
    void StartThumbnailLoading();
    bool ThumbnailLoading() const { return thumbnailTimer != 0; }
    // The shell's name of the item: its full path for parsing, else the name to show.
    static std::string GetDisplayName(const pmwin32::ShellFolderPtr& folder, pmwin32::LPCITEMIDLIST pidl, bool forParsing);
    // The criterion of a column.
    static GFileSortCriterion CriterionOf(ColumnId column);
    // The column shown at a header position; colCount when none.
    ColumnId ColumnAt(int position) const;
    // The header position of a shown column; -1 when hidden.
    int ColumnIndexOf(ColumnId column) const;
    FileDescBase* DescOf(TListItem* item) const { return item ? static_cast<FileDescBase*>(item->Data) : nullptr; }

    // The album listed in album mode; its owner loads, saves and renames it through this member.
    Album album;
    // Makes the description of each listed entry; nothing is listed while it is unset.
    FileDescFactory fileDescFactory;
    // A press on an item and a move of a few pixels with the button held drags the list (the
    // press alone still selects, which dmAutomatic would not let it).
    bool DragSelectionOnMove = false;
    // The sort menus of the browsing windows: the items' names and texts, one per criterion in
    // criterion order.
    static constexpr int kSortCriteria = 11;
    static constexpr const char* kSortItemNames[kSortCriteria] = {
        "SortNoneItem",    "SortFilenameItem", "SortFilesizeItem", "SortFiletypeItem", "SortDateItem", "SortMediaItem",
        "SortPicWidthItem", "SortPicHeightItem", "SortPicsizeItem", "SortBppItem",      "SortDescItem"};
    static constexpr int kSortItemTexts[kSortCriteria] = {49628, 49362, 49361, 49364, 49366, 49445,
                                                          49311, 49320, 49318, 49334, 49287};
    // The background of picture entries.
    static constexpr TColor pictureColor = 0xF7F7C8;

protected:
    std::string ItemText(TListItem* item, int subItem) override;
    int ItemImage(TListItem* item) override;
    bool DrawItem(TCanvas* canvas, TListItemDraw& info) override;
    void ColumnClick(int position) override;
    void ColumnResized(int position) override;
    void ItemDeleted(TListItem* item) override;
    bool LabelEdited(TListItem* item, std::string& text) override;
    void Resize() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    struct Resolved;
    void FillFromFolder();
    void FillFromAlbum();
    void listAgain();
    TListItem* AddShellItem(pmwin32::LPCITEMIDLIST child, pmwin32::LPCITEMIDLIST parent, int index,
                            const pmwin32::ShellFolderPtr& folder);
    // Whether TypeFilter lets the entry through.
    bool passes(const FileDescBase& desc) const;
    // Finds the entry of a path in the shell; false when it cannot.
    bool resolve(const std::string& path, Resolved& out) const;
    TListItem* addPath(const std::string& path, bool enterFirst, bool startThumbnails);
    void sortItems();
    void afterFill();
    void UpdateSortArrows();
    void RebuildColumns();
    int InsertIndexOf(ColumnId column) const;
    TListColumn columnFor(ColumnId column) const;
    int& widthOf(ColumnId column);
    void cellsChanged();
    void thumbnailTick();
    static void thumbnailProc(std::uint32_t, unsigned, std::uintptr_t id, std::uint32_t);
    void stopThumbnails();

    std::string FPath;
    bool FUseAlbum = false;
    bool FThumbnailView = false;
    TListArrangement FItemArrangement = arDefault;
    int FThumbWidth = 84, FThumbHeight = 68, FThumbBorder = 4;
    bool FShowMedia = true;
    int FTypeFilter = 15;
    GFileSortCriterion FSortCat = scrNone;
    bool FSortForward = true;
    std::array<bool, colCount> FVisible{true, true, true, true, true, true};
    bool loading = true;   // until AttachHeader

    pmwin32::ShellFolderPtr desktopFolder;
    pmwin32::PidlPtr folderPidl;
    std::unique_ptr<TBitmap> arrowUpBitmap, arrowDownBitmap;
    TImageList thumbnailImages;
    TImageList* savedLargeImages = nullptr;
    int thumbnailIndex = 0;
    std::uintptr_t thumbnailTimer = 0;
    bool itemPressed_ = false;
    int pressX_ = 0, pressY_ = 0;
};
