// The folder chooser over QFileDialog.
#include "platform/vcl/ShellFolders.h"

#include "platform/vcl/Controls.h"
#include "platform/win32/QtApplication.h"

#include <QFileDialog>
#include <QString>
#include <QWidget>

#include <cstring>
#include <utility>

namespace pmwin32 {

namespace {

// When set, SHBrowseForFolderA asks this hook for the folder instead of showing the dialog.
FolderChooserHook chooserHook;

// Free deletes a block as an ITEMIDLIST, matching the new that creates lists. Release frees
// nothing and answers 1, because every caller shares one static allocator.
class ShellAllocator : public IMalloc {
public:
    void Free(void* block) override { delete static_cast<ITEMIDLIST*>(block); }
    unsigned long Release() override { return 1; }
};

std::optional<std::string> chooseWithQt(const BROWSEINFOA& info)
{
    // When userCanAnswer says no, the chooser answers as a cancel would, without a dialog.
    if (!userCanAnswer())
        return std::nullopt;
    QWidget* owner = nullptr;
    // The owner's top-level widget parents the dialog; when FindControl finds no control for the
    // handle, the dialog has no parent.
    if (TWinControl* control = FindControl(info.hwndOwner))
        owner = control->Widget()->window();
    const QString title = info.lpszTitle ? QString::fromUtf8(info.lpszTitle) : QString();
    const QString chosen = QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
    // The dialog answers an empty string when the user cancels.
    if (chosen.isEmpty())
        return std::nullopt;
    return std::string(chosen.toUtf8().constData());
}

} // namespace

FolderChooserHook setFolderChooserHook(FolderChooserHook hook)
{
    return std::exchange(chooserHook, std::move(hook));
}

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info)
{
    if (!info)
        return nullptr;
    const std::optional<std::string> chosen = chooserHook ? chooserHook(*info) : chooseWithQt(*info);
    if (!chosen || chosen->empty())
        return nullptr;
    if (info->pszDisplayName) {
        // The display name is the folder's last name, cut to the buffer.
        std::string name = *chosen;
        // Trailing slashes go before the last name is cut out. For example, "/home/u/Music/" gives
        // "Music", while "/" keeps size 1 and stays "/".
        while (name.size() > 1 && name.back() == '/')
            name.pop_back();
        const std::size_t slash = name.rfind('/');
        if (slash != std::string::npos && name.size() > 1)
            name = name.substr(slash + 1);
        // At most MAX_PATH - 1 = 259 bytes are copied, so the terminator still fits.
        const std::size_t n = std::min<std::size_t>(name.size(), MAX_PATH - 1);
        std::memcpy(info->pszDisplayName, name.data(), n);
        info->pszDisplayName[n] = '\0';
    }
    return new ITEMIDLIST{ITEMIDLIST::Path, *chosen};
}

bool SHGetPathFromIDListA(LPITEMIDLIST list, char* path)
{
    // The computer item has no path; the desktop item stands for desktopDirectory().
    if (!list || !path || list->kind == ITEMIDLIST::Computer)
        return false;
    const std::string text = list->kind == ITEMIDLIST::Desktop ? desktopDirectory() : list->path;
    // The text plus its terminator must fit in MAX_PATH bytes: 259 characters fit, 260 fail.
    if (text.empty() || text.size() >= std::size_t(MAX_PATH))
        return false;
    std::memcpy(path, text.c_str(), text.size() + 1);
    return true;
}

HRESULT SHGetMalloc(IMalloc** allocator)
{
    static ShellAllocator shell;
    // With no place to store the allocator, the call fails with -1.
    if (!allocator)
        return -1;
    *allocator = &shell;
    return S_OK;
}

} // namespace pmwin32
