// The image browser window: controls, tool bar, context menu, view, sort, filter and columns,
// status bar and caption, its settings, and opening and describing files.
#include "manage/browser/ImageBrowser.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcToolBar.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinModel.h"
#include "libs/GUI/SkinSrv.h"
#include "manage/browser/DescriptionDialog.h"
#include "manage/print/TLayoutPrint.h"
#include "platform/vcl/DropFiles.h"
#include "platform/vcl/Messages.h"
#include "ui/Config.h"
#include "ui/MainWindowServices.h"
#include "ui/TImageSelector.h"
#include "ui/TSlideshowWindow.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Ole.h"
#include "ui/controls/Descriptions.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <strings.h>

// The destructor clears this pointer only if it still points at that browser.
TImageBrowser* theImageBrowser = nullptr;

namespace {

constexpr const char* kSection = "ImageBrowser";
// Resize uses these two heights to fit the tool bar at the top and the status bar at the bottom.
constexpr int kToolBarHeight = 33;
constexpr int kStatusHeight = 20;
// "Folder/album does not contain pictures"
constexpr int kMsgNoPictures = 49873;

// The browser's control in the session's rules.
constexpr int kBrowserControl = 41;

std::string text(int id)
{
    return LoadRStrG(id).c_str();
}

// "%d" filled.
std::string counted(int id, int n)
{
    // The string table text is the format, with n filling its %d. The result is cut at 159
    // characters.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, LoadRStrG(id).c_str(), n);
    return buffer;
}

// One tool-bar button: its id, the name of its phases in the browser skin, and its hint's string
// id.
struct ButtonRow {
    TImageBrowser::Button id;
    const char* phases;
    int hint;
};

// buildToolBar stores each button under its id, and the bar shows them in the row order here.
constexpr ButtonRow kButtons[TImageBrowser::ButtonCount] = {
    {TImageBrowser::ParentFolderButton, "ParentFolder", 49245}, {TImageBrowser::UpdateButton, "Update", 49196},
    {TImageBrowser::SearchButton, "Search", 49313},             {TImageBrowser::OpenButton, "Open", 49856},
    {TImageBrowser::PrintButton, "Print", 49401},               {TImageBrowser::SlideshowButton, "SlideShow", 49377},
    {TImageBrowser::CopyButton, "Copy", 49656},                 {TImageBrowser::MoveButton, "Move", 50138},
    {TImageBrowser::DeleteButton, "Delete", 49700},             {TImageBrowser::RenameButton, "Rename", 50106},
    {TImageBrowser::ViewButton, "View", 49229},                 {TImageBrowser::SortButton, "Sort", 50027},
    {TImageBrowser::FilterButton, "Filter", 49499},             {TImageBrowser::PrefsButton, "Preferences", 49453},
};

// View items and their codes.
constexpr const char* kViewItems[] = {"ViewThumbsItem", "ViewLargeItem", "ViewSmallItem", "ViewListItem", "ViewReportItem"};
// These codes run parallel to kViewItems and are what SetViewMode takes. The thumbs item's 4 turns
// on thumbnail view, the large item's 3 picks styles[3], vsIcon, and the report item's 0 picks
// vsReport.
constexpr int kViewCodes[] = {4, 3, 2, 1, 0};
constexpr int kViewTexts[] = {50077, 49546, 49638, 49696, 49375};
// Filter items and their bits.
constexpr const char* kFilterItems[] = {"FilterPicsItem", "FilterDirsItem", "FilterOtherItem", "FilterHiddenItem"};
// The default filter 7 is 1|2|4, which checks the folders, pictures and hidden items but not other
// files (8).
constexpr int kFilterBits[] = {2, 1, 8, 4};
constexpr int kFilterTexts[] = {49312, 49869, 50023, 50140};
// Column items and their columns.
constexpr const char* kColumnItems[] = {"ColumnSizeItem", "ColumnTypeItem", "ColumnDateItem", "ColumnMediaItem", "ColumnDescItem"};
// The position here is the bit in the saved "Columns" value, from size at bit 0 to description at
// bit 4. The default 31 shows all five columns.
constexpr TFileListView::ColumnId kColumns[] = {TFileListView::colSize, TFileListView::colType, TFileListView::colDate,
                                                TFileListView::colMedia, TFileListView::colDesc};
constexpr int kColumnTexts[] = {49543, 50094, 49533, 49445, 49287};

} // namespace

// ---- Construction -------------------------------------------------------------------------------

