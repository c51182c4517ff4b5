// The save dialog over the platform's file dialog.
#include "dialogs/files/SaveDialogEx.h"

#include "imageio/service/FileDlgFilter.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GuiContext.h"
#include "platform/vcl/FileDialog.h"

#include <string>
#include <utility>

namespace {

constexpr int kMsgSaveAs = 50034;
constexpr std::size_t kMaxName = 259;

SaveDialogEx* shownDialog = nullptr;

// The name part of a path (after the last "/").
std::string namePart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

SaveDialogEx* SaveDialogEx::shown()
{
    return shownDialog;
}

SaveDialogEx::SaveDialogEx(const SaveFileDlgFilter& filter) : filter_(filter) {}

SaveDialogEx::~SaveDialogEx() = default;

void SaveDialogEx::setFileName(const GString& name)
{
    std::string text = name.c_str();
    if (text.size() > kMaxName) {
        // Cut at a character's start, never inside one.
        std::size_t cut = kMaxName;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    fileName_ = GFileName(text.c_str());
}

GString SaveDialogEx::extensionOf(int index) const
{
    const std::string filter = filter_.filter().c_str();
    // Entry n's pattern follows its description: the (2n + 1)-th part.
    std::size_t start = 0;
    for (int part = 0; part < 2 * index + 1; ++part) {
        start = filter.find('|', start);
        if (start == std::string::npos)
            return GString();
        ++start;
    }
    std::string pattern = filter.substr(start, filter.find_first_of("|;", start) - start);
    if (pattern.rfind("*.", 0) != 0)
        return GString();
    pattern.erase(0, 2);
    return pattern == "*" ? GString() : GString(pattern.c_str());
}

void SaveDialogEx::setFilterIndex(int index)
{
    filterIndex_ = index;
    const GString ext = extensionOf(index);
    if (!ext.isEmpty() && !fileName_.isEmpty()) {
        GFileName name = fileName_;
        name.setExtension(ext);
        setFileName(name);
    }
}

void SaveDialogEx::typeChanged()
{
    filterIndex_ = dialog_->FilterIndex() - 1;
    const GString ext = extensionOf(filterIndex_);
    dialog_->SetDefaultSuffix(ext.c_str());
    const std::string typed = dialog_->FileNameText();
    if (typed.empty() || ext.isEmpty())
        return;
    GFileName name(typed.c_str());
    name.setExtension(ext);
    dialog_->SetFileNameText(name.c_str());
}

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
    dialog_ = &dialog;
    dialog.OnTypeChange = [this](TWinControl*) { typeChanged(); };
    SaveDialogEx* const outer = std::exchange(shownDialog, this);
    const bool chosen = dialog.Execute();
    shownDialog = outer;
    dialog.OnTypeChange = nullptr;
    dialog_ = nullptr;
    if (chosen) {
        filterIndex_ = dialog.FilterIndex() - 1;
        fileName_ = GFileName(dialog.FileNames().front().c_str());
    }
    return chosen;
}
