// The effect presets: the folder the effects' saved parameter sets live in.
#pragma once
#include "libs/GCL/GFileName.h"

class PresetSrv {
public:
    // folder: the presets folder, ending with "/".
    explicit PresetSrv(const GFileName& folder) : folder_(folder) {}
    PresetSrv(const PresetSrv&) = delete;
    PresetSrv& operator=(const PresetSrv&) = delete;
    virtual ~PresetSrv() = default;

    const GFileName& folder() const { return folder_; }

private:
    GFileName folder_;
};