TImageBrowser::TImageBrowser(TForm* owner) : ResizeSkinForm(owner, true)
{
    SetFormSize(GSize(755, 541));
    buildToolBar();

    treePage_ = std::make_unique<TPageControl>();
    treePage_->MultiLine = true;
    treePage_->SetParent(this);
    tabSheet1_ = std::make_unique<TTabSheet>();
    tabSheet1_->Caption = text(49869);
    tabSheet1_->SetParent(treePage_.get());
    tabSheet1_->SetPageControl(treePage_.get());
    treePage_->SetActivePageIndex(0);
    buildAlbumTab();
    // The tab change is wired after both tabs exist.
    treePage_->OnChange = [this](TWinControl*) { TreePageChange(); };

    splitter_ = std::make_unique<TSplitter>();
    splitter_->Control = treePage_.get();
    splitter_->MinSize = 130;
    splitter_->SetParent(this);
    // A moved splitter stores the tree's new width, and Resize clamps it before laying out.
    splitter_->OnMoved = [this](TWinControl*) {
        treeWidth_ = treePage_->Width();
        Resize();
    };

    dirTree_ = std::make_unique<TDirTree>();
    dirTree_->SetBounds(0, 0, 161, 429);
    dirTree_->HideSelection = false;
    dirTree_->ReadOnly = true;
    dirTree_->ShowRoot = false;
    dirTree_->SetParent(tabSheet1_.get());
    dirTree_->OnDirChange = [this](TWinControl*, const std::string& path) { DirTreeDirChange(path); };
    dirTree_->OnDragOver = [this](TWinControl*, TWinControl* source, int x, int y, bool& accept) {
        DirTreeDragOver(source, x, y, accept);
    };
    dirTree_->OnDragDrop = [this](TWinControl*, TWinControl* source, int x, int y) { DirTreeDragDrop(source, x, y); };
    dirTree_->Rebuild();

    fileViewer_ = std::make_unique<TFileListView>();
    TFileListView& v = *fileViewer_;
    v.CW_Name = 160, v.CW_Size = 80, v.CW_Type = 120, v.CW_Date = 90, v.CW_Media = 120, v.CW_Desc = 200;
    v.HideSelection = false;
    v.MultiSelect = true;
    v.SetViewStyle(vsIcon);
    v.SetItemArrangement(arDefault);
    v.SetThumbWidth(90);
    v.SetThumbHeight(74);
    v.SetThumbBorder(2);
    v.SetTypeFilter(7);
    v.SetSortForward(true);
    v.SetParent(this);
    // The list makes its file descriptions through this factory.
    v.fileDescFactory = createFileDesc;
    v.OnSortChange = [this](TWinControl*) { FileViewerSortChange(); };
    v.OnSelectItem = [this](TWinControl*, TListItem*) { FileViewerChange(); };
    v.OnDblClick = [this](TWinControl*) { FileViewerDblClick(); };
    v.OnKeyDown = [this](TWinControl*, std::uint16_t& key, TShiftState) { FileViewerKeyDown(key); };
    v.OnEdited = [this](TWinControl*, TListItem* item, std::string& edited) { FileViewerEdited(item, edited); };
    v.OnDragOver = [this](TWinControl*, TWinControl* source, int x, int y, bool& accept) {
        FileViewerDragOver(source, x, y, accept);
    };
    v.OnDragDrop = [this](TWinControl*, TWinControl* source, int x, int y) { FileViewerDragDrop(source, x, y); };
    // The list has moved its focus by now: the status bar describes the focused item.
    v.OnMouseDown = [this](TWinControl*, TMouseButton, TShiftState, int, int) { FileViewerChange(); };
    // Key up also refreshes the status bar, after the list has moved its focus.
    v.OnKeyUp = [this](TWinControl*, std::uint16_t&, TShiftState) { FileViewerChange(); };
    // A press on an item that moves a few pixels drags the selection.
    v.DragSelectionOnMove = true;
    // Only the right button opens the menu. Its items are updated first, and it pops up at the
    // pointer in screen coordinates.
    v.OnMouseUp = [this](TWinControl*, TMouseButton button, TShiftState, int x, int y) {
        if (button != mbRight)
            return;
        ThumbMenuPopup();
        const TPoint at = fileViewer_->ClientToScreen(TPoint{x, y});
        thumbMenu_.Popup(at.X, at.Y);
    };
    v.AttachHeader();

    statusBar_ = std::make_unique<TPanelStatusBar>();
    // The panels, as FileViewerChange fills them: 0 counts, 1 the owner-drawn icon and name, 2
    // size and date, 3 media, 4 description.
    statusBar_->Panels.resize(5);
    const int widths[] = {256, 50, 50, 50, 50};
    for (int i = 0; i < 5; ++i)
        statusBar_->Panels[std::size_t(i)].Width = widths[i];
    statusBar_->Panels[1].OwnerDraw = true;
    statusBar_->OnDrawPanel = [this](TPanelStatusBar*, int index, const TRect& r) { StatusBarDrawPanel(index, r); };
    statusBar_->SetColor(guiContext().panelColor.toColorRef());
    statusBar_->SetParent(this);

    buildMenu();
    SetCaption(LoadRStrG(49345));

    descriptions_ = std::make_unique<DescriptION>();
    // The owned store is published in sharedDescriptions, which the file operations and renames
    // keep up to date.
    sharedDescriptions = descriptions_.get();

    // The file operations speak the user's language.
    pmwin32::FileOperationTexts t;
    // These texts are handed to the file operation wrapper for its questions, errors and progress.
    t.trashQuestion = text(StrId::TrashQuestion);
    t.trashQuestionOne = text(StrId::TrashQuestionOne);
    t.replaceQuestion = text(StrId::ReplaceQuestion);
    t.copyFailed = text(StrId::CopyFailed);
    t.moveFailed = text(StrId::MoveFailed);
    t.trashFailed = text(StrId::TrashFailed);
    t.trashOfAnotherUser = text(StrId::TrashOfAnotherUser);
    t.sameFile = text(StrId::SameFileFailure);
    t.intoItself = text(StrId::IntoItselfFailure);
    t.copying = text(StrId::CopyingProgress);
    t.moving = text(StrId::MovingProgress);
    t.trashing = text(StrId::TrashingProgress);
    pmwin32::setFileOperationTexts(t);
    pmwin32::setFileOperationCaption(guiContext().productTitle(false, false).c_str());

    // Settings are loaded after buildMenu, because loadSettings checks menu items through
    // MenuItem.
    loadSettings();
    // The controls are laid out once the loaded bounds are set.
    Resize();
    // Pictures dragged from the desktop's file manager onto the album tab.
    DragAcceptFiles(Handle(), true);
}

TImageBrowser::~TImageBrowser()
{
    // File drops are turned off and the settings saved before any control is torn down.
    DragAcceptFiles(Handle(), false);
    saveSettings();
    // Both change handlers are cleared before the list and the album are emptied below.
    treePage_->OnChange = nullptr;
    albumTree_->OnDirChange = nullptr;
    fileViewer_->album.setFileName("");
    fileViewer_->Clear();
    // The shared pointer is cleared only if it still refers to this browser's store.
    if (sharedDescriptions == descriptions_.get())
        sharedDescriptions = nullptr;
    descriptions_.reset();
    if (theImageBrowser == this)
        theImageBrowser = nullptr;
}

