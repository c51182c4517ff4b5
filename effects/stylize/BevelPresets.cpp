// The bevel presets file.
#include "effects/stylize/BevelPresets.h"

#include "imageio/loaders/SafeFileWriter.h"
#include "libs/GCL/GFileLocations.h"
#include "libs/GCL/GSmallFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

std::vector<BevelPreset> loadBevelFile(const std::string& path)
{
    std::string bytes;
    // Any result other than a full read gives an empty list, so callers cannot tell a missing file
    // from one that failed to read.
    if (readSmallFile(path, smallfile::kPresetsCap, bytes) != GSmallFileRead::Read)
        return {};
    return readBevelPresets(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool saveBevelFile(const std::string& path, const std::vector<BevelPreset>& presets)
{
    if (path.empty())
        return false;
    // The fx folder of a fresh data folder is made on the first save.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent, and creating the folder is skipped. A failure here is
    // only left in ec; begin() then decides whether the save goes on.
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    SafeFileWriter writer(path);
    if (!writer.begin())
        return false;
    const std::vector<uint8_t> bytes = bevelPresetBytes(presets);
    {
        // The stream closes at the end of this block, before commit(), so the temporary file is
        // complete when it replaces the old one.
        std::ofstream out(writer.tempName(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.flush();
        // A failed write returns before commit(), so the old presets file stays as it was.
        if (!out)
            return false;
    }
    return writer.commit();
}

std::string bevelPresetsPath()
{
    return filePathFor(GFileKind::Data, "fx/bevel1.dat").c_str();
}
