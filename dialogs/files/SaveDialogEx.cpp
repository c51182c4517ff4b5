// The save dialog over the platform's file dialog.
#include "dialogs/files/SaveDialogEx.h"

#include "imageio/service/FileDlgFilter.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "libs/GUI/GuiContext.h"
#include "platform/vcl/FileDialog.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

namespace {

constexpr int kMsgSaveAs = 50034;
constexpr int kMsgOptions = 49864;
// The area under the standard controls that holds "Options", and the button's size.
constexpr int kOptionsAreaHeight = 40;
constexpr int kOptionsWidth = 75;
constexpr int kOptionsHeight = 23;

SaveDialogEx* shownDialog = nullptr;

// The name part of a path (after the last "/").
std::string namePart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension of a name part ("" for none; a leading dot starts no extension).
std::string extensionPart(const std::string& name)
{
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

// Whether the file system can hold a file of that path: the name within its limit of bytes, the
// whole path within the system's.
bool fitsFileSystem(const std::string& path)
{
    return !path.empty() && namePart(path).size() <= std::size_t(NAME_MAX) && path.size() < std::size_t(PATH_MAX);
}

} // namespace

SaveDialogEx* SaveDialogEx::shown()
{
    return shownDialog;
}

SaveDialogEx::SaveDialogEx(const SaveFileDlgFilter& filter, LoaderSrv* loader) : filter_(filter), loader_(loader) {}

SaveDialogEx::~SaveDialogEx() = default;

LoaderSrv* SaveDialogEx::loader() const
{
    return loader_ ? loader_ : guiContext().loaderSrv;
}

void SaveDialogEx::setFileName(const GString& name)
{
    // Kept whole: a path here may be far longer than the 259 characters of the design's buffer,
    // and cutting it would open (and save into) another folder. A name the file system cannot
    // hold is refused with a message when it is confirmed.
    fileName_ = GFileName(name);
}

std::vector<std::string> SaveDialogEx::extensionsOf(int index) const
{
    const std::string filter = filter_.filter().c_str();
    // Entry n's patterns follow its description: the (2n + 1)-th part.
    std::size_t start = 0;
    for (int part = 0; part < 2 * index + 1; ++part) {
        start = filter.find('|', start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    const std::string patterns = filter.substr(start, filter.find('|', start) - start);
    std::vector<std::string> extensions;
    for (std::size_t at = 0; at <= patterns.size();) {
        const std::size_t end = std::min(patterns.find(';', at), patterns.size());
        const std::string pattern = patterns.substr(at, end - at);
        if (pattern.rfind("*.", 0) == 0 && pattern != "*.*")
            extensions.push_back(pattern.substr(2));
        at = end + 1;
    }
    return extensions;
}

GString SaveDialogEx::extensionOf(int index) const
{
    const std::vector<std::string> extensions = extensionsOf(index);
    return extensions.empty() ? GString() : GString(extensions.front().c_str());
}

bool SaveDialogEx::namesType(const std::string& name, int index) const
{
    const std::string extension = extensionPart(namePart(name));
    if (extension.empty())
        return false;
    for (const std::string& own : extensionsOf(index))
        if (GString(extension.c_str()).compareNoCase(GString(own.c_str())) == 0)
            return true;
    return false;
}

void SaveDialogEx::setFilterIndex(int index)
{
    filterIndex_ = index;
    const GString ext = extensionOf(index);
    if (!ext.isEmpty() && !fileName_.isEmpty() && !namesType(fileName_.c_str(), index)) {
        GFileName name = fileName_;
        name.setExtension(ext);
        setFileName(name);
    }
}

void SaveDialogEx::showType(int index)
{
    filterIndex_ = index;
    if (!dialog_)
        return;
    if (dialog_->FilterIndex() - 1 != index)
        dialog_->SetFilterIndex(index + 1);
    dialog_->SetDefaultSuffix(extensionOf(index).c_str());
    updateOptions();
}

std::string SaveDialogEx::confirmedName(const std::string& name)
{
    if (name.empty())
        return name;
    if (namesType(name, filterIndex_))
        return name;
    const int types = int(filter_.formats().size());
    for (int index = 0; index < types; ++index) {
        if (namesType(name, index)) {
            showType(index);
            return name;
        }
    }
    const GString ext = extensionOf(filterIndex_);
    if (ext.isEmpty())
        return name;
    return name + (name.back() == '.' ? "" : ".") + ext.c_str();
}

void SaveDialogEx::typeChanged()
{
    filterIndex_ = dialog_->FilterIndex() - 1;
    const GString ext = extensionOf(filterIndex_);
    dialog_->SetDefaultSuffix(ext.c_str());
    updateOptions();
    const std::string typed = dialog_->FileNameText();
    // A name that already has one of the type's extensions ("Photo.JPEG" for JPEG) keeps it.
    if (typed.empty() || ext.isEmpty() || namesType(typed, filterIndex_))
        return;
    GFileName name(typed.c_str());
    name.setExtension(ext);
    dialog_->SetFileNameText(name.c_str());
}

void SaveDialogEx::updateOptions()
{
    if (!options_)
        return;
    LoaderSrv* const loaders = loader();
    const bool listed = filterIndex_ >= 0 && filterIndex_ < int(filter_.formats().size());
    options_->setEnabled(listed && loaders && loaders->hasSaveOptions(filter_.formatAt(filterIndex_)));
}

void SaveDialogEx::editOptions()
{
    LoaderSrv* const loaders = loader();
    if (loaders && filterIndex_ >= 0 && filterIndex_ < int(filter_.formats().size()))
        (void)loaders->editSaveOptions(filter_.formatAt(filterIndex_));
}

namespace {

// Binds the "Options" button's click to its dialog.
struct OptionsClick {
    SaveDialogEx* owner;
    void clicked(GcButton*) { owner->editOptions(); }
};

} // namespace

bool SaveDialogEx::execute()
{
    TFileDialog dialog(guiContext().mainWindow, TFileDialog::fdSave);
    dialog.SetCaption(LoadRStrG(kMsgSaveAs).c_str());
    dialog.SetFilter(filter_.filter().c_str());
    dialog.SetFilterIndex(filterIndex_ + 1);
    dialog.SetDefaultSuffix(extensionOf(filterIndex_).c_str());
    const std::string name = fileName_.c_str();
    const auto slash = name.rfind('/');
    dialog.SetFolder(slash == std::string::npos ? std::string(folder_.c_str()) : name.substr(0, slash + 1));
    dialog.SetFileNameText(namePart(name));
    dialog.SetExtensionHeight(kOptionsAreaHeight);
    TWinControl* area = dialog.ExtensionArea();
    OptionsClick click{this};
    GcButton options(nullptr);
    options.setCaption(LoadRStrG(kMsgOptions));
    // Under the standard controls' Cancel button, as far as the area allows.
    const int left = std::max(0, std::min(dialog.CancelButtonLeft(), area->Width() - kOptionsWidth - 8));
    options.setBounds(left, 8, kOptionsWidth, kOptionsHeight);
    options.setParentWindow(area);
    options.setOnClick(new GFunctor1_void<OptionsClick, GcButton*>(&click, &OptionsClick::clicked));
    dialog_ = &dialog;
    options_ = &options;
    updateOptions();
    dialog.OnTypeChange = [this](TWinControl*) { typeChanged(); };
    dialog.OnConfirmName = [this](const std::string& typed) { return confirmedName(typed); };
    // A name the file system cannot hold is refused with a message; the dialog stays open with
    // it, to be shortened.
    dialog.OnCanAccept = [](const std::string& path) {
        if (fitsFileSystem(path))
            return true;
        messageBox(LoadRStrG(StrId::FileNameTooLong), 0, 2, false);
        return false;
    };
    SaveDialogEx* const outer = std::exchange(shownDialog, this);
    const bool chosen = dialog.Execute();
    shownDialog = outer;
    dialog.OnTypeChange = nullptr;
    dialog.OnConfirmName = nullptr;
    dialog.OnCanAccept = nullptr;
    options_ = nullptr;
    dialog_ = nullptr;
    if (chosen) {
        filterIndex_ = dialog.FilterIndex() - 1;
        fileName_ = GFileName(dialog.FileNames().front().c_str());
    }
    return chosen;
}
