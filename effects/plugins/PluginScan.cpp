// The filter plug-in scan: the registry and the plug-in menu, built from the modules' files.
// Nothing found under the folders is loaded or run here; a module is loaded only when one of its
// filters is chosen.
#include "effects/EffectSrv.h"
#include "effects/plugins/PiplReader.h"
#include "effects/plugins/PSPluginInfo.h"
#include "effects/plugins/PluginTrust.h"

#include "libs/GCL/GStringTable.h"
#include "ui/Config.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Sub-folders deeper than this are not searched (a guard besides not following links).
constexpr int kMaxFolderDepth = 32;
constexpr int kEmptyText = 49671;

std::string lowered(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The caption as the menu compares it: without "&" marks, letter case ignored.
std::string menuKey(const std::string& caption)
{
    std::string key;
    for (char c : caption)
        if (c != '&')
            key += c;
    return lowered(key);
}

} // namespace

const PSPluginInfo* EffectSrv::plugin(int index) const
{
    return index >= 0 && index < pluginCount() ? plugins_[size_t(index)].get() : nullptr;
}

GString EffectSrv::pluginName(int index) const
{
    const PSPluginInfo* info = plugin(index);
    return info ? info->name : GString();
}

void EffectSrv::clearPlugins()
{
    plugins_.clear();
    skipped_.clear();
}

void EffectSrv::scanPlugins(TMenuItem* menu, const TMenuNotifyEvent& onFilterClick)
{
    if (!menu)
        return;
    // The first two items (the menu's own commands) stay; everything after them goes.
    while (menu->Count() > 2)
        menu->Delete(menu->Count() - 1);
    clearPlugins();

    const GStringVector dirs = theConfig.filterPluginDirs.split(";");
    for (const GString& dir : dirs) {
        if (dir.isEmpty())
            continue;
        std::error_code ec;
        const fs::path folder = fs::absolute(fs::path(dir.c_str()), ec);
        if (ec || !fs::is_directory(folder, ec))
            continue;
        scanFolder(GFileName(folder.string().c_str()), 0, menu, onFilterClick);
    }

    if (menu->Count() == 2) {
        auto* empty = new TMenuItem;
        empty->Caption = LoadRStr(kEmptyText).c_str();
        empty->Enabled = false;
        menu->Add(empty);
    }
}

void EffectSrv::scanFolder(const GFileName& folder, int depth, TMenuItem* menu, const TMenuNotifyEvent& onFilterClick)
{
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder.c_str()), fs::directory_options::skip_permission_denied, ec);
    if (ec)
        return;
    // Name order, so that which of two equal filters wins does not depend on the file system.
    std::vector<fs::directory_entry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        entries.push_back(*it);
    }
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });

    for (const fs::directory_entry& entry : entries) {
        // Links are not followed: no loops, and nothing outside the configured folders.
        const fs::file_status status = entry.symlink_status(ec);
        if (ec || fs::is_symlink(status))
            continue;
        const GFileName path(entry.path().string().c_str());
        if (fs::is_directory(status)) {
            if (theConfig.filterPluginSubs && depth < kMaxFolderDepth)
                scanFolder(path, depth + 1, menu, onFilterClick);
        } else if (fs::is_regular_file(status)) {
            if (!theConfig.filterPluginType || path.getExtension() == "8bf")
                loadPluginFile(path, menu, onFilterClick);
        }
    }
}

void EffectSrv::loadPluginFile(const GFileName& path, TMenuItem* menu, const TMenuNotifyEvent& onFilterClick)
{
    const plugintrust::OpenedModule module(path);
    auto records = pipl::readModuleFile(module.fd(), path);
    if (records.empty())
        return;
    // Reading the description runs nothing; a module someone else could have changed is named
    // with the reason instead of being offered.
    if (!module.trusted()) {
        skipped_.push_back(plugintrust::reasonText(module.verdict(), path));
        return;
    }
    for (auto& record : records)
        addPluginMenuItem(std::move(record), menu, onFilterClick);
}

void EffectSrv::addPluginMenuItem(std::unique_ptr<PSPluginInfo> record, TMenuItem* menu,
                                  const TMenuNotifyEvent& onFilterClick)
{
    if (record->entryName.isEmpty() || record->name.isEmpty() || !record->rgbMode())
        return;
    for (const auto& known : plugins_)
        if (known->category.compare(record->category) == 0 && known->name.compare(record->name) == 0)
            return;

    auto* item = new TMenuItem;
    item->Caption = record->name.c_str();
    item->Tag = std::intptr_t(plugins_.size());
    item->OnClick = onFilterClick;

    // Only category items are candidates: a category named like one of the menu's own commands
    // gets an item of its own instead of nesting filters under that command.
    const std::string wanted = menuKey(record->category.c_str());
    TMenuItem* category = nullptr;
    for (int i = 2; i < menu->Count() && !category; ++i)
        if (menuKey(menu->Items(i)->Caption) == wanted)
            category = menu->Items(i);
    if (!category) {
        category = new TMenuItem;
        category->Caption = record->category.c_str();
        menu->Add(category);
    }
    category->Add(item);
    plugins_.push_back(std::move(record));
}