void TImageBrowser::buildToolBar()
{
    SkinSrv* skins = guiContext().skinSrv;
    // Without a skin service, the tool bar and buttons are built without skins.
    toolBar_ = std::make_unique<GcToolBar>(nullptr, skins ? skins->mainToolBarSkin : nullptr);
    toolBar_->setBorderRegion(1);
    toolBar_->setParentWindow(this);
    GSkin* browserSkin = skins ? skins->browserSkin : nullptr;
    for (const ButtonRow& row : kButtons) {
        auto button = std::make_unique<GcButton>(nullptr);
        if (browserSkin)
            button->setPhases(browserSkin->getButtonPhases(row.phases));
        button->setHint(LoadRStrG(row.hint));
        // Every button shares ToolButtonClick, which finds out which one was pressed.
        button->setOnClick(new GFunctor1_void<TImageBrowser, GcButton*>(this, &TImageBrowser::ToolButtonClick));
        toolBar_->add(button.get());
        buttons_[row.id] = std::move(button);
    }
    // The preferences are the main window's dialog, here on its slideshow page.
    buttons_[PrefsButton]->setEnabled(static_cast<bool>(mainWindowServices().showPreferences));
}

void TImageBrowser::ToolButtonClick(GcButton* button)
{
    int id = 0;
    // A button not in buttons_ leaves id at ButtonCount and falls to default.
    while (id < ButtonCount && buttons_[std::size_t(id)].get() != button)
        ++id;
    switch (id) {
    case ParentFolderButton: ParentFolderButtonClick(); break;
    case UpdateButton: UpdateItemClick(); break;
    case SearchButton: SearchButtonClick(); break;
    case OpenButton: OpenSelected(); break;
    case PrintButton: PrintItemClick(); break;
    case SlideshowButton: SlideshowButtonClick(); break;
    case CopyButton: CopyToItemClick(); break;
    case MoveButton: MoveToItemClick(); break;
    case DeleteButton: DeleteItemClick(); break;
    case RenameButton: RenameItemClick(); break;
    // These three buttons show the context menu's submenu of that name under the button.
    case ViewButton: popupSubMenu("ViewItem", ViewButton); break;
    case SortButton: popupSubMenu("SortItem", SortButton); break;
    case FilterButton: popupSubMenu("FilterItem", FilterButton); break;
    case PrefsButton:
        if (mainWindowServices().showPreferences)
            mainWindowServices().showPreferences(true);
        break;
    default: break;
    }
}

void TImageBrowser::buildMenu()
{
    // add forwards every argument to menuItems_. line adds a separator without a name, so MenuItem
    // cannot look it up.
    auto add = [this](auto&&... args) { return menuItems_.add(std::forward<decltype(args)>(args)...); };
    auto line = [&](TMenuItem* parent) { add(parent, nullptr, "-"); };
    TMenuItem* root = thumbMenu_.Items();
    add(root, "OpenItem", text(49856), [this](TMenuItem*) { OpenSelected(); });
    add(root, "PrintItem", text(49401) + "...", [this](TMenuItem*) { PrintItemClick(); });
    add(root, "SlideshowItem", text(49377), [this](TMenuItem*) { SlideshowButtonClick(); });
    add(root, "InsertInAlbumItem", text(49604), [this](TMenuItem*) { InsertInAlbumItemClick(); });
    line(root);
    add(root, "ClipboardInsertItem", text(49436), [this](TMenuItem*) { ClipboardInsertItemClick(); });
    add(root, "ClipboardCopyItem", text(49654), [this](TMenuItem*) { ClipboardCopyItemClick(); });
    line(root);
    add(root, "CopyToItem", text(49656), [this](TMenuItem*) { CopyToItemClick(); });
    add(root, "MoveToItem", text(50138), [this](TMenuItem*) { MoveToItemClick(); });
    line(root);
    add(root, "DeleteItem", text(49700), [this](TMenuItem*) { DeleteItemClick(); });
    add(root, "RenameItem", text(50106), [this](TMenuItem*) { RenameItemClick(); });
    add(root, "BatchrenameItem", text(49509) + "...", [this](TMenuItem*) { BatchrenameItemClick(); });
    add(root, "DescribeItem", text(49286), [this](TMenuItem*) { DescribeItemClick(); });
    // The JPEG submenu's items pass their code unchanged to transformJpegFile.
    TMenuItem* jpeg = add(root, "JPEGTrafoItem", text(49616));
    const struct {
        const char* name;
        int textId;
        int code;
    } turns[] = {{"JPG90Item", 49174, 5}, {"JPG180Item", 49179, 6}, {"JPG270Item", 49181, 7},
                 {"JPGHorzItem", 49585, 1}, {"JPGVertItem", 50147, 2}};
    for (const auto& t : turns) {
        const int code = t.code;
        // The code is captured by value, so each item keeps its own.
        add(jpeg, t.name, text(t.textId), [this, code](TMenuItem*) { JpegTransformClick(code); });
    }
    line(root);
    add(root, "UpdateItem", text(49196), [this](TMenuItem*) { UpdateItemClick(); });
    line(root);
    TMenuItem* view = add(root, "ViewItem", text(49229));
    for (int i = 0; i < 5; ++i) {
        TMenuItem* item = add(view, kViewItems[i], text(kViewTexts[i]), [this](TMenuItem* m) { ViewItemClick(m); });
        item->RadioItem = true;
        // The tag is the view code that ViewItemClick hands to SetViewMode.
        item->Tag = kViewCodes[i];
    }
    TMenuItem* sort = add(root, "SortItem", text(50027));
    for (int i = 0; i < TFileListView::kSortCriteria; ++i) {
        TMenuItem* item = add(sort, TFileListView::kSortItemNames[i], text(TFileListView::kSortItemTexts[i]),
                              [this](TMenuItem* m) { SortItemClick(m); });
        item->RadioItem = true;
        // The tag is the sort criterion's index.
        item->Tag = i;
    }
    line(sort);
    // The list's forward order runs from the smallest value up: that item is "Ascending".
    TMenuItem* forward = add(sort, "SortDesItem", text(49244), [this](TMenuItem* m) { SortDirectionClick(m); });
    TMenuItem* backward = add(sort, "SortAscItem", text(49188), [this](TMenuItem* m) { SortDirectionClick(m); });
    forward->RadioItem = backward->RadioItem = true;
    // Only the forward item gets tag 1, and SortDirectionClick sets forward order exactly for that
    // tag.
    forward->Tag = 1;
    TMenuItem* filter = add(root, "FilterItem", text(49499));
    for (int i = 0; i < 4; ++i) {
        // A separator comes before the hidden-files item.
        if (i == 3)
            line(filter);
        TMenuItem* item = add(filter, kFilterItems[i], text(kFilterTexts[i]), [this](TMenuItem* m) { FilterItemClick(m); });
        item->Tag = kFilterBits[i];
    }
    TMenuItem* columns = add(root, "ColumnsItem", text(50028));
    for (int i = 0; i < 5; ++i) {
        TMenuItem* item = add(columns, kColumnItems[i], text(kColumnTexts[i]), [this](TMenuItem* m) { ColumnItemClick(m); });
        // The tag indexes kColumns in ColumnItemClick.
        item->Tag = i;
    }
    line(root);
    add(root, "AddImgItem", text(49325), [this](TMenuItem*) { AddImgItemClick(); });
    thumbMenu_.OnPopup = [this](TPopupMenu*) { ThumbMenuPopup(); };
}

