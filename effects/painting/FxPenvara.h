// Painting (effect 47): the picture repainted in brush strokes laid on a grid over a background,
// the stroke shape from a brush gray map, a paper texture over it, with named presets as files.
#pragma once
#include "effects/framework/InternEffect.h"
#include "effects/painting/CharMap.h"
#include "effects/painting/PenvaraRender.h"

#include "libs/GCL/GFileName.h"

#include <memory>
#include <string>
#include <vector>

class TFxPenvaraDlg;

class FxPenvara : public InternEffect {
public:
    // The fx folder (brushes, papers, shipped presets) is that of the program folder given; the
    // presets are the user's copy of the shipped ones (the program folder's own when writable).
    explicit FxPenvara(const GFileName& programFolder);
    // The running program's folder.
    FxPenvara();
    ~FxPenvara() override;

    EffectId effectId() const override { return 47; }
    int16_t groupCode() const override { return 2000; }
    GString displayName() const override;
    bool hasParams() const override { return true; }
    bool apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;

    // "Brush" and "Paper" besides the 27 integers. Names from a parameter set are taken as bare
    // names in the brush and paper folders: a set from elsewhere never names another file.
    void storeParams(GParamSet& set) const override;
    void loadParams(const GParamSet& set) override;
    // The defaults, and both gray maps loaded anew.
    void resetParams() override;
    // Another painting's parameters with its names as they stand (a path the user picked too)
    // and copies of its gray maps, so that a working copy paints as the original does.
    bool copyParamsFrom(const PM::Effect& other) override;
    // Built-in preset n (0..25) is an entry of the sorted preset list; other numbers do nothing.
    void setPreset(int n) override;
    int selectedPreset() const override { return selectedPreset_; }
    void setSelectedPreset(int index) { selectedPreset_ = index; }

    // ---- presets ----
    const GFileName& fxFolder() const { return fxFolder_; }
    // Ends with "/"; "" when it cannot be made.
    const GFileName& presetsFolder() const { return presetsFolder_; }
    // The files of the presets folder, without folders and dot files, sorted ignoring case.
    std::vector<std::string> presetNames() const;
    // Takes the names and integers of the preset file; a missing file or another magic changes
    // nothing. The integers are held in their ranges. The gray maps are not touched.
    bool loadPreset(const std::string& name);
    // Writes the current settings under the name (UserDefined becomes 1); false, nothing
    // written, for an empty brush or paper name, a name that is no plain file name, or a
    // failed write (which leaves no partial file).
    bool savePreset(const std::string& name);
    bool presetExists(const std::string& name) const;
    bool deletePreset(const std::string& name);

    // ---- gray maps ----
    // Both base maps made anew from "Brush" and "Paper"; the renderer copies them on its next call.
    void rebuildMaps();
    // A file the user picked: a bare name when it lies in the role's folder, else its full path.
    void takeBrushFile(const std::string& path);
    void takePaperFile(const std::string& path);
    const CharMap* brushMap() const { return brushBase_.get(); }
    const CharMap* paperMap() const { return paperBase_.get(); }

    penvara::Settings settings() const;
    void setSettings(const penvara::Settings& values);

    GString brushName;
    GString paperName;
    IntParam userDefined{*this, "UserDefined", 0, 1, 1, true};
    IntParam brushDensity{*this, "BrushDensity", 1, 40, 33, true};
    IntParam bgType{*this, "BgType", 0, 1, 0, true};
    IntParam bgColor{*this, "BgColor", INT32_MIN, INT32_MAX, 0xFFFFFF};
    IntParam brushType{*this, "BrushType", 0, 1, 0, true};
    IntParam brushRelief{*this, "BrushRelief", 0, 3, 0, true};
    IntParam brushColor{*this, "BrushColor", INT32_MIN, INT32_MAX, 0};
    IntParam minSize{*this, "MinSize", 1, 100, 18, true};
    IntParam maxSize{*this, "MaxSize", 1, 100, 24, true};
    IntParam sizeType{*this, "SizeType", 0, 11, 0, true};
    IntParam sizeVar{*this, "SizeVar", 0, 98, 0, true};
    IntParam minOrient{*this, "MinOrient", 0, 359, 0, true};
    IntParam maxOrient{*this, "MaxOrient", 0, 359, 120, true};
    IntParam orientType{*this, "OrientType", 0, 11, 2, true};
    IntParam orientVar{*this, "OrientVar", 0, 100, 20, true};
    IntParam minTransp{*this, "MinTransp", 0, 100, 0, true};
    IntParam maxTransp{*this, "MaxTransp", 0, 100, 0, true};
    IntParam transpType{*this, "TranspType", 0, 11, 0, true};
    IntParam transpVar{*this, "TranspVar", 0, 100, 0, true};
    IntParam colorHVar{*this, "ColorHVar", 0, 255, 0, true};
    IntParam colorSVar{*this, "ColorSVar", 0, 255, 0, true};
    IntParam colorBVar{*this, "ColorBVar", 0, 255, 0, true};
    IntParam placeVert{*this, "PlaceVert", 0, 100, 80, true};
    IntParam placeHorz{*this, "PlaceHorz", 0, 100, 80, true};
    IntParam placeType{*this, "PlaceType", 0, 11, 0, true};
    IntParam paperRelief{*this, "PaperRelief", 0, 255, 50, true};
    IntParam paperThreshold{*this, "PaperThreshold", 0, 256, 0, true};

private:
    IntParam* const ints_[penvara::kSettingCount] = {
        &userDefined, &brushDensity, &bgType, &bgColor, &brushType, &brushRelief, &brushColor,
        &minSize, &maxSize, &sizeType, &sizeVar, &minOrient, &maxOrient, &orientType,
        &orientVar, &minTransp, &maxTransp, &transpType, &transpVar, &colorHVar, &colorSVar,
        &colorBVar, &placeVert, &placeHorz, &placeType, &paperRelief, &paperThreshold,
    };
    void takeFile(const std::string& path, int kind);

    GFileName fxFolder_;
    GFileName presetsFolder_;
    int selectedPreset_ = 0;
    std::unique_ptr<CharMap> brushBase_, brushWork_, paperBase_, paperWork_;
    bool brushDirty_ = true;
    bool paperDirty_ = true;
    penvara::StrokeCache strokes_;
    TFxPenvaraDlg* dialog_ = nullptr;
};
