// Running a registered filter plug-in on a layer: the layer's pixels are copied, the filter works
// on the copy, and the layer takes the copy only when the run succeeded.
#include "effects/EffectSrv.h"
#include "effects/plugins/PiplReader.h"
#include "effects/plugins/PluginHost.h"
#include "effects/plugins/PSPluginInfo.h"
#include "effects/plugins/PluginTrust.h"

#include "effects/framework/EffectEnvStd.h"
#include "libs/GCL/GLibrary.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/EnvProgress.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "ui/GammaTables.h"

#include <algorithm>

namespace {

// The bounding rectangle of the pixels with non-zero alpha.
ClipRect opaqueBounds(const PixMapARGB32& map)
{
    int left = map.width(), top = map.height(), right = 0, bottom = 0;
    for (int y = 0; y < map.height(); ++y) {
        const uint32_t* row = map.row(y);
        for (int x = 0; x < map.width(); ++x)
            if (row[x] >> 24) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    }
    return right > left ? ClipRect(left, top, right, bottom) : ClipRect();
}

// The module's open file still describes this filter: a file replaced since the scan is not run.
bool stillDescribes(int fd, const PSPluginInfo& info)
{
    for (const auto& record : pipl::readModuleFile(fd, info.file))
        if (record->entryName.compare(info.entryName) == 0 && record->name.compare(info.name) == 0)
            return true;
    return false;
}

} // namespace

bool EffectSrv::runPlugin(int index, PM::Layer& layer, const ClipRect& /*rect*/)
{
    const PSPluginInfo* info = plugin(index);
    PixMapARGB32* source = layer.pixMap(false);
    if (!info || !source)
        return false;

    std::unique_ptr<GLibrary>& module = modules_[info->file.c_str()];
    if (!module || !module->isLoaded()) {
        // Opened once: judged, read and loaded through the one descriptor, so what runs is the
        // very file that was judged, whatever lies under the path by now.
        plugintrust::OpenedModule opened(info->file);
        if (!opened.trusted() || !stillDescribes(opened.fd(), *info))
            return false;
        module = std::make_unique<GLibrary>(GLibrary::FromDescriptor{}, opened.release());
    }
    auto entry = reinterpret_cast<FilterEntry>(module->symbol(info->entryName.c_str()));
    if (!entry)
        return false;

    std::unique_ptr<PixMapARGB32> target(PixMapARGB32::clone(source));
    if (!target)
        return false;

    PM::Picture* picture = layer.picture();
    PluginRunRecord run;
    run.source = source;
    run.target = target.get();
    run.width = source->width();
    run.height = source->height();
    run.isObject = layer.index() > 0;
    const Selection* selection = picture ? picture->selection() : nullptr;
    run.selection = selection;
    run.hasSelection = picture && picture->hasSelection() && selection;
    run.area = run.isObject ? opaqueBounds(*source) : run.hasSelection ? selection->bounds() : ClipRect();
    run.entryPoint = entry;
    if (Application && Application->MainForm())
        run.window = intptr_t(Application->MainForm()->Handle());
    static_assert(sizeof(GammaTables) == 768, "the three tables lie one after the other");
    run.gammaTables = reinterpret_cast<const uint8_t*>(&displayGammaTables());
    run.progress = [](int done, int total) { envProgress(done, total); };
    run.pickColor = [](uint32_t rgb) { return envPickColor(0xff000000u | rgb) & 0xffffffu; };
    run.colour1 = run.colour2 = PM::currentPaintColor().toRGB();
    std::copy(&info->filterCaseInfo[0][0], &info->filterCaseInfo[0][0] + 28, &run.filterCaseInfo[0][0]);

    bool ok = false;
    try {
        ok = pluginhost::runFilterPlugin(run);
    } catch (...) {
        // Any exception ends the run as failed, whatever its type.
        ok = false;
    }
    if (ok)
        std::copy(target->data(), target->data() + size_t(run.width) * size_t(run.height), source->data());
    return ok;
}