TMenuItem* TImageBrowser::MenuItem(const std::string& name) const
{
    return menuItems_.find(name);
}

// ---- Settings -----------------------------------------------------------------------------------

void TImageBrowser::loadSettings()
{
    std::unique_ptr<GIniFile> ini(guiContext().openUserIni());
    // Without a user ini file, each value falls back to the window's current one or the default
    // shown.
    const int left = ini ? ini->readInt(kSection, "FloatXPos", Left()) : Left();
    const int top = ini ? ini->readInt(kSection, "FloatYPos", Top()) : Top();
    const int width = ini ? ini->readInt(kSection, "FloatDX", Width()) : Width();
    const int height = ini ? ini->readInt(kSection, "FloatDY", Height()) : Height();
    SetBounds(left, top, width, height);
    SetWindowState(ini && ini->readBool(kSection, "InitMax", false) ? swsMaximized : swsNormal);
    // The low byte, taken as a signed number, clamped to the criteria.
    const int sortBy = std::clamp(int(static_cast<std::int8_t>(ini ? ini->readInt(kSection, "SortBy", 0) & 0xFF : 0)), 0, 10);
    fileViewer_->SetSortCat(GFileSortCriterion(sortBy));
    fileViewer_->SetSortForward(ini ? ini->readBool(kSection, "SortFwd", true) : true);
    fileViewer_->SetTypeFilter(ini ? ini->readInt(kSection, "Filter", 7) : 7);
    SetViewMode(ini ? ini->readInt(kSection, "ViewStyle", 4) : 4);
    const int columns = ini ? ini->readInt(kSection, "Columns", 31) : 31;
    // Bit i of the saved value shows kColumns[i].
    for (int i = 0; i < 5; ++i)
        fileViewer_->SetColumnVisible(kColumns[i], columns & (1 << i));
    const std::string folder = ini ? ini->readString("RecentFiles", "ImgBrowserDir", "").c_str() : "";
    // The last folder is restored only if one was saved.
    if (!folder.empty())
        dirTree_->SetDirectory(folder);
    // The sort and filter items are checked to match what the list now uses.
    FileViewerSortChange();
    for (int i = 0; i < 4; ++i)
        MenuItem(kFilterItems[i])->Checked = fileViewer_->TypeFilter() & kFilterBits[i];
}

void TImageBrowser::saveSettings()
{
    std::unique_ptr<GIniFile> ini(guiContext().openUserIni());
    if (!ini)
        return;
    // The position is saved only while not maximized, so the saved bounds stay those of the normal
    // window.
    if (!IsMaximized()) {
        ini->writeInt(kSection, "FloatXPos", Left());
        ini->writeInt(kSection, "FloatYPos", Top());
        ini->writeInt(kSection, "FloatDX", Width());
        ini->writeInt(kSection, "FloatDY", Height());
    }
    ini->writeBool(kSection, "InitMax", IsMaximized());
    // The same keys loadSettings reads; the columns value is built bit by bit in the order of
    // kColumns.
    ini->writeInt(kSection, "SortBy", fileViewer_->SortCat());
    ini->writeBool(kSection, "SortFwd", fileViewer_->SortForward());
    ini->writeInt(kSection, "Filter", fileViewer_->TypeFilter());
    ini->writeInt(kSection, "ViewStyle", ViewMode());
    int columns = 0;
    const bool visible[] = {fileViewer_->CVisible_Size(), fileViewer_->CVisible_Type(), fileViewer_->CVisible_Date(),
                            fileViewer_->CVisible_Media(), fileViewer_->CVisible_Desc()};
    for (int i = 0; i < 5; ++i)
        columns |= visible[i] ? 1 << i : 0;
    ini->writeInt(kSection, "Columns", columns);
    (void)ini->writeString("RecentFiles", "ImgBrowserDir", dirTree_->SelectedPath().c_str());
}

// ---- Layout and window events -------------------------------------------------------------------

