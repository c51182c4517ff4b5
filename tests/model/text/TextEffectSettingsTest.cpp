// The 64-byte settings block of text objects: its byte layout and round trip.
#include "model/text/TextEffectSettings.h"

#include "libs/GCL/GMemStream.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TextEffectSettingsTest, WritesEachFieldAtItsOffsetLittleEndian)
{
    TextEffectSettings s;
    s.alignment = 3;
    s.reserved0[1] = 0xAB; // reserved bytes travel unchanged
    s.textColour = 0x00D11D35;
    s.shadowOn = 1;
    s.shadowDistance = 10;
    s.shadowDirection = 135;
    s.shadowTransparency = 25;
    s.shadowColour = 0x00010203;
    s.shadowBlur = 8;
    s.bevelOn = 1;
    s.edgeForm = 6;
    s.lightDirection = 359;
    s.bevelWidth = 32;
    s.incidence = 15;
    s.depth = 60;
    s.shine = 1000;
    s.reflection = 255;

    // The 0xEE fill means that any byte the writer skipped would show up in the decoded words.
    std::vector<uint8_t> block(64, 0xEE);
    GMemStream out(block.data(), 64, 1);
    ASSERT_TRUE(s.writeToStream(out));
    const struct {
        int offset;
        uint32_t value;
    } fields[] = {{0, 0x00AB0003u}, {4, 0x00D11D35u}, {8, 1}, {12, 10},   {16, 135},   {20, 25},
                  {24, 0x00010203u}, {28, 8},        {32, 1}, {36, 6},    {40, 359},   {44, 32},
                  {48, 15},          {52, 60},       {56, 1000}, {60, 255}};
    for (const auto &f : fields) {
        const uint8_t *p = &block[std::size_t(f.offset)];
        // Assembles the word low byte first, so the check holds whatever the host's byte order.
        const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        EXPECT_EQ(v, f.value) << "offset " << f.offset;
    }

    GMemStream in(block.data(), 64, 0);
    TextEffectSettings back;
    ASSERT_TRUE(back.readFromStream(in));
    // Equality covers the reserved bytes as well, so they survive the round trip.
    EXPECT_EQ(back, s);

    // One byte short of the block, the read must fail.
    GMemStream shortStream(block.data(), 63, 0);
    EXPECT_FALSE(back.readFromStream(shortStream));
}
