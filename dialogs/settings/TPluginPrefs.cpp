// The filter plug-in settings.
#include "dialogs/settings/TPluginPrefs.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/ProcessWindows.h"
#include "ui/Config.h"

#include <string>

namespace {

constexpr int kMsgPluginFilter = 49904;
constexpr int kMsgCompatible = 49192;
constexpr int kMsgSearchFolders = 49511;
constexpr int kMsgOnly8bf = 49812;
constexpr int kMsgSubfolders = 50121;
constexpr int kMsgAdd = 49572;
constexpr int kMsgDelete = 49700;
constexpr int kMsgPluginFolder = 49905;

} // namespace

// Builds the group, the list, the two buttons and the two boxes, then fills the list from the
// settings and enables Delete to match.
TPluginPrefs::TPluginPrefs(TForm*, const std::vector<GString>& skipped)
    : OkCancelDialog(LoadRStrG(kMsgPluginFilter), 321, 235, GPoint(16, 208), GPoint(104, 208))
{
    group_ = std::make_unique<TGroupBox>();
    group_->SetText(LoadRStrG(kMsgCompatible).c_str());
    group_->SetBounds(8, 8, 305, 192);
    group_->SetParent(this);
    label_ = std::make_unique<TLabel>();
    label_->SetAutoSize(true);
    label_->SetCaption(LoadRStrG(kMsgSearchFolders).c_str());
    label_->SetBounds(16, 14, label_->Width(), 15);
    label_->SetParent(group_.get());
    dirs_ = std::make_unique<TListBox>();
    dirs_->SetBounds(16, 32, 281, 81);
    dirs_->SetParent(group_.get());
    // Selection changes decide whether Delete is enabled.
    dirs_->OnClick = [this](TWinControl*) { UpdateButtons(); };

    // Makes a button in the group's row of buttons; dots are added to the caption, and clicks call
    // handler on this dialog.
    auto button = [this](int textId, const char* dots, int left, void (TPluginPrefs::*handler)(GcButton*)) {
        auto b = std::make_unique<GcButton>(nullptr);
        b->setCaption(LoadRStrG(textId) + dots);
        b->setBounds(left, 120, 89, 25);
        b->setParentWindow(group_.get());
        b->setOnClick(new GFunctor1_void<TPluginPrefs, GcButton*>(this, handler));
        return b;
    };
    add_ = button(kMsgAdd, "...", 32, &TPluginPrefs::AddClick);
    delete_ = button(kMsgDelete, "", 136, &TPluginPrefs::DeleteClick);

    typeBox_ = std::make_unique<TCheckBox>();
    typeBox_->SetText(LoadRStrG(kMsgOnly8bf).c_str());
    typeBox_->SetBounds(16, 152, 280, 17);
    typeBox_->SetParent(group_.get());
    subBox_ = std::make_unique<TCheckBox>();
    subBox_->SetText(LoadRStrG(kMsgSubfolders).c_str());
    subBox_->SetBounds(16, 170, 280, 17);
    subBox_->SetParent(group_.get());

    // The settings as they stand: the folders one item each, in their order.
    const std::string dirs = theConfig.filterPluginDirs.c_str();
    // The setting is split at each ';' and empty parts are skipped, so "a;;b;" lists a and b. Only
    // these parts count towards folders_.
    std::size_t start = 0;
    while (start < dirs.size()) {
        const std::size_t end = dirs.find(';', start);
        const std::string part = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) {
            dirs_->Items().Add(part);
            ++folders_;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // The skipped lines come after the folders and are not counted, so they never take part in
    // Delete or Confirm.
    for (const GString& line : skipped)
        dirs_->Items().Add(line.c_str());
    typeBox_->SetChecked(theConfig.filterPluginType != 0);
    subBox_->SetChecked(theConfig.filterPluginSubs != 0);
    UpdateButtons();
}

TPluginPrefs::~TPluginPrefs() = default;

void TPluginPrefs::UpdateButtons()
{
    // Only folders can be removed; the skipped modules' lines are there to be read.
    bool folderSelected = false;
    // Only the first folders_ items are examined, so a selected skipped line leaves Delete
    // disabled.
    for (int i = 0; i < folders_ && !folderSelected; ++i)
        folderSelected = dirs_->Selected(i);
    delete_->setEnabled(folderSelected);
}

void TPluginPrefs::AddClick(GcButton*)
{
    GcFolderBrowser browser(pmvcl::publicHandle(this), LoadRStrG(kMsgPluginFolder) + ":");
    GString folder;
    if (browser.browse(folder)) {
        // Inserting at index folders_ puts the new folder after the last one and before the
        // skipped lines.
        dirs_->Items().Insert(folders_, folder.c_str());
        ++folders_;
    }
    UpdateButtons();
}

void TPluginPrefs::DeleteClick(GcButton*)
{
    // Only the first selected folder is deleted.
    for (int i = 0; i < folders_; ++i)
        if (dirs_->Selected(i)) {
            dirs_->Items().Delete(i);
            --folders_;
            break;
        }
    UpdateButtons();
}

void TPluginPrefs::Confirm()
{
    // The folders are joined in list order with ';' between them; the skipped lines are not
    // stored.
    std::string joined;
    for (int i = 0; i < folders_; ++i) {
        if (i > 0)
            joined += ';';
        joined += dirs_->Items()[i];
    }
    theConfig.filterPluginDirs = joined.c_str();
    // Both checkboxes are stored as their checked state.
    theConfig.filterPluginType = typeBox_->Checked();
    theConfig.filterPluginSubs = subBox_->Checked();
}
