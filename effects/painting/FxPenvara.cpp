// Painting (effect 47): parameters, presets, gray maps and the call of the renderer.
#include "effects/painting/FxPenvara.h"

#include "effects/framework/PointOp.h"
#include "effects/painting/PenvaraPreset.h"
#include "effects/painting/TFxPenvaraDlg.h"
#include "imageio/loaders/SafeFileWriter.h"
#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GFileLocations.h"
#include "libs/GCL/GModule.h"
#include "libs/GCL/GSmallFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GSysUtils.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <strings.h>

namespace fs = std::filesystem;

namespace {

// Sorted list entry of built-in preset n.
constexpr int kBuiltInEntry[26] = {0, 2, 1, 3, 4, 6, 5, 7, 8, 9, 11, 12, 10, 14, 13, 15, 16, 17, 19, 18, 20, 21, 22, 23, 25, 24};

// A brush or paper name from a file or a parameter set: only a name inside the role's folder.
GString bareName(const GString& name)
{
    // Only the last path component is kept. "." and ".." become empty, so a name cannot point at
    // or above the role's folder.
    const GString bare = GFileName(name).getName(true);
    return bare == GString(".") || bare == GString("..") ? GString() : bare;
}

} // namespace

FxPenvara::FxPenvara(const GFileName& programFolder)
    : fxFolder_(GFileName::withTrailingSeparator(programFolder) + "fx/")
{
    // If no data location is found, presetsFolder_ stays empty. Every preset function then fails
    // or returns nothing.
    const GFileName presets = filePathFor(GFileKind::Data, "fx/pnv_presets", programFolder);
    if (!presets.isEmpty())
        presetsFolder_ = GFileName::withTrailingSeparator(presets);
    dialog_ = new TFxPenvaraDlg(nullptr, this);
    // The dialog serves as the effect's panel.
    panel_ = dialog_;
    initDefaults();
}

FxPenvara::FxPenvara() : FxPenvara(moduleFolder())
{
}

FxPenvara::~FxPenvara() = default;

GString FxPenvara::displayName() const
{
    return LoadRStrG(49236);
}

penvara::Settings FxPenvara::settings() const
{
    penvara::Settings s{};
    // Each setting is read through its parameter pointer in ints_, in index order.
    for (int i = 0; i < penvara::kSettingCount; ++i)
        s[size_t(i)] = *ints_[i];
    return s;
}

void FxPenvara::setSettings(const penvara::Settings& values)
{
    for (int i = 0; i < penvara::kSettingCount; ++i)
        ints_[i]->setFromOutside(values[size_t(i)]);
}

void FxPenvara::storeParams(GParamSet& set) const
{
    set.setString("Brush", brushName);
    set.setString("Paper", paperName);
    InternEffect::storeParams(set);
}

void FxPenvara::loadParams(const GParamSet& set)
{
    GString name;
    // A key missing from the set keeps the current name. A name that is present is reduced to a
    // bare name.
    if (set.getString("Brush", name))
        brushName = bareName(name);
    if (set.getString("Paper", name))
        paperName = bareName(name);
    InternEffect::loadParams(set);
}

void FxPenvara::resetParams()
{
    brushName = "t_brush2.bmp";
    paperName = "canvas.bmp";
    InternEffect::resetParams();
    // The base maps are reloaded from the default names. A file that is not accepted gives an
    // empty map.
    rebuildMaps();
}

bool FxPenvara::copyParamsFrom(const PM::Effect& other)
{
    // When the base copy fails, the names and maps are left untouched.
    if (!InternEffect::copyParamsFrom(other))
        return false;
    // Copying from itself skips this block, which would otherwise rebuild maps from their own
    // contents.
    if (const auto* painting = dynamic_cast<const FxPenvara*>(&other); painting && painting != this) {
        brushName = painting->brushName;
        paperName = painting->paperName;
        // The base maps are deep-copied. The dirty flags make the next apply copy them again into
        // the working maps.
        brushBase_ = painting->brushBase_ ? std::make_unique<CharMap>(*painting->brushBase_) : nullptr;
        paperBase_ = painting->paperBase_ ? std::make_unique<CharMap>(*painting->paperBase_) : nullptr;
        brushDirty_ = paperDirty_ = true;
        selectedPreset_ = painting->selectedPreset_;
    }
    return true;
}

void FxPenvara::rebuildMaps()
{
    brushBase_ = std::make_unique<CharMap>(brushName, CharMap::Brush, fxFolder_);
    paperBase_ = std::make_unique<CharMap>(paperName, CharMap::Paper, fxFolder_);
    brushDirty_ = paperDirty_ = true;
}

void FxPenvara::takeFile(const std::string& path, int kind)
{
    const GFileName file(path.c_str());
    const GString folder = CharMap::kindFolder(kind, fxFolder_);
    // A file inside the kind's folder, matched without regard to case, is stored by its bare name.
    // A file anywhere else is stored by its full path, which CharMap::resolve then uses as it
    // stands.
    const bool inFolder = file.getPath().compareNoCase(folder) == 0;
    const GString name = inFolder ? file.getName(true) : GString(path.c_str());
    if (kind == CharMap::Brush) {
        brushName = name;
        brushBase_ = std::make_unique<CharMap>(name, kind, fxFolder_);
        brushDirty_ = true;
    } else {
        paperName = name;
        paperBase_ = std::make_unique<CharMap>(name, kind, fxFolder_);
        paperDirty_ = true;
    }
}