void TImageBrowser::Resize()
{
    ResizeSkinForm::Resize();
    // Before the status bar exists, as during construction, only the base form is resized.
    if (!statusBar_)
        return;
    const int w = GetSkinClientWidth(), h = GetSkinClientHeight();
    toolBar_->setBounds(0, 0, w, kToolBarHeight);
    // bottom is never above top, so a very small window gives zero heights, not negative ones.
    const int top = kToolBarHeight, bottom = std::max(top, h - kStatusHeight);
    statusBar_->SetBounds(0, bottom, w, kStatusHeight);
    // The tree is at least 130 wide and leaves 200 for the list. With a client width of 700, the
    // width is clamped to 130..500.
    const int treeWidth = std::clamp(treeWidth_, 130, std::max(130, w - 200));
    treePage_->SetBounds(0, top, treeWidth, bottom - top);
    const TRect page = treePage_->PageRect();
    tabSheet1_->SetBounds(page.Left, page.Top, page.Width(), page.Height());
    dirTree_->SetBounds(0, 0, page.Width(), page.Height());
    tabSheet2_->SetBounds(page.Left, page.Top, page.Width(), page.Height());
    // The album buttons in a band of 85 pixels below the album tree.
    const int band = std::min(85, page.Height());
    albumTree_->SetBounds(0, 0, page.Width(), page.Height() - band);
    for (int i = 0; i < AlbumButtonCount; ++i)
        albumButtons_[i]->setBounds(8, page.Height() - band + 4 + 28 * i, std::max(0, std::min(145, page.Width() - 16)), 25);
    splitter_->SetBounds(treeWidth, top, 5, bottom - top);
    // The list takes the rest beside the 5-pixel splitter, never a negative width.
    fileViewer_->SetBounds(treeWidth + 5, top, std::max(0, w - treeWidth - 5), bottom - top);
}

GSizeConstraints TImageBrowser::GetSizeLimits()
{
    GSizeConstraints limits = ResizeSkinForm::GetSizeLimits();
    // The window cannot be made smaller than 640 by 480.
    limits.minWidth = 640;
    limits.minHeight = 480;
    return limits;
}

void TImageBrowser::WndProc(TMessage& m)
{
    if (m.Msg == WM_DROPFILES) {
        // Dropped files are handled here and never reach the base form.
        FilesDropped(reinterpret_cast<HDROP>(m.WParam));
        return;
    }
    ResizeSkinForm::WndProc(m);
    // FormShow runs only after the base has handled a show message whose WParam is non-zero.
    if (m.Msg == WM_SHOWWINDOW && m.WParam)
        FormShow();
}

void TImageBrowser::FormActivated()
{
    ResizeSkinForm::FormActivated();
    BringToTop();
}

void TImageBrowser::FormClosing()
{
    ResizeSkinForm::FormClosing();
    // The main window is told that the browser's control is no longer shown, if it offers that
    // service.
    if (mainWindowServices().setControlVisible)
        mainWindowServices().setControlVisible(kBrowserControl, false);
}

void TImageBrowser::FormShow()
{
    const std::string selected = dirTree_->SelectedPath();
    // When the tree already holds the selected folder, the list is reloaded directly; otherwise
    // the tree is sent to that folder.
    if (!selected.empty() && dirTree_->Directory() == selected)
        DirTreeDirChange(selected);
    else if (!selected.empty())
        dirTree_->SetDirectory(selected);
    UpdateCaption();
}

void TImageBrowser::SetFolder(const GFileName& folder)
{
    dirTree_->SetDirectory(folder.c_str());
}

void TImageBrowser::UpdateItemClick()
{
    // Refresh reloads the selected album node or folder, depending on the mode.
    if (AlbumMode())
        AlbumTreeDirChange(albumTree_->SelectedPath());
    else
        DirTreeDirChange(dirTree_->SelectedPath());
}

void TImageBrowser::DirTreeDirChange(const std::string& path)
{
    UpdateCaption();
    // An empty path leaves the list as it is; only the caption and status bar change.
    if (!path.empty())
        fileViewer_->SetPath(path);
    FileViewerChange();
}

void TImageBrowser::UpdateCaption()
{
    if (AlbumMode()) {
        const std::string selected = albumTree_->SelectedPath();
        const std::string& root = albumTree_->RootPath();
        // The caption shows the part of the selection below the album root, or nothing at the root
        // itself.
        const std::string relative = selected.size() > root.size() ? selected.substr(root.size()) : std::string();
        TTreeNode* node = albumTree_->Selected();
        // The add-pictures button is enabled only with an open album and a selection below the
        // root.
        albumButtons_[AddImgButton]->setEnabled(false);
        if (!node || relative.empty()) {
            SetCaption(LoadRStrG(49200));
        } else if (albumOpen()) {
            SetCaption(LoadRStrG(49201) + relative.c_str());
            albumButtons_[AddImgButton]->setEnabled(true);
        } else {
            auto* data = static_cast<TreeNodeData*>(node->Data);
            // A node without data, or a folder node, picks one caption text, and an album node the
            // other.
            SetCaption(LoadRStrG(!data || data->IsFolder ? 49202 : 49203) + relative.c_str());
        }
        bool parent = false;
        if (node) {
            pmwin32::PidlPtr up = albumTree_->GetParentPidl(node);
            char buffer[pmwin32::MAX_PATH];
            // The parent button is enabled only when the node's parent yields a non-empty file
            // system path.
            parent = up && pmwin32::SHGetPathFromIDListA(up.get(), buffer) && buffer[0];
        }
        buttons_[ParentFolderButton]->setEnabled(parent);
        return;
    }
    std::string path = dirTree_->SelectedPath();
    // One trailing slash is removed, but a lone "/" stays.
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!dirTree_->Selected() || path.empty())
        SetCaption(LoadRStrG(49345));
    else
        SetCaption(LoadRStrG(49346) + path.c_str());
    bool parent = false;
    if (TTreeNode* node = dirTree_->Selected()) {
        pmwin32::PidlPtr up = dirTree_->GetParentPidl(node);
        char buffer[pmwin32::MAX_PATH];
        parent = up && pmwin32::SHGetPathFromIDListA(up.get(), buffer) && buffer[0];
    }
    buttons_[ParentFolderButton]->setEnabled(parent);
}

