// The picture selector: its controls, the folder and search pages, the name search, moving
// pictures between the lists, sorting, the clipboard and its stored histories.
#include "ui/TImageSelector.h"

#include "libs/GCL/GDirScan.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTmpWaitCursor.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "libs/GUI/GuiContext.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/Ole.h"
#include "ui/controls/DirTree.h"
#include "ui/controls/FileListView.h"

#include <sys/stat.h>

#include <cstdio>

namespace {

// The ini section under which loadSettings and saveSettings keep the subfolder box and the two
// combo histories.
constexpr const char* kSection = "ImgSel";

// The innermost living selector. Each constructor stores the one before it in previous_ and puts
// itself here, and the destructor puts that one back, so nested selectors unwind in order.
TImageSelector* currentSelector = nullptr;

// The start folder all selectors share; each caller hands its own in.
std::string& sharedStartFolder()
{
    // A function-local static, so every selector shares one value. The constructor sets it to the
    // caller's start folder, OkClick replaces it with the tree's selection, and FormShow reads it
    // each time the window shows.
    static std::string folder;
    return folder;
}

std::string text(int id)
{
    return LoadRStrG(id).c_str();
}

std::string withSeparator(const std::string& folder)
{
    // Adds exactly one trailing '/' when there is none: "pics" becomes "pics/", "pics/" is
    // returned unchanged, and an empty folder becomes "/".
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

bool isFolder(const std::string& path)
{
    struct stat st;
    // A path that stat cannot reach counts as not a folder, the same as a plain file.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The typed pattern as the search uses it: "*" around it, so that a bare word matches anywhere
// in a name.
std::string widenedPattern(std::string pattern)
{
    // Traced: "" gives "*", "cat" gives "*cat*", "cat*" gives "*cat*", and "*.jpg" gives "*.jpg*"
    // because only the missing end gets a star.
    if (pattern.empty())
        return "*";
    if (pattern.back() != '*')
        pattern += '*';
    if (pattern.front() != '*')
        pattern.insert(0, 1, '*');
    return pattern;
}

// The combo box's text at the top of its history, unless it is there already; the oldest entries
// beyond the history's length go.
void remember(TComboBox& box, int keep)
{
    const std::string typed = box.GetText();
    // Text already in the history is left where it stands; it is not moved to the top. Text that
    // is absent is inserted, even an empty string.
    if (box.Items().IndexOf(typed) >= 0)
        return;
    box.Items().Insert(0, typed);
    // With keep 16 and a full history, the insert makes 17 entries and the last (oldest) one is
    // deleted.
    while (box.Items().Count() > keep)
        box.Items().Delete(box.Items().Count() - 1);
}

} // namespace

TImageSelector* TImageSelector::current()
{
    return currentSelector;
}

TImageSelector::TImageSelector(TForm* owner, const std::string& startFolder)
    : DialogSkinForm(owner, true), previous_(currentSelector)
{
    currentSelector = this;
    SkinForm::SetCaption(GString((text(49328) + "...").c_str()));
    // The layout below is in fixed pixels for a client area of 772 by 510; the frame's non-client
    // size is added on top.
    SetFormSize(GSize(772 + GetNcWidth(false), 510 + GetNcHeight(false)));
    PlaceOnMainWindow();

    auto group = [this](int textId, int x, int y, int w, int h) {
        auto g = std::make_unique<TGroupBox>();
        g->SetParent(this);
        g->SetBounds(x, y, w, h);
        g->SetText(text(textId).c_str());
        return g;
    };
    sourceGroup_ = group(49918, 4, 0, 765, 297);
    chosenGroup_ = group(49252, 4, 300, 765, 177);

    pages_ = std::make_unique<TPageControl>();
    pages_->SetParent(sourceGroup_.get());
    pages_->SetBounds(8, 16, 289, 273);
    auto sheet = [this](int textId) {
        auto s = std::make_unique<TTabSheet>();
        s->Caption = text(textId);
        s->SetParent(pages_.get());
        s->SetPageControl(pages_.get());
        return s;
    };
    dirSheet_ = sheet(49869);
    searchSheet_ = sheet(49315);
    // Page index 0 is the folder tree and 1 is the search; PageControlChange and ShowSearchPage
    // depend on these numbers.
    pages_->SetActivePageIndex(0);
    // The handler is attached only after the first page is selected. A change event now would
    // reach sourceList_, which is not made yet.
    pages_->OnChange = [this](TWinControl*) { PageControlChange(); };

    auto label = [this](const std::string& caption, int x, int y) {
        auto l = std::make_unique<TLabel>();
        l->SetParent(searchSheet_.get());
        l->SetBounds(x, y, 160, 13);
        l->SetCaption(caption.c_str());
        return l;
    };
    nameLabel_ = label(text(49362) + ":", 8, 12);
    folderLabel_ = label(text(50068), 8, 64);
    auto combo = [this](int y) {
        auto c = std::make_unique<TComboBox>();
        c->SetParent(searchSheet_.get());
        c->SetBounds(8, y, 161, 21);
        c->SetAutoComplete(false);
        return c;
    };
    nameBox_ = combo(32);
    folderList_ = combo(80);
    subfolderBox_ = std::make_unique<TCheckBox>();
    subfolderBox_->SetParent(searchSheet_.get());
    subfolderBox_->SetBounds(8, 108, 180, 17);
    subfolderBox_->SetText(text(50120).c_str());

    // The tree's OnDirChange refills the source list through DirTreeDirChange while the folder
    // page is active.
    dirTree_ = std::make_unique<TDirTree>();
    dirTree_->SetParent(dirSheet_.get());
    // The sheet's client area: the dialog keeps its size.
    dirTree_->SetBounds(0, 0, 281, 245);
    dirTree_->HideSelection = false;
    dirTree_->ReadOnly = true;
    dirTree_->ShowRoot = false;
    dirTree_->OnDirChange = [this](TWinControl*, const std::string& path) { DirTreeDirChange(path); };
    dirTree_->Rebuild();

    // Both lists share these settings. MultiSelect is what lets addSources, RemoveClick and the
    // clipboard copy walk several selected items, and DragSelectionOnMove starts the drag that
    // chosenList_ accepts.
    auto list = [](TWinControl* parent) {
        auto v = std::make_unique<TFileListView>();
        v->CW_Name = 160, v->CW_Size = 80, v->CW_Type = 120, v->CW_Date = 90, v->CW_Media = 120, v->CW_Desc = 200;
        v->HideSelection = false;
        v->MultiSelect = true;
        v->ReadOnly = true;
        v->SetShowHint(true);
        v->SetViewStyle(vsIcon);
        v->SetThumbWidth(58);
        v->SetThumbHeight(60);
        v->SetThumbBorder(2);
        v->SetShowMedia(false);
        v->SetSortForward(true);
        v->DragSelectionOnMove = true;
        v->fileDescFactory = createFileDesc;
        v->SetParent(parent);
        return v;
    };
    sourceList_ = list(sourceGroup_.get());
    sourceList_->SetBounds(312, 16, 444, 241);
    sourceList_->SetItemArrangement(arDefault);
    sourceList_->SetTypeFilter(6);
    sourceList_->OnSelectItem = [this](TWinControl*, TListItem*) { DirViewChange(); };
    sourceList_->OnDblClick = [this](TWinControl*) { AddClick(); };
    sourceList_->OnSortChange = [this](TWinControl*) { DirViewSortChange(); };
    // Only a right button release opens the menu. It is brought up to date first, then shown at
    // the click point converted to screen coordinates.
    sourceList_->OnMouseUp = [this](TWinControl*, TMouseButton button, TShiftState, int x, int y) {
        if (button != mbRight)
            return;
        DirPopupPopup();
        const TPoint at = sourceList_->ClientToScreen(TPoint{x, y});
        dirPopup_.Popup(at.X, at.Y);
    };
    sourceList_->AttachHeader();

    chosenList_ = list(chosenGroup_.get());
    chosenList_->SetBounds(8, 16, 750, 121);
    // In album mode the chosen list holds the files added to it rather than a folder's contents.
    chosenList_->SetUseAlbum(true);
    chosenList_->SetItemArrangement(arAlignTop);
    chosenList_->SetTypeFilter(15);
    chosenList_->SetColor(clAppWorkSpace);
    chosenList_->OnSelectItem = [this](TWinControl*, TListItem*) { ImageViewChange(); };
    chosenList_->OnKeyDown = [this](TWinControl*, std::uint16_t& key, TShiftState) {
        if (key == VK_DELETE)
            RemoveClick();
    };
    // Only drags from the source list are accepted. A drop adds the selected source pictures like
    // AddClick does, but leaves the source selection as it was.
    chosenList_->OnDragOver = [this](TWinControl*, TWinControl* source, int, int, bool& accept) {
        accept = source == sourceList_.get();
    };
    chosenList_->OnDragDrop = [this](TWinControl*, TWinControl* source, int, int) {
        if (source == sourceList_.get())
            addSources(true);
    };
    chosenList_->AttachHeader();

    struct Row {
        Button id;
        const char* caption;
        int textId;
        TWinControl* parent;
        int x, y, w, h;
        void (TImageSelector::*handler)(GcButton*);
    };
    // There is one row per Button value before ButtonCount, so after this loop every slot of
    // buttons_ holds a button and ButtonOf never returns null.
    const Row rows[] = {
        {BrowseButton, ">>", 0, searchSheet_.get(), 170, 80, 21, 21, &TImageSelector::BrowseClick},
        {StartButton, nullptr, 50053, searchSheet_.get(), 12, 160, 81, 25, &TImageSelector::StartSearchClick},
        {StopButton, nullptr, 49226, searchSheet_.get(), 100, 160, 81, 25, &TImageSelector::StopSearchClick},
        {AddButton, nullptr, 49572, sourceGroup_.get(), 320, 264, 89, 25, &TImageSelector::AddClick},
        {AddAllButton, nullptr, 49211, sourceGroup_.get(), 416, 264, 89, 25, &TImageSelector::AddAllClick},
        {RemoveButton, nullptr, 49464, chosenGroup_.get(), 8, 144, 89, 25, &TImageSelector::RemoveClick},
        {RemoveAllButton, nullptr, 49210, chosenGroup_.get(), 104, 144, 89, 25, &TImageSelector::RemoveAllClick},
        {OkButton, nullptr, 49860, this, 328, 482, 73, 25, &TImageSelector::OkClick},
        {CancelButton, nullptr, 49185, this, 408, 482, 73, 25, &TImageSelector::CancelClick},
    };
    for (const Row& r : rows) {
        auto b = std::make_unique<GcButton>(nullptr);
        // A row with a literal caption uses it as is; all the others take their resource text.
        // Start alone gets "..." appended.
        std::string caption = r.caption ? r.caption : text(r.textId);
        if (r.id == StartButton)
            caption += "...";
        b->setCaption(GString(caption.c_str()));
        b->setBounds(r.x, r.y, r.w, r.h);
        b->setParentWindow(r.parent);
        // Each click is bound to the row's member handler on this dialog; the handler receives the
        // button, which the handlers ignore.
        b->setOnClick(new GFunctor1_void<TImageSelector, GcButton*>(this, r.handler));
        buttons_[r.id] = std::move(b);
    }
    buttons_[CancelButton]->setKeyCode(int(VK_ESCAPE));
    // The move buttons start disabled. DirViewChange and ImageViewChange enable them once the
    // lists have items or a selection.
    for (Button b : {AddButton, AddAllButton, RemoveButton, RemoveAllButton})
        buttons_[b]->setEnabled(false);

    buildMenu();
    // The start folder is stored now, but the tree moves to it only when the window shows
    // (FormShow).
    sharedStartFolder() = startFolder;
    // Settings are loaded last because they are written into the subfolder box and both combos,
    // which must exist by now.
    loadSettings();
    sourceList_->SetThumbnailView(true);
    chosenList_->SetThumbnailView(true);
}

TImageSelector::~TImageSelector()
{
    // Saving comes first, while the boxes whose state is written still exist.
    saveSettings();
    // Taking the pages down switches pages: nothing may answer that any more.
    pages_->OnChange = nullptr;
    // The lists and buttons go before the form whose windows they sit on.
    sourceList_.reset();
    chosenList_.reset();
    for (auto& b : buttons_)
        b.reset();
    // The previous selector is put back only when this one is the current one. If a newer selector
    // is still alive, the pointer is left alone.
    if (currentSelector == this)
        currentSelector = previous_;
}

void TImageSelector::buildMenu()
{
    // Items are registered with menuItems_ under their names, which is how MenuItem and
    // DirViewSortChange find them again. A null name, as for the separators, gives an item that is
    // not looked up.
    auto add = [this](auto&&... args) { return menuItems_.add(std::forward<decltype(args)>(args)...); };
    TMenuItem* root = dirPopup_.Items();
    add(root, "ClipboardCopyItem", text(49654), [this](TMenuItem*) { ClipboardCopyItemClick(); });
    add(root, nullptr, "-");
    TMenuItem* sort = add(root, "SortItem", text(50027));
    // There is one radio item per sort criterion, and its Tag is the criterion's index.
    // SortItemClick turns the Tag into a GFileSortCriterion, and DirViewSortChange compares
    // SortCat with the index.
    for (int i = 0; i < TFileListView::kSortCriteria; ++i) {
        TMenuItem* item = add(sort, TFileListView::kSortItemNames[i], text(TFileListView::kSortItemTexts[i]),
                              [this](TMenuItem* m) { SortItemClick(m); });
        item->RadioItem = true;
        item->Tag = i;
    }
    add(sort, nullptr, "-");
    // The list's forward order runs from the smallest value up: that item is "Ascending".
    TMenuItem* forward = add(sort, "SortDesItem", text(49244), [this](TMenuItem* m) { SortDirectionClick(m); });
    TMenuItem* backward = add(sort, "SortAscItem", text(49188), [this](TMenuItem* m) { SortDirectionClick(m); });
    forward->RadioItem = backward->RadioItem = true;
    forward->Tag = 1;
    dirPopup_.OnPopup = [this](TPopupMenu*) { DirPopupPopup(); };
    // Sets the initial check marks from the list's current sort.
    DirViewSortChange();
}

TMenuItem* TImageSelector::MenuItem(const std::string& name) const
{
    return menuItems_.find(name);
}

void TImageSelector::loadSettings()
{
    // When no user ini can be opened, the controls keep their constructed defaults and nothing is
    // saved either.
    std::unique_ptr<GIniFile> ini(guiContext().openUserIni());
    if (!ini)
        return;
    subfolderBox_->SetChecked(ini->readBool(kSection, "Subfolders", false));
    // Both histories are stored as one comma text each, in the order they are kept in, newest
    // first.
    folderList_->Items().SetCommaText(ini->readString(kSection, "Folderlist", "").c_str());
    nameBox_->Items().SetCommaText(ini->readString(kSection, "Filterlist", "").c_str());
}

void TImageSelector::saveSettings()
{
    std::unique_ptr<GIniFile> ini(guiContext().openUserIni());
    if (!ini)
        return;
    ini->writeBool(kSection, "Subfolders", subfolderBox_->Checked());
    (void)ini->writeString(kSection, "Folderlist", folderList_->Items().CommaText().c_str());
    (void)ini->writeString(kSection, "Filterlist", nameBox_->Items().CommaText().c_str());
}

std::string TImageSelector::GetFolder() const
{
    return dirTree_->SelectedPath();
}

std::vector<std::string> TImageSelector::ChosenFiles() const
{
    // Returns a copy, so the caller's vector stays valid after the dialog is destroyed.
    return chosenOrder_;
}

// ---- Showing, pages and lists -------------------------------------------------------------------

void TImageSelector::WndProc(TMessage& m)
{
    // The base form handles the message first. Only a show (nonzero WParam) reaches FormShow; a
    // hide does nothing here.
    DialogSkinForm::WndProc(m);
    if (m.Msg == WM_SHOWWINDOW && m.WParam)
        FormShow();
}

void TImageSelector::FormShow()
{
    dirTree_->SetDirectory(sharedStartFolder());
}

void TImageSelector::DirTreeDirChange(const std::string& path)
{
    // An empty path, such as no selection in the tree, leaves the source list and the caption as
    // they are.
    if (path.empty())
        return;
    // In album mode, on the search page, the source list keeps its search results and tree changes
    // do not replace them.
    if (!sourceList_->UseAlbum())
        sourceList_->SetPath(path);
    DirViewChange();
}

void TImageSelector::PageControlChange()
{
    // Going back to the folder page leaves album mode and empties the list, so the tree's folder
    // is listed again by the call below.
    if (pages_->ActivePageIndex() == 0) {
        sourceList_->SetUseAlbum(false);
        sourceList_->Clear();
    } else {
        sourceList_->SetUseAlbum(true);
    }
    // DirViewChange runs again after this call because DirTreeDirChange skips it when the tree has
    // no selection; the caption and buttons are then updated either way.
    DirTreeDirChange(dirTree_->SelectedPath());
    DirViewChange();
}

void TImageSelector::ShowSearchPage()
{
    // When page 1 is already active, the handler is called directly so that its work happens even
    // without a page change.
    if (pages_->ActivePageIndex() != 1)
        pages_->SetActivePageIndex(1);
    else
        PageControlChange();
}

void TImageSelector::DirViewChange()
{
    // The caption shows the selected picture's full path. With no selection it shows the resource
    // format string filled with the item count, cut to fit in 160 bytes.
    const TListItem* selected = sourceList_->Selected();
    buttons_[AddButton]->setEnabled(selected != nullptr);
    buttons_[AddAllButton]->setEnabled(sourceList_->Count() > 0);
    std::string caption = text(49328) + "... -- ";
    if (const FileDescBase* desc = sourceList_->DescOf(sourceList_->Selected())) {
        caption += desc->fullPath();
    } else {
        char counted[160];
        std::snprintf(counted, sizeof counted, LoadRStrG(50262).c_str(), sourceList_->Count());
        caption += counted;
    }
    SkinForm::SetCaption(GString(caption.c_str()));
}

void TImageSelector::ImageViewChange()
{
    buttons_[RemoveAllButton]->setEnabled(chosenList_->Count() > 0);
    buttons_[RemoveButton]->setEnabled(chosenList_->Selected() != nullptr);
}

// ---- Moving pictures between the lists ----------------------------------------------------------

void TImageSelector::addSources(bool selectedOnly)
{
    // The paths are collected first, in list order, and added afterwards inside one update block.
    std::vector<std::string> paths;
    for (int i = 0; i < sourceList_->Count(); ++i) {
        TListItem* item = sourceList_->Item(i);
        if (const FileDescBase* desc = sourceList_->DescOf(item); desc && (!selectedOnly || item->Selected()))
            paths.push_back(desc->fullPath());
    }
    chosenList_->BeginUpdate();
    // Only files that AddFile accepts are recorded, which keeps chosenOrder_ in step with what the
    // list shows.
    for (const std::string& path : paths)
        if (chosenList_->AddFile(path))
            chosenOrder_.push_back(path);
    chosenList_->EndUpdate();
    // Thumbnails start loading only after EndUpdate, once all the new items exist.
    chosenList_->StartThumbnailLoading();
    ImageViewChange();
}

void TImageSelector::AddClick(GcButton*)
{
    addSources(true);
    sourceList_->ClearSelection();
    DirViewChange();
}

void TImageSelector::AddAllClick(GcButton*)
{
    addSources(false);
    sourceList_->ClearSelection();
    DirViewChange();
}

void TImageSelector::RemoveClick(GcButton*)
{
    // The selected items are collected before any deletion, since deleting while indexing would
    // shift later items and skip some.
    std::vector<TListItem*> selected;
    for (int i = 0; i < chosenList_->Count(); ++i)
        if (chosenList_->Item(i)->Selected())
            selected.push_back(chosenList_->Item(i));
    chosenList_->BeginUpdate();
    for (TListItem* item : selected) {
        if (const FileDescBase* desc = chosenList_->DescOf(item))
            std::erase(chosenOrder_, desc->fullPath());
        chosenList_->DeleteItem(item);
    }
    chosenList_->EndUpdate();
    ImageViewChange();
}

void TImageSelector::RemoveAllClick(GcButton*)
{
    // Both the list and the order vector are emptied together so ChosenFiles matches the display.
    chosenList_->Clear();
    chosenOrder_.clear();
    ImageViewChange();
}

void TImageSelector::OkClick(GcButton*)
{
    // Only OK updates the shared start folder. Cancel leaves it at the caller's value.
    sharedStartFolder() = dirTree_->SelectedPath();
    SetModalResult(mrOk);
}

void TImageSelector::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

bool TImageSelector::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    // Escape cancels here as well as through the Cancel button's key code. Returning true marks
    // the key as handled so the base form does not see it.
    if (key == VK_ESCAPE) {
        CancelClick();
        return true;
    }
    return DialogSkinForm::KeyDownHook(key, firstPress, shift);
}

// ---- The search ---------------------------------------------------------------------------------

void TImageSelector::BrowseClick(GcButton*)
{
    // When the browser is cancelled, the typed folder is left unchanged.
    GcFolderBrowser browser(Handle(), LoadRStrG(49872));
    GString folder;
    if (browser.browse(folder))
        folderList_->SetText(folder.c_str());
}

void TImageSelector::StartSearchClick(GcButton*)
{
    // The list is cleared before the folder is checked, so a rejected folder still leaves an empty
    // list.
    sourceList_->Clear();
    std::string folder = folderList_->GetText();
    if (folder.empty()) {
        // No folder typed: where the tree stands, as the process never moves its own folder.
        folder = dirTree_->SelectedPath();
    }
    folder = withSeparator(folder);
    // On an invalid folder the search ends here, before the buttons or histories change.
    if (!isFolder(folder)) {
        errorBox(LoadRStrG(49373));
        return;
    }
    const std::string pattern = widenedPattern(nameBox_->GetText());
    buttons_[StartButton]->setEnabled(false);
    buttons_[StopButton]->setEnabled(true);
    // The histories are updated only after the folder has passed the check, so a bad folder is
    // never remembered.
    remember(*nameBox_, kHistory);
    remember(*folderList_, kHistory);

    // The whole search runs in one update block. The wait cursor lives only for the scan itself.
    sourceList_->BeginUpdate();
    {
        GTmpWaitCursor wait;
        // Both flags are reset for each search. tooMany_ makes the over-limit message appear once
        // across the whole recursion.
        stopRequested_ = tooMany_ = false;
        // The result is not needed here: a stop or the limit simply ends the search, and what was
        // found stays listed.
        searchFolder(pattern, folder, subfolderBox_->Checked());
    }
    sourceList_->EndUpdate();
    sourceList_->StartThumbnailLoading();
    buttons_[StartButton]->setEnabled(true);
    buttons_[StopButton]->setEnabled(false);
    DirViewChange();
}

void TImageSelector::StopSearchClick(GcButton*)
{
    // The search watches for the press on this button itself.
}

bool TImageSelector::searchFolder(const std::string& pattern, const std::string& folder, bool recurse)
{
    // Files are listed folder by folder: a folder's own matches come first, then its subfolders
    // are searched depth-first.
    const std::string base = withSeparator(folder);
    // One listing serves both passes: the matching files first, then the subfolders in name order.
    GDirScan scan(GString((base + "*").c_str()), true);
    // An empty or unreadable folder counts as finished, so the search goes on with its siblings.
    if (!scan.hasEntry())
        return true;
    std::vector<std::string> subfolders;
    for (; scan.hasEntry(); scan.findNext()) {
        const std::string name = scan.fileName().c_str();
        // Folders whose name starts with '.' are skipped, which also keeps "." and ".." from being
        // entered.
        if (scan.isDirectory()) {
            // A link to a folder is never entered: it may lead back up into a loop.
            if (!scan.isLink() && name[0] != '.')
                subfolders.push_back(name);
        } else if (GDirScan::nameMatches(GString(pattern.c_str()), name.c_str())) {
            sourceList_->AddPicture(base + name);
        }
        // The search runs inside the Start click on the UI thread, so it polls the Stop button for
        // a pending press at each entry. The rest of the current folder is still scanned; the stop
        // takes effect before any subfolder.
        if (buttons_[StopButton]->isMouseDownPending())
            stopRequested_ = true;
        // The limit counts everything found so far across all folders. With kMaxFound at 1000, the
        // entry that brings the count to 1000 ends the search, and false makes every caller unwind
        // at once.
        if (sourceList_->album.files.Count() >= kMaxFound) {
            if (!tooMany_) {
                tooMany_ = true;
                errorBox(LoadRStrG(49469));
            }
            return false;
        }
    }
    if (stopRequested_)
        return false;
    if (!recurse)
        return true;
    // A false result from any subfolder stops the remaining siblings and every level above.
    for (const std::string& name : subfolders)
        if (!searchFolder(pattern, base + name, true))
            return false;
    return true;
}

// ---- Sorting and the clipboard ------------------------------------------------------------------

void TImageSelector::SortItemClick(TMenuItem* item)
{
    // The Tag set in buildMenu is the criterion's index.
    sourceList_->SetSortCat(GFileSortCriterion(item->Tag));
    DirViewSortChange();
}

void TImageSelector::SortDirectionClick(TMenuItem* item)
{
    // Tag 1 is the "Ascending" item, which the list calls forward.
    sourceList_->SetSortForward(item->Tag == 1);
    DirViewSortChange();
}

void TImageSelector::DirViewSortChange()
{
    // The names are the same ones buildMenu registered, so each lookup finds its item. Exactly one
    // criterion item ends up checked.
    for (int i = 0; i < TFileListView::kSortCriteria; ++i)
        MenuItem(TFileListView::kSortItemNames[i])->Checked = sourceList_->SortCat() == i;
    MenuItem("SortDesItem")->Checked = sourceList_->SortForward();
    MenuItem("SortAscItem")->Checked = !sourceList_->SortForward();
}

void TImageSelector::DirPopupPopup()
{
    // Copying is offered only while a source item is selected.
    MenuItem("ClipboardCopyItem")->Visible = sourceList_->Selected() != nullptr;
    DirViewSortChange();
}

void TImageSelector::ClipboardCopyItemClick()
{
    std::vector<std::string> paths;
    // The paths are collected in list order, and only selected items that have a description are
    // included.
    for (int i = 0; i < sourceList_->Count(); ++i)
        if (TListItem* item = sourceList_->Item(i); item->Selected())
            if (const FileDescBase* desc = sourceList_->DescOf(item))
                paths.push_back(desc->fullPath());
    // With no selection the vector is empty, and setClipboardFiles is still called with it.
    setClipboardFiles(paths);
}
