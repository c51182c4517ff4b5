// What the colour effect tests share: one pixel through an effect, effects made by id, and a
// block changed as a batch script holds it.
#pragma once
#include "effects/EffectSrv.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointRunPath.h"
#include "model/picture/Effect.h"
#include "tests/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace fxtest {

// The effect applied to one pixel (alpha 0x5A in the destination, which must stay); the answer
// is 0x00RRGGBB.
inline uint32_t applied(PM::Effect& fx, uint32_t pixel)
{
    PixMapARGB32 src = filledMap(1, 1, pixel | 0xFF000000u), dst = filledMap(1, 1, 0x5A000000u);
    EXPECT_TRUE(fx.apply(GRect(0, 0, 1, 1), dst, src, nullptr));
    EXPECT_EQ(dst.data()[0] >> 24, 0x5Au);
    return dst.data()[0] & 0x00FFFFFFu;
}

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return argb(r, g, b, 0);
}

template <class Fx>
std::unique_ptr<Fx> make(int id, int preset = -1)
{
    EffectSrv srv;
    return std::unique_ptr<Fx>(static_cast<Fx*>(srv.createEffect(id, preset)));
}

// The effect's block with its leading integer entries changed, taken back by the effect.
inline void takeBlock(PM::Effect& fx, std::initializer_list<int32_t> values)
{
    uint8_t* block = fx.paramBlock();
    int n = 0;
    for (int32_t v : values)
        writeBlockInt(block + kBlockHeaderSize + 80 * n++ + 12, v);
    fx.takeParamBlock();
}

// The builds of the vector point runs this processor has, each of which a test holds to the
// plain per-pixel form; the default build comes back when the object goes.
struct EachPointRunPath {
    std::vector<PointRunPath> paths;
    EachPointRunPath()
    {
        for (PointRunPath p : {PointRunPath::Plain, PointRunPath::Avx2, PointRunPath::Avx512})
            if (pointRunPathAvailable(p))
                paths.push_back(p);
    }
    ~EachPointRunPath() { resetPointRunPath(); }
};

} // namespace fxtest
