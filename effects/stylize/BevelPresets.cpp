// The bevel presets file.
#include "effects/stylize/BevelPresets.h"

#include "imageio/loaders/SafeFileWriter.h"
#include "libs/GCL/GFileLocations.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr uint8_t kMagic[4] = {'B', 'E', 'V', '1'};

int32_t readInt(const uint8_t* at)
{
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

void writeInt(std::vector<uint8_t>& out, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

} // namespace

void BevelPreset::setName(const std::string& text)
{
    std::memset(name, 0, sizeof name);
    std::memcpy(name, text.data(), std::min(text.size(), sizeof name - 1));
}

std::vector<BevelPreset> readBevelPresets(const uint8_t* data, size_t size)
{
    std::vector<BevelPreset> out;
    if (size < 8 || std::memcmp(data, kMagic, 4) != 0)
        return out;
    const int32_t count = readInt(data + 4);
    size_t at = 8;
    for (int32_t i = 0; i < count && at + kBevelRecordBytes <= size; ++i, at += kBevelRecordStride) {
        const uint8_t* r = data + at;
        BevelPreset p;
        int32_t* fields[] = {&p.direction, &p.bevelW, &p.depth, &p.envLight, &p.smooth,
                             &p.glanz,     &p.inclination, &p.metal, &p.color, &p.bevelNr};
        for (size_t f = 0; f < std::size(fields); ++f)
            *fields[f] = readInt(r + 4 * f);
        std::memcpy(p.name, r + 40, 63);
        p.name[63] = 0;
        p.edge = r[104];
        p.user = r[105];
        out.push_back(p);
    }
    return out;
}

std::vector<uint8_t> bevelPresetBytes(const std::vector<BevelPreset>& presets)
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    writeInt(out, int32_t(presets.size()));
    for (const BevelPreset& p : presets) {
        for (int32_t v : {p.direction, p.bevelW, p.depth, p.envLight, p.smooth, p.glanz, p.inclination, p.metal,
                          p.color, p.bevelNr})
            writeInt(out, v);
        out.insert(out.end(), p.name, p.name + 64);
        out.push_back(p.edge);
        out.push_back(p.user);
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

std::vector<BevelPreset> loadBevelFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return readBevelPresets(bytes.data(), bytes.size());
}

bool saveBevelFile(const std::string& path, const std::vector<BevelPreset>& presets)
{
    if (path.empty())
        return false;
    // The fx folder of a fresh data folder is made on the first save.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    SafeFileWriter writer(path);
    if (!writer.begin())
        return false;
    const std::vector<uint8_t> bytes = bevelPresetBytes(presets);
    {
        std::ofstream out(writer.tempName(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.flush();
        if (!out)
            return false;
    }
    return writer.commit();
}

std::string bevelPresetsPath()
{
    return filePathFor(GFileKind::Data, "fx/bevel1.dat").c_str();
}
