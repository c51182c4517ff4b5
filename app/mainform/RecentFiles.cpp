// The recent files: File1 (newest) to FileN of the settings file's [RecentFiles] section, and the
// File menu's list made from them. Nothing of the list is kept in memory.
#include "app/mainform/MainForm.h"

#include "libs/GCL/GIniFile.h"
#include "platform/vcl/Menus.h"
#include "ui/Config.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The section read and written by every function here. kMaxRecentFiles caps the configured count
// at 30 whatever the settings say.
constexpr const char* kSection = "RecentFiles";
constexpr int kMaxRecentFiles = 30;

// fileKey(3) gives "File3"; keys are numbered from 1.
GString fileKey(int number)
{
    return GString("File") + GString(number);
}

// "&&" for every "&", so that the menu shows the name as it is.
std::string doubledAmpersands(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        out += ch;
        if (ch == '&')
            out += '&';
    }
    return out;
}

} // namespace

int TMainForm::RecentFilesCount() const
{
    // A configured 45 gives 30; a negative value gives 0.
    return std::clamp(int(theConfig.recentFilesNumber), 0, kMaxRecentFiles);
}

void TMainForm::RememberRecentFile(const GString& path, bool remove)
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (!ini)
        return;
    const int n = RecentFilesCount();
    // Slot k holds FileK; slot 0 stays unused, so the indices match the key numbers.
    std::vector<GString> files(std::size_t(n) + 1);
    int found = 0;
    for (int k = 1; k <= n; ++k) {
        files[std::size_t(k)] = ini->readString(kSection, fileKey(k), "");
        // Byte for byte: letter case and spelling of the folders count.
        if (!found && files[std::size_t(k)] == path)
            found = k;
    }
    std::vector<GIniFile::Entry> writes;
    if (remove) {
        // Removal moves each later entry up one key and blanks FileN. With n=5 and the path at
        // File2: File2, File3 and File4 take the old 3, 4 and 5, and File5 becomes empty.
        if (found) {
            for (int j = found + 1; j <= n; ++j)
                writes.push_back({kSection, fileKey(j - 1), files[std::size_t(j)]});
            writes.push_back({kSection, fileKey(n), ""});
        }
    } else {
        // Already the newest: nothing is written, and the menu is not rebuilt.
        if (found == 1)
            return;
        // The entries above the found one, or all of them when the path is new, move down one key,
        // so a new path pushes the last entry out. With n=5 and the path at File3: File3 gets the
        // old File2, File2 gets the old File1, and File1 gets the path.
        const int from = found ? found : n;
        for (int j = from; j >= 2; --j)
            writes.push_back({kSection, fileKey(j), files[std::size_t(j - 1)]});
        writes.push_back({kSection, "File1", path});
    }
    if (!writes.empty())
        (void)ini->writeStrings(writes);
    // The settings file is closed before UpdateRecentMenu opens it again to read the list.
    ini.reset();
    UpdateRecentMenu();
}

void TMainForm::UpdateRecentMenu()
{
    TMenuItem* menu = items[Mi::MRUFilesMI];
    menu->Clear();
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    const int n = RecentFilesCount();
    // Empty keys are skipped but keep their number, so a caption's number and its Tag always match
    // its key.
    for (int number = 1; ini && number <= n; ++number) {
        const GString path = ini->readString(kSection, fileKey(number), "");
        if (path.isEmpty())
            continue;
        auto* item = new TMenuItem;
        // For example "&3 C:\a&&b.png": the leading "&" makes the number the menu accelerator.
        item->Caption = "&" + std::to_string(number) + " " + doubledAmpersands(path.c_str());
        item->Tag = number;
        item->OnClick = [this](TMenuItem* sender) { RecentFileClick(sender); };
        menu->Add(item);
    }
    menu->Visible = menu->Count() > 0;
}

int TMainForm::updateRecentFiles(int newCount, int oldCount)
{
    // Only shrinking changes anything: keys above the new count are deleted and the configured
    // count is lowered. A larger count leaves both the file and theConfig unchanged here.
    const int count = std::clamp(newCount, 0, kMaxRecentFiles);
    if (count < oldCount) {
        if (std::unique_ptr<GIniFile> ini(OpenUserIni()); ini)
            for (int k = count + 1; k <= std::min(oldCount, kMaxRecentFiles); ++k)
                (void)ini->deleteKey(kSection, fileKey(k));
        theConfig.recentFilesNumber = count;
        UpdateRecentMenu();
    }
    return count;
}

void TMainForm::RecentFileClick(TMenuItem* item)
{
    // The caption after its number, the doubled "&" single again.
    const std::string& caption = item->Caption;
    // Captions start with "&N ", so the first blank ends the number; blanks inside the path are
    // kept.
    const std::size_t blank = caption.find(' ');
    if (blank == std::string::npos)
        return;
    std::string path;
    for (std::size_t i = blank + 1; i < caption.size(); ++i) {
        path += caption[i];
        if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] == '&')
            ++i;
    }
    OpenImageFile(GString(path.c_str()));
}