void TImageBrowser::ParentFolderButtonClick()
{
    TDirTree* tree = AlbumMode() ? static_cast<TDirTree*>(albumTree_.get()) : dirTree_.get();
    TTreeNode* node = tree->Selected();
    if (!node)
        return;
    pmwin32::PidlPtr up = tree->GetParentPidl(node);
    char buffer[pmwin32::MAX_PATH];
    // Selecting the parent path in the tree triggers its own change handling.
    if (up && pmwin32::SHGetPathFromIDListA(up.get(), buffer) && buffer[0])
        tree->SelectPath(buffer);
}

// ---- View, sort, filter, columns ----------------------------------------------------------------

void TImageBrowser::SetViewMode(int code)
{
    static constexpr TViewStyle styles[] = {vsReport, vsList, vsSmallIcon, vsIcon};
    // Codes outside 0..4 are ignored. 4 turns on thumbnails, and 0 to 3 turn them off and index
    // styles.
    if (code < 0 || code > 4)
        return;
    if (code == 4) {
        fileViewer_->SetThumbnailView(true);
        return;
    }
    fileViewer_->SetThumbnailView(false);
    fileViewer_->SetViewStyle(styles[code]);
}

int TImageBrowser::ViewMode() const
{
    if (fileViewer_->ThumbnailView())
        return 4;
    switch (fileViewer_->ViewStyle()) {
    case vsReport: return 0;
    case vsList: return 1;
    case vsSmallIcon: return 2;
    // vsIcon and any other style read as 3.
    default: return 3;
    }
}

void TImageBrowser::ViewItemClick(TMenuItem* item)
{
    SetViewMode(int(item->Tag));
}

void TImageBrowser::SortItemClick(TMenuItem* item)
{
    item->Checked = true;
    // The tag is used as the sort criterion.
    fileViewer_->SetSortCat(GFileSortCriterion(item->Tag));
}

void TImageBrowser::SortDirectionClick(TMenuItem* item)
{
    fileViewer_->SetSortForward(item->Tag == 1);
}

void TImageBrowser::FileViewerSortChange()
{
    for (int i = 0; i < TFileListView::kSortCriteria; ++i)
        MenuItem(TFileListView::kSortItemNames[i])->Checked = fileViewer_->SortCat() == i;
    MenuItem("SortDesItem")->Checked = fileViewer_->SortForward();
    MenuItem("SortAscItem")->Checked = !fileViewer_->SortForward();
}

void TImageBrowser::FilterItemClick(TMenuItem* item)
{
    item->Checked = !item->Checked;
    const int bit = int(item->Tag);
    // The bit is set or cleared to match the new check: filter 7 with "other" checked becomes 15.
    fileViewer_->SetTypeFilter(item->Checked ? fileViewer_->TypeFilter() | bit : fileViewer_->TypeFilter() & ~bit);
}

void TImageBrowser::ColumnItemClick(TMenuItem* item)
{
    item->Checked = !item->Checked;
    // The column follows the toggled check.
    fileViewer_->SetColumnVisible(kColumns[item->Tag], item->Checked);
}

void TImageBrowser::popupSubMenu(const char* itemName, Button below)
{
    // The items' states are updated first, as for the context menu.
    ThumbMenuPopup();
    TMenuItem* from = MenuItem(itemName);
    TPopupMenu menu;
    // The items go into the transient menu and come back after it closed.
    while (from->Count() > 0)
        menu.Items()->Add(from->Items(0));
    GcButton* button = buttons_[below].get();
    const GPoint at = ClientToScreen(GPoint(button->getLeft(), button->getTop() + button->getHeight()));
    menu.Popup(at.x, at.y);
    while (menu.Items()->Count() > 0)
        from->Add(menu.Items()->Items(0));
}

// ---- Status bar, tool bar and context menu ------------------------------------------------------

std::vector<FileDescBase*> TImageBrowser::SelectedDescs() const
{
    // Items without a description are left out; the order is the list's.
    std::vector<FileDescBase*> out;
    for (int i = 0; i < fileViewer_->Count(); ++i) {
        TListItem* item = fileViewer_->Item(i);
        if (item->Selected())
            if (FileDescBase* d = fileViewer_->DescOf(item))
                out.push_back(d);
    }
    return out;
}

