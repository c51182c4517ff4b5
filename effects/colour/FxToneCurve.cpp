// Tone curve (effect 39).
#include "effects/colour/FxToneCurve.h"

#include "effects/colour/TFxToneCurveDlg.h"

#include "libs/GCL/GMemStream.h"
#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GStringTable.h"

#include <cstring>
#include <vector>

namespace {

// The record of a channel: 256 table bytes, the count and 8 bytes a point.
constexpr size_t kRecordBase = 256 + 4;

} // namespace

FxToneCurve::FxToneCurve()
{
    // Channel k is built with its index: 0 master, then red, green and blue.
    for (uint8_t k = 0; k < 4; ++k)
        channels_[k] = std::make_unique<CurveChannel>(k);
    panel_ = new TFxToneCurveDlg(nullptr, this);
    initDefaults();
}

FxToneCurve::~FxToneCurve()
{
    // The panel holds the channels through its editor: it goes first.
    delete panel_;
    panel_ = nullptr;
}

GString FxToneCurve::displayName() const
{
    return LoadRStrG(50085);
}

void FxToneCurve::storeParams(GParamSet& set) const
{
    InternEffect::storeParams(set);
    // The buffer is sized from the same point counts the records are written from: four channels
    // of 2 points each need 4 x (260 + 16) = 1104 bytes.
    size_t total = 0;
    for (const auto& c : channels_)
        total += kRecordBase + 8 * c->points.size();
    std::vector<unsigned char> data(total);
    GMemStream out(data.data(), int32_t(total), 1);
    for (const auto& c : channels_)
        (void)c->writeToStream(out);
    set.setUCharArray("Data", data.data(), int32_t(total));
}

void FxToneCurve::loadParams(const GParamSet& set)
{
    InternEffect::loadParams(set);
    const auto* data = dynamic_cast<const GParamUChar*>(set.param("Data"));
    // A missing or empty "Data" leaves every curve as it was; only the base class's settings are
    // loaded.
    if (!data || data->count() <= 0)
        return;
    std::vector<unsigned char> bytes(size_t(data->count()));
    if (!data->getValues(bytes.data(), data->count()))
        return;
    GMemStream in(bytes.data(), int32_t(bytes.size()), 0);
    for (auto& c : channels_)
        if (!c->readFromStream(in))
            break;
}

void FxToneCurve::resetParams()
{
    mode = 1;
}

bool FxToneCurve::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    // Every byte is written below: not cleared first (a preview applies once a row).
    std::array<uint8_t, 1024> key;
    // The key is the four tables end to end: master at 0..255, red at 256, green at 512, blue at
    // 768. The lambda reads both master and channels from it, so the key alone fixes the built
    // tables.
    for (size_t k = 0; k < 4; ++k)
        std::memcpy(key.data() + 256 * k, channels_[k]->table, 256);
    const auto held = tables_.get(key, [&key] {
        // Each channel's table, then the master's.
        const uint8_t* master = key.data();
        ChannelTables made;
        for (size_t i = 0; i < 256; ++i) {
            // The channel's byte is the index into the master table: red mapping 100 to 150 and
            // master mapping 150 to 170 send red 100 to 170.
            made.red[i] = master[key[256 + i]];
            made.green[i] = master[key[512 + i]];
            made.blue[i] = master[key[768 + i]];
        }
        return made;
    });
    const ChannelTables& t = *held;
    return applyChannelTables(this, rect, destination, source, mask, t);
}

bool FxToneCurve::isIdentity() const
{
    for (const auto& c : channels_)
        if (!c->isIdentity())
            return false;
    // True only when all four curves are the identity.
    return true;
}

void FxToneCurve::setWhitePoint(const GColor& colour)
{
    channels_[0]->setIdentity();
    // Each component's top byte (>> 8) becomes the white point of its channel.
    channels_[1]->setWhitePoint(colour.red >> 8);
    channels_[2]->setWhitePoint(colour.green >> 8);
    channels_[3]->setWhitePoint(colour.blue >> 8);
    paramsChanged();
}
