// Stream forms of the geometry types: byte layouts, round trips and short transfers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "libs/GCL/GMatrix3.h"
#include "libs/GCL/GMemStream.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GString.h"

namespace {

// Expected byte lists can be written as plain ints. Each is cast to uint8_t, so a value above 255
// would wrap.
std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list)
        v.push_back(static_cast<uint8_t>(b));
    return v;
}

} // namespace

TEST(GeometryStream, ByteLayouts) {
    uint8_t buf[16] = {};
    {
        // Streams that are written are built with 1 as the last argument; the ones that are read
        // use 0.
        GMemStream s(buf, sizeof buf, 1);
        // Big-endian: 0x01020304 gives 01 02 03 04, and -2 as a 32-bit two's complement value
        // gives FF FF FF FE.
        ASSERT_TRUE(GSize(0x01020304, -2).writeBigEndian(s));
        // Two 32-bit ints take 8 bytes.
        EXPECT_EQ(s.tell(), 8);
        EXPECT_EQ(std::vector<uint8_t>(buf, buf + 8), bytes({1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFE}));
    }
    {
        GMemStream s(buf, sizeof buf, 1);
        ASSERT_TRUE(GSize(0x01020304, -2).write(s));
        // write is little-endian: the same values come out byte-reversed.
        EXPECT_EQ(std::vector<uint8_t>(buf, buf + 8), bytes({4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF}));
    }
    {
        GMemStream s(buf, sizeof buf, 1);
        ASSERT_TRUE(GRect(1, -1, 0x7F000000, 256).writeBigEndian(s));
        EXPECT_EQ(std::vector<uint8_t>(buf, buf + 16),
                  bytes({0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 1, 0}));
    }
    {
        GMemStream s(buf, sizeof buf, 1);
        ASSERT_TRUE(GPoint(258, -3).write(s));
        // 258 is 0x102, so little-endian gives 02 01 00 00, and -3 gives FD FF FF FF.
        EXPECT_EQ(std::vector<uint8_t>(buf, buf + 8), bytes({2, 1, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF}));
    }
}

TEST(GeometryStream, RoundTrips) {
    uint8_t buf[200] = {};
    GMatrix3 m;
    // A non-identity matrix makes the round trip test all nine doubles.
    m.setRectToQuad(GRect(0, 0, 10, 10), P2D(0, 0), P2D(9, 1), P2D(-1, 8), P2D(12, 13));
    {
        GMemStream s(buf, sizeof buf, 1);
        ASSERT_TRUE(GPoint(-5, 7).write(s));
        ASSERT_TRUE(GSize(640, 480).write(s));
        ASSERT_TRUE(GSize(3, 2).writeBigEndian(s));
        ASSERT_TRUE(GRect(-1, -2, 30, 40).writeBigEndian(s));
        ASSERT_TRUE(P2D(0.1, -1e300).write(s));
        ASSERT_TRUE(m.write(s));
        // That is 40 bytes of ints (8+8+8+16), 16 for the two doubles of a P2D and 72 for nine
        // matrix doubles: 128 bytes.
        EXPECT_EQ(s.tell(), 8 + 8 + 8 + 16 + 16 + 72);
    }
    // The values are read back from the start in the same order and with the same byte orders they
    // were written in.
    GMemStream s(buf, sizeof buf, 0);
    GPoint p;
    GSize a, b;
    GRect r;
    P2D d;
    GMatrix3 back;
    ASSERT_TRUE(p.read(s));
    ASSERT_TRUE(a.read(s));
    ASSERT_TRUE(b.readBigEndian(s));
    ASSERT_TRUE(r.readBigEndian(s));
    ASSERT_TRUE(d.read(s));
    ASSERT_TRUE(back.read(s));
    EXPECT_EQ(p, GPoint(-5, 7));
    EXPECT_EQ(a, GSize(640, 480));
    EXPECT_EQ(b, GSize(3, 2));
    EXPECT_EQ(r, GRect(-1, -2, 30, 40));
    // Exact equality holds because the bytes are copied, not converted through text.
    EXPECT_EQ(d, P2D(0.1, -1e300));
    // memcmp compares the bit patterns of all nine doubles.
    EXPECT_EQ(std::memcmp(back.m, m.m, sizeof m.m), 0);
}

TEST(GeometryStream, ShortTransfersFail) {
    // Room for part of each value only: every write must say it failed.
    uint8_t buf[72] = {};
    {
        // Each buffer is one or more bytes short of the value: 6 of 8, 15 of 16, 4 of 8, 71 of 72.
        GMemStream s(buf, 6, 1);
        EXPECT_FALSE(GSize(1, 2).writeBigEndian(s));
    }
    {
        GMemStream s(buf, 6, 1);
        EXPECT_FALSE(GSize(1, 2).write(s));
    }
    {
        GMemStream s(buf, 15, 1);
        EXPECT_FALSE(GRect(1, 2, 3, 4).writeBigEndian(s));
    }
    {
        GMemStream s(buf, 4, 1);
        EXPECT_FALSE(GPoint(1, 2).write(s));
    }
    {
        GMemStream s(buf, 71, 1);
        EXPECT_FALSE(GMatrix3().write(s));
    }

    // A truncated stream must not pass as a value, and the value stays as it was.
    {
        // Reading 15 of 16 bytes must fail, and r must not be changed by the partial data.
        GMemStream s(buf, 15, 0);
        GRect r(9, 9, 9, 9);
        EXPECT_FALSE(r.readBigEndian(s));
        EXPECT_EQ(r, GRect(9, 9, 9, 9));
    }
    {
        GMemStream s(buf, 7, 0);
        GSize z(5, 5);
        EXPECT_FALSE(z.readBigEndian(s));
        EXPECT_EQ(z, GSize(5, 5));
        GMemStream s2(buf, 7, 0);
        EXPECT_FALSE(z.read(s2));
        EXPECT_EQ(z, GSize(5, 5));
    }
    {
        GMemStream s(buf, 12, 0);
        P2D d(1, 1);
        EXPECT_FALSE(d.read(s));
        EXPECT_EQ(d, P2D(1, 1));
        GMemStream s2(buf, 64, 0);
        GMatrix3 m;
        EXPECT_FALSE(m.read(s2));
        // A default matrix has 1.0 at m[0]. Its staying 1.0 shows the 64 bytes read were not
        // stored.
        EXPECT_EQ(m.m[0], 1.0);
    }
}

TEST(GeometryStream, Texts) {
    // Both types print as "(x, y)" with a comma and a space.
    EXPECT_EQ(GPoint(3, -4).toString(), "(3, -4)");
    EXPECT_EQ(GSize(640, 480).toString(), "(640, 480)");
}
