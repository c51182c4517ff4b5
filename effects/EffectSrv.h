// The effect service: makes every built-in effect by its numeric id and keeps the fixed list of
// the effects the program offers.
#pragma once
#include "model/picture/EffectHooks.h"

#include "platform/vcl/Menus.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace PM {
class Effect;
}
struct PSPluginInfo;
class GFileName;

using EffectIdVector = std::vector<int>;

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
    // The filter's name; "" for an index the last scan did not register.
    GString pluginName(int index) const;
    GString pluginMenuName(int index) const override { return pluginName(index); }

private:
    void clearPlugins();
    void scanFolder(const GFileName& folder, int depth, TMenuItem* menu, const TMenuNotifyEvent& onFilterClick);
    void loadPluginFile(const GFileName& path, TMenuItem* menu, const TMenuNotifyEvent& onFilterClick);
    void addPluginMenuItem(std::unique_ptr<PSPluginInfo> record, TMenuItem* menu,
                           const TMenuNotifyEvent& onFilterClick);

    EffectIdVector ids_;
    std::vector<std::unique_ptr<PSPluginInfo>> plugins_;
};
