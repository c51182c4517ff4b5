// The batch converter dialog and its runner.
#include "manage/batch/BatchDialog.h"

#include "canvas/Shell.h"
#include "effects/framework/EffectParamBlock.h"
#include "imageio/service/FileDlgFilter.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GFileLocations.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GSysUtils.h"
#include "libs/GCL/GTimer.h"
#include "libs/GCL/GUsageLog.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "libs/GUI/GuiContext.h"
#include "manage/batch/BatchParamsDialog.h"
#include "manage/batch/BatchScript.h"
#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/Picture.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/FileDialog.h"
#include "platform/vcl/Keyboard.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TreeView.h"
#include "ui/MainWindowServices.h"


#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <memory>

namespace {

// The file a path names, by device and inode (links followed); none when there is no file.
std::optional<std::pair<std::uint64_t, std::uint64_t>> fileIdentity(const std::string& path)
{
    // stat follows symbolic links, so two spellings of one file (a relative path, a link) give the
    // same pair. StartRun and ConvertFile compare these pairs to find an output that would land on
    // one of the run's inputs. An empty path, or one that stat cannot reach, gives nullopt.
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return std::make_pair(std::uint64_t(st.st_dev), std::uint64_t(st.st_ino));
}

// The user ini section that every key read by ReadSettings and written by WriteSettings lives in.
constexpr const char* kSection = "BatchConverter";
// Recent target folders are kept under the keys DestDir1 to DestDir8, most recent first.
constexpr int kDestDirKeys = 8;
// Each tick of the status dialog's timer converts one input, so the dialog goes back to handling
// messages between files.
constexpr unsigned kTickMs = 100;

// String table ids with no StrId name; text() and LoadRStrG look them up like the StrId ones.
constexpr int kMsgOk = 49860;
constexpr int kMsgCancel = 49185;
constexpr int kMsgBatch = 50046;
constexpr int kMsgActions = 49193;
constexpr int kMsgOutput = 49249;
constexpr int kMsgFileType = 49364;
constexpr int kMsgTasks = 49240;
constexpr int kMsgStart = 50053;
constexpr int kMsgOptions = 49864;
constexpr int kMsgReset = 50222;
constexpr int kMsgAddImage = 49304;
constexpr int kMsgRemoveAll = 49210;
constexpr int kMsgImage = 49297;
constexpr int kMsgAllFiles = 49206; // "All files (*.*)|*.*|"
constexpr int kMsgNotFound = 49357;

std::string text(int id)
{
    return LoadRStrG(id).c_str();
}

// A text with %s replaced by the value.
std::string formatted(int id, const std::string& value)
{
    // Only the first "%s" is replaced. A text "X %s Y" with value "a.jpg" gives "X a.jpg Y"; a
    // text with no "%s" comes back unchanged, and a second "%s" stays as it is.
    std::string t = text(id);
    const std::size_t at = t.find("%s");
    if (at != std::string::npos)
        t.replace(at, 2, value);
    return t;
}

std::string productTitle()
{
    return guiContext().productTitle(false, false).c_str();
}

// The caption without its "&" access-key marks ("&&" stands for one "&").
std::string withoutMarks(const std::string& caption)
{
    // "&&" yields one "&" and skips both characters; a lone "&" is dropped. Example: "Save &&&As"
    // gives "Save &As": the first pair becomes "&", and the third "&" is a mark before "A". A
    // trailing lone "&" disappears.
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&')
                out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

template <class T>
std::unique_ptr<T> placed(TWinControl* parent, int left, int top, int width, int height)
{
    // Creates the control, parents it and sets its bounds; the returned unique_ptr is kept in one
    // of the dialog's members.
    auto c = std::make_unique<T>();
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

std::unique_ptr<GcButton> skinButton(TWinControl* parent, const std::string& caption, int left, int top, int width,
                                     int height)
{
    auto button = std::make_unique<GcButton>(nullptr);
    button->setCaption(GString(caption.c_str()));
    button->setBounds(left, top, width, height);
    button->setParentWindow(parent);
    return button;
}

std::string defaultImageFolder()
{
    return picturesFolder().c_str();
}

// Removes every trailing '/' but keeps a lone "/" (the size > 1 test), so "/tmp//" becomes "/tmp"
// and "/" stays "/".
std::string withoutTrailingSeparator(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

// ---- TBatchDialog ----------------------------------------------------------------------------------

TBatchDialog::TBatchDialog(TForm* owner)
    : DialogSkinForm(owner, true),
      scaleTemplate_(BatchAction::newOfKind(BatchActionKind::Scale)),
      rotateTemplate_(BatchAction::newOfKind(BatchActionKind::Rotate)),
      pageTemplate_(BatchAction::newOfKind(BatchActionKind::PageSize)),
      mirrorHTemplate_(BatchAction::newOfKind(BatchActionKind::MirrorHorizontal)),
      mirrorVTemplate_(BatchAction::newOfKind(BatchActionKind::MirrorVertical))
{
    SkinForm::SetCaption(LoadRStrG(kMsgBatch));
    // The client area is 484 x 500; the non-client frame sizes are added so the whole form fits
    // them.
    SetFormSize(GSize(484 + GetNcWidth(false), 500 + GetNcHeight(false)));
    // The folder that the load and save script dialogs open in.
    scriptFolder_ = filePathFor(GFileKind::Data, "Scripts");

    inputBox_ = placed<TGroupBox>(this, 4, 0, 477, 149);
    inputBox_->SetText(text(StrId::BatchInput));
    inputList_ = placed<TListBox>(inputBox_.get(), 8, 16, 329, 121);
    // Multi-select lets RemoveImagesClick delete several inputs in one go.
    inputList_->SetMultiSelect(true);

    processBox_ = placed<TGroupBox>(this, 4, 152, 477, 209);
    processBox_->SetText(text(kMsgActions));
    actionTree_ = placed<TCustomTreeView>(processBox_.get(), 8, 16, 201, 185);
    actionTree_->ReadOnly = true;
    actionTree_->ShowLines = false;
    actionTree_->HotTrack = true;
    // Add is enabled only for a selected level-1 node, which is where all action nodes sit.
    actionTree_->OnChange = [this](TWinControl*, TTreeNode* node) { ActionTreeChange(node); };
    actionTree_->OnDblClick = [this](TWinControl*) { AddAction(actionTree_->Selected()); };
    // Entering the tree re-evaluates the selection that is already there, because OnChange does
    // not fire for it.
    actionTree_->OnEnter = [this](TWinControl*) { ActionTreeChange(actionTree_->Selected()); };
    tasksLabel_ = placed<TLabel>(processBox_.get(), 304, 8, 100, 13);
    tasksLabel_->SetCaption(text(kMsgTasks) + ":");
    actionListBox_ = placed<TListBox>(processBox_.get(), 304, 24, 165, 105);
    actionListBox_->OnClick = [this](TWinControl*) { ActionListBoxClick(); };
    // Double-clicking a task opens its parameters; EditActionParams ignores tasks without
    // settings.
    actionListBox_->OnDblClick = [this](TWinControl*) { EditActionParams(actionListBox_->ItemIndex()); };
    up_ = placed<TBitBtn>(processBox_.get(), 416, 136, 25, 25);
    up_->SetCaption("\u25B2");
    up_->SetHint(text(StrId::BatchUp));
    // Up and Down stay disabled until UpdateActionButtons finds a selected task that can move.
    up_->SetEnabled(false);
    up_->OnClick = [this](TWinControl*) { UpButtonClick(); };
    down_ = placed<TBitBtn>(processBox_.get(), 440, 136, 25, 25);
    down_->SetCaption("\u25BC");
    down_->SetHint(text(StrId::BatchDown));
    down_->SetEnabled(false);
    down_->OnClick = [this](TWinControl*) { DownButtonClick(); };

    destBox_ = placed<TGroupBox>(this, 4, 364, 477, 101);
    destBox_->SetText(text(kMsgOutput));
    typeLabel_ = placed<TLabel>(destBox_.get(), 8, 20, 96, 13);
    typeLabel_->SetCaption(text(kMsgFileType) + ":");
    folderLabel_ = placed<TLabel>(destBox_.get(), 8, 52, 96, 13);
    folderLabel_->SetCaption(text(StrId::BatchTargetFolder));
    typeCombo_ = placed<TComboBox>(destBox_.get(), 112, 18, 217, 21);
    // A drop-down list allows only the listed format descriptions, so ItemIndex lines up with the
    // formats of saveFilter_ in targetFormat.
    typeCombo_->SetStyle(csDropDownList);
    typeCombo_->SetDropDownCount(20);
    typeCombo_->OnChange = [this](TWinControl*) { TypeComboChange(); };
    destDirBox_ = placed<TComboBox>(destBox_.get(), 112, 50, 217, 21);
    destDirBox_->SetAutoComplete(false);
    // Start depends on the folder text being non-empty, so every edit re-evaluates it.
    destDirBox_->OnChange = [this](TWinControl*) { UpdateStartButton(); };
    overwriteBox_ = placed<TCheckBox>(destBox_.get(), 112, 80, 177, 17);
    overwriteBox_->SetText(text(StrId::BatchOverwritePrompt));

    using B = TBatchDialog;
    auto make = [this](std::unique_ptr<GcButton>& button, TWinControl* parent, const std::string& caption, int left,
                       int top, int width, void (B::*handler)(GcButton*)) {
        button = skinButton(parent, caption, left, top, width, 25);
        // Each button's click goes to the given member handler on this dialog through a functor
        // bound to this.
        button->setOnClick(new GFunctor1_void<B, GcButton*>(this, handler));
    };
    const std::string dots = "...";
    make(start_, this, text(kMsgStart), 8, 472, 73, &B::StartClick);
    make(cancel_, this, text(kMsgCancel), 96, 472, 73, &B::CancelClick);
    cancel_->setKeyCode(int(VK_ESCAPE));
    make(options_, destBox_.get(), text(kMsgOptions) + dots, 336, 16, 73, &B::OptionsClick);
    make(folder_, destBox_.get(), text(StrId::BatchFolder) + dots, 336, 48, 73, &B::TargetFolderClick);
    make(loadScript_, processBox_.get(), text(StrId::BatchLoadScript) + dots, 240, 176, 109, &B::LoadScriptClick);
    make(saveScript_, processBox_.get(), text(StrId::BatchSaveScript) + dots, 356, 176, 109, &B::SaveScriptClick);
    make(params_, processBox_.get(), text(StrId::BatchParameters) + dots, 312, 136, 97, &B::ParamsClick);
    make(addAction_, processBox_.get(), text(StrId::BatchAddAction), 216, 24, 81, &B::AddActionClick);
    make(removeAction_, processBox_.get(), text(StrId::BatchRemove), 216, 56, 81, &B::RemoveActionClick);
    make(reset_, processBox_.get(), text(kMsgReset), 216, 88, 81, &B::ResetActionsClick);
    make(addImage_, inputBox_.get(), text(kMsgAddImage) + dots, 344, 16, 125, &B::AddImagesClick);
    make(addFolder_, inputBox_.get(), text(StrId::BatchAddFolder), 344, 48, 125, &B::AddFolderClick);
    make(removeImage_, inputBox_.get(), text(StrId::BatchRemove), 344, 80, 125, &B::RemoveImagesClick);
    make(removeAll_, inputBox_.get(), text(kMsgRemoveAll), 344, 112, 125, &B::RemoveAllImagesClick);
    // Start needs inputs and a folder, Parameters needs a selected task with settings, and Save
    // script needs at least one task; the update methods turn them on.
    start_->setEnabled(false);
    params_->setEnabled(false);
    saveScript_->setEnabled(false);

    // Runs before the format list is built; it fills the overwrite box, the source folder and the
    // recent target folders.
    ReadSettings();
    // With no loader service, saveFilter_ stays null and the type list stays empty; targetFormat
    // then answers GFormat::None and Options stays disabled.
    if (LoaderSrv* loader = guiContext().loaderSrv) {
        saveFilter_ = std::make_unique<SaveFileDlgFilter>(*loader);
        typeCombo_->Items().SetText(saveFilter_->descriptions().c_str());
        typeCombo_->SetItemIndex(0);
    }
    // Sets the initial Options state for the format at index 0.
    TypeComboChange();

    // The built-in actions under "Image", then the effects.
    TTreeNode* image = actionTree_->AddChild(nullptr, text(kMsgImage));
    // Each node's Data points at a member template; AddAction copies the record, so the templates
    // themselves never change.
    TTreeNode* scale = actionTree_->AddChild(image, batchKindText(scaleTemplate_.kind()).c_str(), &scaleTemplate_);
    actionTree_->AddChild(image, batchKindText(rotateTemplate_.kind()).c_str(), &rotateTemplate_);
    actionTree_->AddChild(image, batchKindText(pageTemplate_.kind()).c_str(), &pageTemplate_);
    actionTree_->AddChild(image, batchKindText(mirrorHTemplate_.kind()).c_str(), &mirrorHTemplate_);
    actionTree_->AddChild(image, batchKindText(mirrorVTemplate_.kind()).c_str(), &mirrorVTemplate_);
    const MainWindowServices& services = mainWindowServices();
    // Without an effects menu, the tree holds only the Image group.
    BuildEffectTree(services.effectsMenu ? services.effectsMenu() : nullptr);
    for (int i = 0; i < actionTree_->TopCount(); ++i)
        actionTree_->TopItem(i)->Expand(true);
    // Scale starts selected, so Add works at once.
    actionTree_->SetSelected(scale);
    UpdateActionButtons();
    PlaceOnMainWindow();
}

TBatchDialog::~TBatchDialog()
{
    // The tree's nodes point into the templates; the buttons go before the form they sit on.
    actionTree_->Clear();
    for (auto* b : {&start_, &cancel_, &options_, &folder_, &loadScript_, &saveScript_, &params_, &addAction_,
                    &removeAction_, &reset_, &addImage_, &addFolder_, &removeImage_, &removeAll_})
        b->reset();
}

void TBatchDialog::ReadSettings()
{
    // The pictures folder is the fallback when there is no user ini or no SrcDir key.
    imageFolder_ = defaultImageFolder();
    std::unique_ptr<GIniFile> ini(guiContext().openUserIni());
    if (!ini)
        return;
    overwriteBox_->SetChecked(ini->readBool(kSection, "OverwritePrompt", false));
    imageFolder_ = ini->readString(kSection, "SrcDir", imageFolder_.c_str()).c_str();
    // Empty keys are skipped, and the order is kept, so the entry from DestDir1 comes first.
    for (int i = 1; i <= kDestDirKeys; ++i) {
        const std::string dir = ini->readString(kSection, ("DestDir" + std::to_string(i)).c_str(), "").c_str();
        if (!dir.empty())
            destDirBox_->Items().Add(dir);
    }
    // The most recent folder becomes the current text.
    if (destDirBox_->Items().Count() > 0)
        destDirBox_->SetText(destDirBox_->Items().Get(0));
}

void TBatchDialog::WriteSettings()
{
    std::unique_ptr<GIniFile> ini(guiContext().openUserIni());
    if (!ini)
        return;
    std::vector<GIniFile::Entry> entries;
    auto put = [&entries](const std::string& key, const std::string& value) {
        entries.push_back({kSection, key.c_str(), value.c_str()});
    };
    put("OverwritePrompt", overwritePrompt() ? "1" : "0");
    put("SrcDir", imageFolder_);
    // The folder list is rewritten only when the current text names an existing directory. It goes
    // first as DestDir1, followed by the first seven combo entries other than it, until DestDir8.
    // Example: used "/a" and items "/b", "/a", "/c" give DestDir1=/a, DestDir2=/b, DestDir3=/c.
    // Otherwise no DestDir key is put.
    const std::string used = targetFolderText();
    if (!used.empty() && directoryExists(used.c_str())) {
        put("DestDir1", used);
        int n = 2;
        for (int i = 0; i < std::min(destDirBox_->Items().Count(), 7) && n <= kDestDirKeys; ++i) {
            const std::string entry = destDirBox_->Items().Get(i);
            if (entry != used)
                put("DestDir" + std::to_string(n++), entry);
        }
    }
    (void)ini->writeStrings(entries);
}

// Only the top-level items before the third separator are considered; the third separator ends the
// walk. An item without sub-items adds no node.
void TBatchDialog::BuildEffectTree(TMenuItem* effectsMenu)
{
    if (!effectsMenu)
        return;
    int separators = 0;
    for (int i = 0; i < effectsMenu->Count(); ++i) {
        TMenuItem* item = effectsMenu->Items(i);
        if (item->IsLine() && ++separators == 3)
            break;
        if (item->Count() == 0)
            continue;
        TTreeNode* node = actionTree_->AddChild(nullptr, withoutMarks(item->Caption));
        AddEffectNodes(node, item);
        // A group whose submenus produced no effect template is removed, so no empty group shows.
        if (node->Count() == 0)
            node->Delete();
    }
}

// Nested submenus are flattened into the same node (the recursion passes node, not a new child),
// so every effect sits at level 1, the only level AddAction accepts.
void TBatchDialog::AddEffectNodes(TTreeNode* node, TMenuItem* item)
{
    PM::EffectHooks* hooks = PM::effectHooks();
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* sub = item->Items(i);
        if (sub->Count() > 0) {
            AddEffectNodes(node, sub);
            continue;
        }
        // A Tag outside 0..255 is skipped, since the effect id is held in the single byte
        // BatchField::kEffectId of the record.
        if (sub->IsLine() || !hooks || sub->Tag < 0 || sub->Tag > 255)
            continue;
        // The effect is created only to read its default parameter block; the unique_ptr destroys
        // it once the block has been copied.
        std::unique_ptr<PM::Effect> effect(hooks->createEffect(int(sub->Tag), -1));
        const uint8_t* block = effect ? effect->paramBlock() : nullptr;
        if (!block)
            continue;
        // The block's leading int is its size, and fromBytes copies that many bytes. Each template
        // sits behind a unique_ptr, so the node's Data pointer stays valid as templates_ grows.
        templates_.push_back(
            std::make_unique<BatchAction>(BatchAction::fromBytes(block, std::size_t(readBlockInt(block)))));
        actionTree_->AddChild(node, withoutMarks(sub->Caption), templates_.back().get());
    }
}

void TBatchDialog::ActionTreeChange(TTreeNode* node)
{
    // Group nodes (level 0) and an empty selection disable Add.
    addAction_->setEnabled(node && node->Level() == 1);
}

// actionListBox_ lines and actionList_ stay parallel: line i describes record i. Every change here
// and in the other task methods updates both.
void TBatchDialog::AddActionLine(const std::string& line, const BatchAction& action)
{
    actionListBox_->Items().Add(line);
    actionList_.push_back(action);
}

void TBatchDialog::AddAction(TTreeNode* node)
{
    // Group nodes carry no Data and are ignored; the new copy is appended and selected.
    if (!node || node->Level() != 1 || !node->Data)
        return;
    AddActionLine(node->Text, *static_cast<const BatchAction*>(node->Data));
    actionListBox_->SetItemIndex(int(actionList_.size()) - 1);
    UpdateActionButtons();
}

void TBatchDialog::AddActionClick(GcButton*)
{
    AddAction(actionTree_->Selected());
    UpdateStartButton();
}

void TBatchDialog::RemoveActionClick(GcButton*)
{
    const int i = actionListBox_->ItemIndex();
    // With no selection, or one out of range, nothing changes.
    if (i < 0 || i >= int(actionList_.size()))
        return;
    actionList_.erase(actionList_.begin() + i);
    actionListBox_->Items().Delete(i);
    UpdateActionButtons();
    UpdateStartButton();
}

void TBatchDialog::ResetActionsClick(GcButton*)
{
    actionList_.clear();
    actionListBox_->Items().Clear();
    UpdateActionButtons();
    UpdateStartButton();
}

// Both indices must be valid. The records and their lines trade places, and the selection follows
// the moved item to b. Example: Up on item 2 calls SwapActions(2, 1), and the task that was at 2
// is now selected at 1.
void TBatchDialog::SwapActions(int a, int b)
{
    std::swap(actionList_[std::size_t(a)], actionList_[std::size_t(b)]);
    // Both texts are copied before any Delete. Each Delete and Insert pair works at one index, so
    // the other lines keep their positions.
    const std::string ta = actionListBox_->Items().Get(a), tb = actionListBox_->Items().Get(b);
    actionListBox_->Items().Delete(a);
    actionListBox_->Items().Insert(a, tb);
    actionListBox_->Items().Delete(b);
    actionListBox_->Items().Insert(b, ta);
    actionListBox_->SetItemIndex(b);
}

void TBatchDialog::UpButtonClick()
{
    const int i = actionListBox_->ItemIndex();
    // The first task, or no selection, cannot move up; the buttons are re-evaluated either way.
    if (i > 0 && i < int(actionList_.size()))
        SwapActions(i, i - 1);
    UpdateActionButtons();
}

void TBatchDialog::DownButtonClick()
{
    const int i = actionListBox_->ItemIndex();
    if (i >= 0 && i + 1 < int(actionList_.size()))
        SwapActions(i, i + 1);
    UpdateActionButtons();
}

void TBatchDialog::ActionListBoxClick()
{
    UpdateActionButtons();
}

void TBatchDialog::UpdateActionButtons()
{
    // Save needs at least one task; Parameters needs a selected task with settings; Up is off at
    // the first task and Down off at the last.
    saveScript_->setEnabled(!actionList_.empty());
    const int i = actionListBox_->ItemIndex();
    const bool valid = i >= 0 && i < int(actionList_.size());
    params_->setEnabled(valid && actionList_[std::size_t(i)].hasSettings());
    up_->SetEnabled(valid && i > 0);
    down_->SetEnabled(valid && i + 1 < int(actionList_.size()));
}

void TBatchDialog::EditActionParams(int index)
{
    // An invalid index, or a task without settings, only disables Parameters.
    if (index < 0 || index >= int(actionList_.size()) || !actionList_[std::size_t(index)].hasSettings()) {
        params_->setEnabled(false);
        return;
    }
    TBatchParamsDialog dialog(this);
    // The dialog edits the record in place through this pointer into actionList_, which stays the
    // same size while the modal dialog is up. The caption is the task's line text.
    dialog.record = &actionList_[std::size_t(index)];
    dialog.SkinForm::SetCaption(GString(actionListBox_->Items().Get(index).c_str()));
    dialog.ShowModal();
}

void TBatchDialog::ParamsClick(GcButton*)
{
    EditActionParams(actionListBox_->ItemIndex());
}

void TBatchDialog::UpdateStartButton()
{
    // Only the folder text is checked here; StartRun resolves the folder and creates it if it is
    // missing.
    start_->setEnabled(inputList_->Items().Count() > 0 && !targetFolderText().empty());
}

GString TBatchDialog::scriptFilter() const
{
    return GString(formatted(StrId::BatchScriptFilter, productTitle()).c_str());
}

bool TBatchDialog::SaveScript(const GFileName& chosen)
{
    // The extension becomes pvs whatever the chosen name had. On a failed write an error box is
    // shown and actionList_ is left alone.
    GFileName name = chosen;
    name.setExtension("pvs");
    if (writeBatchScriptFile(name.c_str(), actionList_))
        return true;
    errorBox(LoadRStrG(StrId::BatchWriteError));
    return false;
}

bool TBatchDialog::LoadScript(const GFileName& name)
{
    // Reading into a copy means a script that cannot be opened, or is not a script, leaves the
    // current tasks untouched.
    std::vector<BatchAction> read = actionList_;
    const ScriptReadResult result = readBatchScriptFile(name.c_str(), read);
    if (result == ScriptReadResult::CannotOpen) {
        errorBox(LoadRStrG(StrId::BatchReadError));
        return false;
    }
    if (result == ScriptReadResult::NotScript) {
        errorBox(GString(formatted(StrId::BatchNoScript, productTitle()).c_str()));
        return false;
    }
    // The records read before any damage are kept, as the script had them.
    actionList_.clear();
    actionListBox_->Items().Clear();
    // The lines are rebuilt from each record's name, keeping the two lists parallel, and the last
    // task is selected.
    for (const BatchAction& action : read)
        AddActionLine(batchActionName(action).c_str(), action);
    actionListBox_->SetItemIndex(int(actionList_.size()) - 1);
    UpdateActionButtons();
    // A damaged script still replaces the tasks with what was read, but reports an error and
    // answers false.
    if (result == ScriptReadResult::Damaged) {
        errorBox(LoadRStrG(StrId::BatchReadError));
        return false;
    }
    return true;
}

void TBatchDialog::LoadScriptClick(GcButton*)
{
    TFileDialog dialog(this, TFileDialog::fdOpen);
    dialog.SetCaption(text(StrId::BatchLoadScript));
    // The all-files pair comes first and the script filter second; index 2 picks the script
    // filter.
    dialog.SetFilter(text(kMsgAllFiles) + scriptFilter().c_str());
    dialog.SetFilterIndex(2);
    dialog.SetFolder(scriptFolder_.c_str());
    // Only the first chosen file is loaded.
    if (dialog.Execute() && !dialog.FileNames().empty())
        LoadScript(GFileName(dialog.FileNames().front().c_str()));
    UpdateStartButton();
}

void TBatchDialog::SaveScriptClick(GcButton*)
{
    TFileDialog dialog(this, TFileDialog::fdSave);
    dialog.SetCaption(text(StrId::BatchSaveScript));
    dialog.SetFilter(scriptFilter().c_str());
    // SaveScript forces the pvs extension even if the dialog lets another through.
    dialog.SetDefaultSuffix("pvs");
    dialog.SetFolder(scriptFolder_.c_str());
    if (dialog.Execute() && !dialog.FileNames().empty())
        SaveScript(GFileName(dialog.FileNames().front().c_str()));
}

void TBatchDialog::AddImages(const std::vector<std::string>& paths)
{
    // Paths are added as given, duplicates included.
    for (const std::string& p : paths)
        inputList_->Items().Add(p);
    // The next Add images dialog opens in the first file's folder, and WriteSettings stores it as
    // SrcDir.
    if (!paths.empty())
        imageFolder_ = std::filesystem::path(paths.front()).parent_path().string();
    UpdateStartButton();
}

void TBatchDialog::AddImagesClick(GcButton*)
{
    TFileDialog dialog(this, TFileDialog::fdOpen);
    dialog.SetCaption(text(StrId::BatchSelectImages));
    if (LoaderSrv* loader = guiContext().loaderSrv) {
        OpenFileDlgFilter filter(*loader, true);
        dialog.SetFilter(filter.filter().c_str());
        dialog.SetFilterIndex(2); // all supported picture formats
    }
    dialog.SetMultiSelect(true);
    dialog.SetFolder(imageFolder_);
    if (dialog.Execute())
        AddImages(dialog.FileNames());
    UpdateStartButton();
}

void TBatchDialog::AddFolder(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    // Only the folder's direct entries are listed, not its subfolders. A folder that cannot be
    // opened sets error and yields no entries.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code kindError;
        // Anything that is not a directory is added, and an entry whose kind cannot be read counts
        // as a file. Files that are not pictures show up later, when ConvertFile logs an unknown
        // format.
        if (!entry.is_directory(kindError))
            files.push_back(entry.path().filename().string());
    }
    // Names are sorted by character value, so "B.jpg" comes before "a.jpg".
    std::sort(files.begin(), files.end());
    // Example: folder "/photos/" and file "a.jpg" give "/photos/a.jpg".
    const std::string base = withoutTrailingSeparator(folder) + "/";
    for (const std::string& f : files)
        inputList_->Items().Add(base + f);
    UpdateStartButton();
}

void TBatchDialog::AddFolderClick(GcButton*)
{
    GcFolderBrowser browser(Handle(), LoadRStrG(StrId::BatchAddFolder));
    GString folder;
    if (browser.browse(folder))
        AddFolder(folder.c_str());
    UpdateStartButton();
}

void TBatchDialog::RemoveImagesClick(GcButton*)
{
    // Deleting from the end keeps the indices still to be visited valid.
    for (int i = inputList_->Items().Count() - 1; i >= 0; --i)
        if (inputList_->Selected(i))
            inputList_->Items().Delete(i);
    UpdateStartButton();
}

void TBatchDialog::RemoveAllImagesClick(GcButton*)
{
    inputList_->Items().Clear();
    UpdateStartButton();
}

void TBatchDialog::TypeComboChange()
{
    LoaderSrv* loader = guiContext().loaderSrv;
    // Options is enabled only with a loader, a built format list, and a chosen format that has
    // save options.
    options_->setEnabled(loader && saveFilter_ && loader->hasSaveOptions(targetFormat()));
}

void TBatchDialog::OptionsClick(GcButton*)
{
    // The result is ignored; the Options state is then re-evaluated.
    if (LoaderSrv* loader = guiContext().loaderSrv)
        (void)loader->editSaveOptions(targetFormat());
    TypeComboChange();
}

void TBatchDialog::TargetFolderClick(GcButton*)
{
    GcFolderBrowser browser(Handle(), LoadRStrG(StrId::BatchSelectTarget));
    GString folder;
    if (browser.browse(folder)) {
        // A cancelled browse leaves the folder text as it was.
        destDirBox_->SetText(withoutTrailingSeparator(folder.c_str()));
        UpdateStartButton();
    }
}

std::vector<std::string> TBatchDialog::inputs() const
{
    // The runner calls this for each file, so it always reads the list box as it stands.
    std::vector<std::string> lines;
    for (int i = 0; i < inputList_->Items().Count(); ++i)
        lines.push_back(inputList_->Items().Get(i));
    return lines;
}

std::string TBatchDialog::targetFolderText() const
{
    return destDirBox_->GetText();
}

bool TBatchDialog::overwritePrompt() const
{
    return overwriteBox_->Checked();
}

GImageFormat TBatchDialog::targetFormat() const
{
    // The index is clamped into range: with 5 formats, an ItemIndex of 7 gives 4 and an ItemIndex
    // of -1 gives 0.
    if (!saveFilter_ || saveFilter_->formats().empty())
        return GFormat::None;
    const int i = std::clamp(typeCombo_->ItemIndex(), 0, int(saveFilter_->formats().size()) - 1);
    return saveFilter_->formatAt(i);
}

void TBatchDialog::StartClick(GcButton*)
{
    // This dialog is hidden while the status dialog runs modally; running_ points at the status
    // dialog only for that time. Afterwards the settings are written, the main window is raised,
    // and this dialog closes with mrOk however the run ended.
    Hide();
    {
        TBatchStatusDialog status(this, targetFormat());
        status.batchDialog = this;
        running_ = &status;
        status.ShowModal();
        running_ = nullptr;
    }
    WriteSettings();
    if (mainWindowServices().bringToTop)
        mainWindowServices().bringToTop();
    SetModalResult(mrOk);
}

void TBatchDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

bool TBatchDialog::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    // Escape always cancels and is consumed.
    if (key == VK_ESCAPE) {
        CancelClick();
        return true;
    }
    return DialogSkinForm::KeyDownHook(key, firstPress, shift);
}

// ---- TBatchStatusDialog ----------------------------------------------------------------------------

TBatchStatusDialog::TBatchStatusDialog(TForm* owner, GImageFormat format)
    : DialogSkinForm(owner, true), format_(format)
{
    SkinForm::SetCaption(LoadRStrG(StrId::BatchStatusCaption));
    SetFormSize(GSize(377 + GetNcWidth(false), 288 + GetNcHeight(false)));
    log_ = placed<TMemo>(this, 8, 8, 361, 177);
    log_->SetReadOnly(true);
    stateLabel_ = placed<TLabel>(this, 8, 192, 92, 13);
    stateLabel_->SetAutoSize(true);
    stateLabel_->SetCaption(text(StrId::BatchStateOfAll));
    progress_ = placed<TProgressBar>(this, 8, 208, 361, 17);
    // The range is 0..100 until StartRun sets Max to the number of inputs.
    progress_->Min = 0;
    progress_->Max = 100;
    status_ = placed<TLabel>(this, 8, 232, 361, 17);
    status_->SetAutoSize(false);
    // The timer's ticks go to onTick; StartRun starts it and TimerTimer restarts it.
    timer_ = std::make_unique<GTimer>(new GFunctor1_void<TBatchStatusDialog, GTimer*>(this, &TBatchStatusDialog::onTick),
                                      kTickMs);
    ok_ = skinButton(this, text(kMsgOk), 8, 256, 73, 25);
    ok_->setOnClick(new GFunctor1_void<TBatchStatusDialog, GcButton*>(this, &TBatchStatusDialog::OkClick));
    cancel_ = skinButton(this, text(kMsgCancel), 90, 256, 73, 25);
    cancel_->setOnClick(new GFunctor1_void<TBatchStatusDialog, GcButton*>(this, &TBatchStatusDialog::CancelClick));
    cancel_->setKeyCode(int(VK_ESCAPE));
    PlaceOnMainWindow();
}

TBatchStatusDialog::~TBatchStatusDialog()
{
    (void)timer_->stop();
    ok_.reset();
    cancel_.reset();
}

std::string TBatchStatusDialog::OutputName(const std::string& input, const std::string& extension)
{
    // The input's file name keeps everything but its last extension. Examples with extension
    // "png": "/in/photo.raw.jpg" gives "photo.raw.png"; "readme" gives "readme.png"; ".hidden"
    // keeps its leading dot (dot > 0) and gives ".hidden.png"; "a.." gives "a.png".
    std::string name = std::filesystem::path(input).filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    if (name.empty() || name.back() != '.')
        name += '.';
    return name + extension;
}

// Empty text, or a failure to make the path absolute, gives an empty string. Otherwise the path is
// normalized, its trailing separators removed and one '/' added; the root stays "/". Example:
// "out/../pics/" with working folder /home/u gives "/home/u/pics/".
std::string TBatchStatusDialog::TargetFolder(const std::string& text)
{
    if (text.empty())
        return std::string();
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(text, error);
    if (error)
        return std::string();
    const std::string normal = withoutTrailingSeparator(absolute.lexically_normal().string());
    return normal == "/" ? normal : normal + "/";
}

void TBatchStatusDialog::WndProc(TMessage& m)
{
    DialogSkinForm::WndProc(m);
    // The run starts after the base handling of the first show, so the dialog is on screen before
    // any conversion. started_ keeps later shows from restarting it, and OK stays disabled until
    // FinishRun.
    if (m.Msg == WM_SHOWWINDOW && m.WParam && !started_) {
        started_ = true;
        ok_->setEnabled(false);
        StartRun();
    }
}

void TBatchStatusDialog::log(const std::string& line)
{
    // Each line rewrites the whole memo text, with lines joined by a newline.
    std::string all = log_->Text();
    if (!all.empty())
        all += "\n";
    log_->SetText(all + line);
}

void TBatchStatusDialog::setStatus(const std::string& line)
{
    status_->SetCaption(line);
}

void TBatchStatusDialog::StartRun()
{
    // Without the batch dialog, or with an empty folder text, the run ends at once with a message
    // and no conversion.
    const std::string folder = batchDialog ? batchDialog->targetFolderText() : std::string();
    if (folder.empty()) {
        log(text(StrId::BatchNoTarget));
        FinishRun();
        return;
    }
    const std::string target = TargetFolder(folder);
    // The form without a trailing slash is used for the existence test, for mkdir and in the
    // message; if TargetFolder failed, the raw text is shown. mkdir creates only the last level,
    // so missing parent folders make it fail.
    const std::string absolute = target.empty() ? folder : withoutTrailingSeparator(target);
    if (target.empty() || (!directoryExists(absolute.c_str()) && mkdir(absolute.c_str(), 0777) != 0)) {
        log(formatted(StrId::BatchCannotCreate, absolute));
        FinishRun();
        return;
    }
    // targetFolder_ ends in '/', so ConvertFile can append the output name directly.
    targetFolder_ = target;
    inputFiles_.clear();
    // The identities of every input that exists now are gathered up front, so an output landing on
    // an input that was already read, or is still to come, is recognised.
    for (const std::string& input : batchDialog->inputs())
        if (const auto id = fileIdentity(input))
            inputFiles_.insert(*id);
    stopped_ = false;
    // total_ is fixed at the start, while ConvertFile rereads the live list for each file.
    total_ = int(batchDialog->inputs().size());
    next_ = 0;
    converted_ = 0;
    progress_->Max = total_;
    (void)timer_->start();
}

void TBatchStatusDialog::onTick(GTimer*)
{
    TimerTimer();
}

void TBatchStatusDialog::TimerTimer()
{
    (void)timer_->stop();
    if (next_ >= total_) {
        FinishRun();
        return;
    }
    // The result is ignored: a failed file is logged and the run goes on. The progress counts
    // files tried, not files saved.
    ConvertFile(next_);
    ++next_;
    progress_->SetPosition(next_);
    if (stopped_) {
        FinishRun();
        return;
    }
    (void)timer_->start();
}

bool TBatchStatusDialog::ConvertFile(int index)
{
    const std::string three = "   ";
    // Files are numbered from 1 in the log.
    log(text(StrId::BatchConvertNo) + " " + std::to_string(index + 1));
    const std::vector<std::string> lines = batchDialog->inputs();
    // An empty line is skipped without any more logging.
    if (index < 0 || index >= int(lines.size()) || lines[std::size_t(index)].empty())
        return false;
    const std::string path = lines[std::size_t(index)];
    log(three + text(StrId::BatchRead) + " '" + path + "'");
    if (!fileExists(path.c_str())) {
        log(three + formatted(kMsgNotFound, path));
        return false;
    }
    LoaderSrv* loader = guiContext().loaderSrv;
    setStatus(text(StrId::BatchReadStatus) + "...");
    PM::Picture* loaded = nullptr;
    // A failed load, or a load that gives no picture, is logged as an unknown format.
    if (!loader || loader->load(path.c_str(), loaded, 0, loader->settings().readExif, false, nullptr) != kLoadDone ||
        !loaded) {
        log(three + text(StrId::BatchFormatUnknown) + " '" + path + "' !");
        setStatus("");
        return false;
    }
    // The picture is owned here and freed on every return.
    std::unique_ptr<PM::Picture> picture(loaded);
    // Layers are merged only when the target format cannot hold them and there is more than one.
    if (!loader->supportsLayers(format_) && picture->layerCount() > 1)
        (void)picture->flatten();

    const std::vector<BatchAction>& actions = batchDialog->actions();
    if (!actions.empty())
        log(three + text(StrId::BatchProcess) + "...");
    for (const BatchAction& a : actions) {
        const int32_t kind = a.kind();
        // Built-in kinds with a name show it; an effect sets its own status text through status_
        // in batchApplyEffect.
        if (kind != int32_t(BatchActionKind::Effect) && !batchKindText(kind).isEmpty())
            setStatus(std::string(batchKindText(kind).c_str()) + "...");
        // Tasks run in list order; an unknown kind value is skipped, and the results are ignored.
        switch (BatchActionKind(kind)) {
        case BatchActionKind::Effect: batchApplyEffect(picture.get(), a, status_.get()); break;
        case BatchActionKind::Scale: batchScale(picture.get(), a); break;
        case BatchActionKind::PageSize: batchPageSize(picture.get(), a); break;
        case BatchActionKind::Rotate: batchRotate(picture.get(), a); break;
        case BatchActionKind::MirrorVertical: batchMirrorVertical(picture.get(), a); break;
        case BatchActionKind::MirrorHorizontal: batchMirrorHorizontal(picture.get(), a); break;
        default: break;
        }
    }

    // Example: folder "/out/", input "/in/a.jpg" and default extension "png" give "/out/a.png".
    const std::string output = targetFolder_ + OutputName(path, loader->defaultExtension(format_).c_str());
    // An output this run wrote already is asked about too: two inputs of one name would
    // otherwise write one file silently.
    const bool writtenBefore = written_.count(output) > 0;
    const GString question((output + " " + text(StrId::BatchReplaceQuestion)).c_str());
    // One of this run's inputs, read already or still to come, is never replaced unasked; Cancel
    // there ends the run.
    const auto outputId = fileIdentity(output);
    // When the output is one of the inputs and was not written earlier in this run, the user is
    // asked: Yes writes it, Cancel sets stopped_ so TimerTimer ends the run after this file, and
    // any other answer skips only this file.
    if (!writtenBefore && outputId && inputFiles_.count(*outputId)) {
        const int answer = messageBox(question, 4, 2, false);
        if (answer != mbrYes) {
            stopped_ = answer == mbrCancel;
            setStatus("");
            return false;
        }
    } else if ((writtenBefore || (batchDialog->overwritePrompt() && fileExists(output.c_str()))) &&
               messageBox(question, 3, 2, false) != mbrYes) {
        setStatus("");
        return false;
    }
    log(three + text(StrId::BatchWrite) + ": '" + output + "'");
    setStatus(text(StrId::BatchWrite) + "...");
    // The file is saved with the options stored for the format.
    const bool saved = loader->save(output.c_str(), *picture, format_, loader->saveOptions(format_)) == kLoadDone;
    if (!saved)
        log(three + text(StrId::BatchWriteFailed) + " '" + output + "'");
    picture.reset();
    setStatus("");
    // converted_ counts distinct outputs, so replacing one written earlier in this run is not
    // counted again. written_ keeps the name so a later input with the same output name is asked
    // about.
    if (saved && !writtenBefore) {
        ++converted_;
        written_.insert(output);
    }
    return saved;
}

void TBatchStatusDialog::FinishRun()
{
    (void)timer_->stop();
    log(text(StrId::BatchCompleted));
    log(std::to_string(converted_) + " " +
        text(converted_ == 1 ? StrId::BatchOneConverted : StrId::BatchManyConverted));
    // After the run only OK can close the dialog; the usage counter goes up when the hook and its
    // log exist.
    ok_->setEnabled(true);
    cancel_->setEnabled(false);
    if (shellHooks().usageLog)
        if (GUsageLog* usage = shellHooks().usageLog())
            usage->count("BatchRuns");
}

void TBatchStatusDialog::OkClick(GcButton*)
{
    SetModalResult(mrOk);
}

void TBatchStatusDialog::CancelClick(GcButton*)
{
    (void)timer_->stop();
    SetModalResult(mrCancel);
}

bool TBatchStatusDialog::KeyDownHook(unsigned key, bool firstPress, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        // Once FinishRun has disabled Cancel, Escape is still consumed but does nothing.
        if (cancel_->isEnabled())
            CancelClick();
        return true;
    }
    return DialogSkinForm::KeyDownHook(key, firstPress, shift);
}