void TImageBrowser::FileViewerChange()
{
    const int selected = fileViewer_->SelCount();
    // With a selection, the first panel shows the selected count; otherwise it shows the item
    // count.
    statusBar_->Panels[0].Text = selected ? counted(50268, selected) : counted(50267, fileViewer_->Count());
    TListItem* focused = fileViewer_->ItemFocused();
    FileDescBase* desc = focused ? fileViewer_->DescOf(focused) : nullptr;
    // Details are shown only for a focused item when at most one item is selected; otherwise
    // panels 2 to 4 are emptied and shrunk to 0.
    if (desc && selected <= 1) {
        const std::string size = desc->sizeText(), date = desc->dateText();
        statusBar_->Panels[2].Text = size.empty() ? date + " " : size + ",  " + date + " ";
        statusBar_->Panels[3].Text = desc->mediaText();
        statusBar_->Panels[4].Text = desc->descriptionText();
        for (int i = 2; i <= 4; ++i)
            statusBar_->Panels[std::size_t(i)].Width = statusBar_->Canvas->TextWidth(statusBar_->Panels[std::size_t(i)].Text) + 10;
    } else {
        for (int i = 2; i <= 4; ++i) {
            statusBar_->Panels[std::size_t(i)].Text.clear();
            statusBar_->Panels[std::size_t(i)].Width = 0;
        }
    }
    statusBar_->Panels[1].Width = 10;
    if (desc) {
        const std::string name = desc->name;
        const TImageList* icons = SystemImageList(true);
        // Panel 1 fits the name, an icon (16 if there is no image list) and 16 more pixels.
        statusBar_->Panels[1].Width = statusBar_->Canvas->TextWidth(name) + (icons ? icons->Width() : 16) + 16;
    }
    statusBar_->Invalidate();

    // allPictures starts false with nothing selected, so printing is then disabled.
    bool allPictures = selected > 0, anyFolder = false;
    for (int i = 0; i < fileViewer_->Count(); ++i) {
        TListItem* item = fileViewer_->Item(i);
        if (!item->Selected())
            continue;
        FileDescBase* d = fileViewer_->DescOf(item);
        allPictures = allPictures && d && d->isPicture;
        anyFolder = anyFolder || (d && d->isFolder);
    }
    // Without a selection the slideshow shows the whole list.
    buttons_[SlideshowButton]->setEnabled(selected == 0 || allPictures);
    buttons_[PrintButton]->setEnabled(allPictures);
    if (selected > 0) {
        // One selected item opens if it is a picture or a folder, several only if all are
        // pictures.
        buttons_[OpenButton]->setEnabled(selected == 1 ? allPictures || anyFolder : allPictures);
        for (Button b : {CopyButton, DeleteButton, RenameButton})
            buttons_[b]->setEnabled(true);
        // Moving takes files out of their folder: an album only points at them.
        buttons_[MoveButton]->setEnabled(!AlbumMode());
    } else {
        for (Button b : {OpenButton, CopyButton, MoveButton, DeleteButton, RenameButton})
            buttons_[b]->setEnabled(false);
    }
}

