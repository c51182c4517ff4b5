// The effect service: makes every built-in effect by its numeric id and keeps the fixed list of
// the effects the program offers.
#pragma once
#include "model/picture/EffectHooks.h"

#include "platform/vcl/Menus.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace PM {
class Effect;
}
struct PSPluginInfo;
class GFileName;
class GLibrary;

using EffectIdVector = std::vector<int>;

// What a menu shows of an effect, known without making it: making one builds its parameter panel
// and reads its presets, which the menus of a starting program have no use for.
struct EffectListing {
    int nameText = 0;      // the string id of its display name
    int16_t groupCode = 0; // as the effect answers groupCode()
    bool brushOnly = false;
};

// While a service exists it is the document model's effect hook and the source of the paint
// colour, so layers and sessions can make effects and paint.
class EffectSrv : public PM::EffectHooks {
public:
    EffectSrv();
    EffectSrv(const EffectSrv&) = delete;
    EffectSrv& operator=(const EffectSrv&) = delete;
    ~EffectSrv() override;

    // The offered effect ids in menu order (53 ids; brush-only ones are among them).
    const EffectIdVector& effectIds() const { return ids_; }
    // A new effect of the id (the caller deletes it); preset -1 keeps its defaults, another value
    // selects that preset. Null for an id without an effect. The current folder is not touched.
    PM::Effect* createEffect(int id, int preset = -1) override;
    // The listing of the effect that createEffect makes for the id; false (out untouched) for an
    // id without an effect.
    static bool listing(int id, EffectListing& out);
    // Whether the program-wide session stack holds an effect session.
    bool hasEffectSession() const override;

    // Filter plug-ins. scanPlugins rebuilds the registry from the folders of the settings
    // (theConfig.filterPluginDirs, separated by ";"; sub-folders when filterPluginSubs is set;
    // only "*.8bf" files when filterPluginType is set) and the plug-in menu: its first two items
    // stay, then one item per category in the order of its first filter, holding an item per
    // filter (Caption = name, Tag = plug-in index from 0, OnClick = onFilterClick), or a disabled
    // "Empty" when none was found. Modules are only read here, never loaded.
    void scanPlugins(TMenuItem* menu, const TMenuNotifyEvent& onFilterClick);
    // Number of filters of the last scan; their indexes are 0 .. pluginCount() - 1.
    int pluginCount() const { return int(plugins_.size()); }
    // The filter of that index, or null.
    const PSPluginInfo* plugin(int index) const;
    // The modules the last scan found but skipped because someone else could have changed them
    // (see effects/plugins/PluginTrust.h), one text each naming the module and the reason, in
    // scan order. Their filters are not registered.
    const std::vector<GString>& skippedPlugins() const { return skipped_; }
    // The filter's name; "" for an index the last scan did not register.
    GString pluginName(int index) const;
    GString pluginMenuName(int index) const override { return pluginName(index); }
    // Runs the filter of that index on the layer (the whole layer; the calling undo step keeps
    // rect). The module is opened, judged again as the scan judged it, read again (it must still
    // describe the filter) and loaded from that same open file, and stays loaded. On success the
    // layer takes the result; false leaves it as it was.
    bool runPlugin(int index, PM::Layer& layer, const ClipRect& rect) override;

private:
    void clearPlugins();
    void scanFolder(const GFileName& folder, int depth, TMenuItem* menu, const TMenuNotifyEvent& onFilterClick);
    void loadPluginFile(const GFileName& path, TMenuItem* menu, const TMenuNotifyEvent& onFilterClick);
    void addPluginMenuItem(std::unique_ptr<PSPluginInfo> record, TMenuItem* menu,
                           const TMenuNotifyEvent& onFilterClick);

    EffectIdVector ids_;
    std::vector<std::unique_ptr<PSPluginInfo>> plugins_;
    std::vector<GString> skipped_;
    // Loaded modules by path, kept for the rest of the run.
    std::map<std::string, std::unique_ptr<GLibrary>> modules_;
};