void FxPenvara::takeBrushFile(const std::string& path)
{
    takeFile(path, CharMap::Brush);
}

void FxPenvara::takePaperFile(const std::string& path)
{
    takeFile(path, CharMap::Paper);
}

void FxPenvara::setPreset(int n)
{
    // An n outside the table, or a missing dialog, is ignored.
    if (n < 0 || n >= int(std::size(kBuiltInEntry)) || !dialog_)
        return;
    // The list as the folder holds it now (another panel may have saved or deleted since).
    dialog_->fillPresetList();
    // Built-in preset n maps to its sorted list position through the table. For example, preset 1
    // is entry 2.
    const int entry = kBuiltInEntry[n];
    if (entry < dialog_->PresetList()->Items().Count())
        dialog_->choosePreset(entry);
}

std::vector<std::string> FxPenvara::presetNames() const
{
    std::vector<std::string> names;
    if (presetsFolder_.isEmpty())
        return names;
    std::error_code ec;
    for (fs::directory_iterator it(presetsFolder_.c_str(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Names starting with a dot and folders are left out. An entry whose type cannot be read
        // is kept.
        if (name.empty() || name[0] == '.' || it->is_directory(ec))
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = strcasecmp(a.c_str(), b.c_str());
        // Names differing only in case are ordered bytewise, so "A" comes before "a" and the order
        // is stable.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

bool FxPenvara::loadPreset(const std::string& name)
{
    if (presetsFolder_.isEmpty() || !penvara::isPresetFileName(name))
        return false;
    std::string bytes;
    if (readSmallFile(std::string(presetsFolder_.c_str()) + name, smallfile::kPresetsCap, bytes) !=
        GSmallFileRead::Read)
        return false;
    // The preset starts out holding the current names and settings.
    penvara::Preset preset{brushName.c_str(), paperName.c_str(), settings()};
    // A preset is its first kPresetFileSize bytes.
    if (!penvara::parsePreset(reinterpret_cast<const uint8_t*>(bytes.data()),
                              std::min(bytes.size(), size_t(penvara::kPresetFileSize)), preset))
        return false;
    // Names read from a file are reduced to bare names, just like those from a parameter set.
    brushName = bareName(preset.brush.c_str());
    paperName = bareName(preset.paper.c_str());
    setSettings(preset.values);
    return true;
}

bool FxPenvara::savePreset(const std::string& name)
{
    if (brushName.isEmpty() || paperName.isEmpty() || presetsFolder_.isEmpty() || !penvara::isPresetFileName(name))
        return false;
    userDefined = 1;
    const penvara::Preset preset{brushName.c_str(), paperName.c_str(), settings()};
    const std::string bytes = penvara::presetBytes(preset);
    std::error_code ec;
    // A failure to create the folder is not checked here; it shows up when the writer cannot
    // begin.
    fs::create_directories(presetsFolder_.c_str(), ec);
    SafeFileWriter writer(std::string(presetsFolder_.c_str()) + name);
    if (!writer.begin())
        return false;
    // The bytes go to the writer's temporary file. commit() runs only when both the write and the
    // close succeeded.
    FILE* f = std::fopen(writer.tempName().c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    return written && closed && writer.commit();
}

bool FxPenvara::presetExists(const std::string& name) const
{
    std::error_code ec;
    return !presetsFolder_.isEmpty() && penvara::isPresetFileName(name) &&
           fs::exists(std::string(presetsFolder_.c_str()) + name, ec);
}

bool FxPenvara::deletePreset(const std::string& name)
{
    return !presetsFolder_.isEmpty() && penvara::isPresetFileName(name) &&
           deleteFile(GString((std::string(presetsFolder_.c_str()) + name).c_str()));
}

bool FxPenvara::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    GRect r;
    // An empty clipped area counts as success with nothing written.
    if (!clipApplyRect(rect, destination, source, mask, r))
        return true;
    // The working maps are remade only after a base map changed. Repeated applies reuse them
    // otherwise.
    if (brushDirty_) {
        brushWork_ = brushBase_ ? std::make_unique<CharMap>(*brushBase_) : nullptr;
        brushDirty_ = false;
    }
    if (paperDirty_) {
        paperWork_ = paperBase_ ? std::make_unique<CharMap>(*paperBase_) : nullptr;
        paperDirty_ = false;
    }
    penvara::Frame f;
    f.width = destination.width();
    f.height = destination.height();
    // The renderer gets raw pixel pointers together with the full destination size. Only the
    // clipped area is passed as its work area.
    f.source = reinterpret_cast<const uint8_t*>(source.data());
    f.destination = reinterpret_cast<uint8_t*>(destination.data());
    f.mask = mask ? mask->data() : nullptr;
    const penvara::Area area{r.left, r.top, r.right, r.bottom};
    penvara::Progress progress;
    progress.start = [this](int total) { startProgress(total); };
    progress.step = [this](int done) { stepProgress(done); };
    // The stroke list strokes_ is handed to the renderer by address. Progress reports go back to
    // this effect through the two lambdas.
    penvara::render(settings(), f, area, brushWork_.get(), paperWork_.get(), &strokes_, progress);
    return true;
}