void TImageBrowser::StatusBarDrawPanel(int index, const TRect& r)
{
    if (index != 1)
        return;
    TListItem* focused = fileViewer_->ItemFocused();
    FileDescBase* desc = focused ? fileViewer_->DescOf(focused) : nullptr;
    if (!desc)
        return;
    TCanvas* c = statusBar_->Canvas;
    TImageList* icons = SystemImageList(true);
    const int iconWidth = icons ? icons->Width() : 0;
    if (icons)
        icons->Draw(c, r.Left + 2, r.Top + (r.Height() - icons->Height() + 1) / 2, desc->iconIndex, false);
    // The clear brush keeps the text from painting a background; the solid brush is restored
    // after.
    c->Brush->Style = bsClear;
    c->Font->Color = clBtnText;
    TRect t(r.Left + iconWidth + 4, r.Top, r.Right, r.Bottom);
    DrawText(c, desc->name.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    c->Brush->Style = bsSolid;
}

void TImageBrowser::ThumbMenuPopup()
{
    int selected = 0;
    bool allPictures = true, allJpegs = true, anyFolder = false;
    for (int i = 0; i < fileViewer_->Count(); ++i) {
        TListItem* item = fileViewer_->Item(i);
        if (!item->Selected())
            continue;
        ++selected;
        FileDescBase* d = fileViewer_->DescOf(item);
        allPictures = allPictures && d && d->isPicture;
        allJpegs = allJpegs && d && d->isJpeg;
        anyFolder = anyFolder || (d && d->isFolder);
    }
    auto item = [this](const char* name) { return MenuItem(name); };
    // Whether the clipboard holds a file list decides the paste item in both branches.
    const bool fileList = isClipboardFormatAvailable(CF_HDROP);
    if (selected > 0) {
        const bool single = selected == 1;
        item("OpenItem")->Visible = true;
        item("OpenItem")->Enabled = single ? allPictures || anyFolder : allPictures;
        // With a selection, pasting needs exactly one selected item that is a folder, as its
        // target.
        item("ClipboardInsertItem")->Enabled = single && fileList && anyFolder;
        for (const char* name : {"PrintItem", "SlideshowItem", "CopyToItem", "DeleteItem", "MoveToItem", "RenameItem",
                                 "DescribeItem", "BatchrenameItem", "JPEGTrafoItem", "InsertInAlbumItem"})
            item(name)->Visible = true;
        item("PrintItem")->Enabled = item("SlideshowItem")->Enabled = allPictures;
        item("MoveToItem")->Enabled = !AlbumMode();
        item("InsertInAlbumItem")->Visible = !AlbumMode();
        item("InsertInAlbumItem")->Enabled = allPictures && albumOpen();
        item("RenameItem")->Enabled = item("DescribeItem")->Enabled = single;
        item("BatchrenameItem")->Enabled = !single;
        item("JPEGTrafoItem")->Enabled = allJpegs;
        item("ClipboardCopyItem")->Enabled = true;
    } else {
        for (const char* name : {"OpenItem", "PrintItem", "InsertInAlbumItem", "CopyToItem", "MoveToItem", "DeleteItem",
                                 "RenameItem", "BatchrenameItem", "DescribeItem", "JPEGTrafoItem"})
            item(name)->Visible = false;
        item("SlideshowItem")->Visible = true;
        item("SlideshowItem")->Enabled = true;
        item("ClipboardCopyItem")->Enabled = false;
        // Without a selection, pasting goes to the listed folder, or in album mode only to an open
        // album.
        item("ClipboardInsertItem")->Enabled = fileList && (!AlbumMode() || albumOpen());
    }
    // The add-pictures item appears only in album mode with an open album.
    item("AddImgItem")->Visible = AlbumMode() && albumOpen();

    const int view = ViewMode();
    for (int i = 0; i < 5; ++i)
        item(kViewItems[i])->Checked = kViewCodes[i] == view;
    const bool visible[] = {fileViewer_->CVisible_Size(), fileViewer_->CVisible_Type(), fileViewer_->CVisible_Date(),
                            fileViewer_->CVisible_Media(), fileViewer_->CVisible_Desc()};
    for (int i = 0; i < 5; ++i)
        item(kColumnItems[i])->Checked = visible[i];
}

// ---- Opening and describing ---------------------------------------------------------------------

std::string TImageBrowser::pathOf(const FileDescBase* desc)
{
    // A null description gives an empty path, which the callers skip.
    return desc ? desc->fullPath() : std::string();
}

void TImageBrowser::SearchButtonClick()
{
    TImageSelector selector(this, "");
    selector.ShowSearchPage();
    if (selector.ShowModal() != mrOk)
        return;
    const std::vector<std::string> chosen = selector.ChosenFiles();
    // When the list shows an album, the chosen files are added to it; otherwise each is opened in
    // the main window.
    if (fileViewer_->UseAlbum()) {
        fileViewer_->BeginUpdate();
        for (const std::string& path : chosen)
            fileViewer_->AddFile(path);
        fileViewer_->EndUpdate();
        return;
    }
    const MainWindowServices& main = mainWindowServices();
    for (const std::string& path : chosen) {
        if (main.openImageFile)
            main.openImageFile(path);
        if (main.bringToTop)
            main.bringToTop();
    }
}

void TImageBrowser::OpenSelected()
{
    const MainWindowServices& main = mainWindowServices();
    for (int i = 0; i < fileViewer_->Count(); ++i) {
        TListItem* item = fileViewer_->Item(i);
        if (!item->Selected())
            continue;
        FileDescBase* d = fileViewer_->DescOf(item);
        if (!d)
            continue;
        if (d->isPicture) {
            if (main.openImageFile)
                main.openImageFile(pathOf(d));
            if (main.bringToTop)
                main.bringToTop();
        } else if (d->isFolder) {
            // The first selected folder is opened in the tree and ends the loop, so selected
            // pictures after it are not opened.
            dirTree_->SelectPath(pathOf(d));
            break;
        }
    }
}

void TImageBrowser::PrintItemClick()
{
    std::vector<std::string> pictures;
    bool anySelected = false;
    for (int i = 0; i < fileViewer_->Count(); ++i) {
        TListItem* item = fileViewer_->Item(i);
        if (!item->Selected())
            continue;
        anySelected = true;
        // Folders and other files are not for printing.
        if (const FileDescBase* d = fileViewer_->DescOf(item); d && d->isPicture)
            pictures.push_back(pathOf(d));
    }
    // With nothing selected, no print dialog opens.
    if (!anySelected)
        return;
    TLayoutPrint print(this);
    print.ShowOpenPictures = false;
    print.AddFiles(pictures);
    print.ShowModal();
}

void TImageBrowser::SlideshowButtonClick()
{
    // The selected pictures, or without a selection every picture of the list, in list order.
    std::vector<GFileName> files;
    bool anySelected = false;
    for (int i = 0; i < fileViewer_->Count(); ++i)
        anySelected = anySelected || fileViewer_->Item(i)->Selected();
    for (int i = 0; i < fileViewer_->Count(); ++i) {
        TListItem* item = fileViewer_->Item(i);
        if (anySelected && !item->Selected())
            continue;
        const FileDescBase* d = fileViewer_->DescOf(item);
        if (d && d->isPicture)
            files.emplace_back(pathOf(d).c_str());
    }
    // The warning appears only when nothing is selected and the list holds no picture.
    if (!anySelected && files.empty()) {
        pmwin32::MessageBoxRequest box;
        box.caption = guiContext().productTitle(false, false).c_str();
        box.text = LoadRStrG(kMsgNoPictures).c_str();
        box.flags = pmwin32::MB_OK | pmwin32::MB_ICONWARNING;
        pmwin32::messageBox(box);
        return;
    }
    TSlideshowWindow show(this);
    show.files = std::move(files);
    show.displayMode = theConfig.slideshowDisplay;
    show.loop = theConfig.slideshowLoop != 0;
    // The configured interval is in seconds: 5 gives 5000 milliseconds.
    show.interval = theConfig.slideshowInterval * 1000;
    show.ShowModal();
}

void TImageBrowser::FileViewerDblClick()
{
    TListItem* first = fileViewer_->Selected();
    FileDescBase* d = first ? fileViewer_->DescOf(first) : nullptr;
    if (!d)
        return;
    if (d->isPicture)
        OpenSelected();
    else if (d->isFolder)
        dirTree_->SelectPath(pathOf(d));
}

void TImageBrowser::FileViewerKeyDown(std::uint16_t& key)
{
    // 13 is Return, which opens, and 46 is Delete, which goes to the trash or out of the album.
    if (key == 13)
        OpenSelected();
    else if (key == 46)
        DeleteItemClick();
}

void TImageBrowser::DescribeItemClick()
{
    TListItem* first = fileViewer_->Selected();
    FileDescBase* d = first ? fileViewer_->DescOf(first) : nullptr;
    if (!d)
        return;
    TDescriptionDialog dialog(this);
    dialog.SetCaption(GString(d->descriptionText().c_str()));
    dialog.SelectAll();
    // The text is stored only on OK and with a store present; the description then takes what the
    // store gives back for the path.
    if (dialog.ShowModal() == mrOk && sharedDescriptions) {
        const std::string path = pathOf(d);
        sharedDescriptions->set(path, dialog.GetText().c_str());
        d->description = sharedDescriptions->get(path);
        fileViewer_->Invalidate();
    }
    // The status bar is refreshed either way, so its description panel shows the current text.
    FileViewerChange();
}
