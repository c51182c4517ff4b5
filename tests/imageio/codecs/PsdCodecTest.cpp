// The Photoshop codec: layer records to layers and back, PackBits, resolution, the merged image
// and damaged files.
#include "imageio/codecs/PsdCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

using namespace codec;

namespace {

using Bytes = std::vector<uint8_t>;

// Builds files field by field, big-endian.
struct Builder {
    Bytes b;
    Builder& u8(int v)
    {
        b.push_back(uint8_t(v));
        return *this;
    }
    Builder& u16(int v) { return u8(v >> 8).u8(v & 255); }
    Builder& u32(int64_t v) { return u16(int((v >> 16) & 0xFFFF)).u16(int(v & 0xFFFF)); }
    Builder& text(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Builder& raw(const Bytes& x)
    {
        b.insert(b.end(), x.begin(), x.end());
        return *this;
    }
};

Builder header(int channels, int h, int w, int depth, int mode)
{
    Builder f;
    f.text("8BPS").u16(1).u32(0).u16(0).u16(channels).u32(h).u32(w).u16(depth).u16(mode);
    return f;
}

struct RecordSpec {
    int top, left, bottom, right;
    std::vector<int> channels;
    std::string name;
    int opacity = 255;
    int flags = 0;
    std::string key = "norm";
};

// One layer record whose channels are raw and hold the given byte value in every sample.
void record(Builder& f, const RecordSpec& r)
{
    int64_t n = int64_t(r.bottom - r.top) * (r.right - r.left);
    f.u32(r.top).u32(r.left).u32(r.bottom).u32(r.right).u16(int(r.channels.size()));
    for (int id : r.channels) f.u16(id & 0xFFFF).u32(n + 2);
    f.text("8BIM").text(r.key).u8(r.opacity).u8(0).u8(r.flags).u8(0);
    f.u32(4 + 4 + 1 + int64_t(r.name.size())).u32(0).u32(0).u8(int(r.name.size())).text(r.name);
}

void channelData(Builder& f, int64_t samples, int value)
{
    f.u16(0);
    for (int64_t i = 0; i < samples; ++i) f.u8(value);
}

// A layered RGB file of w x h with the given records; every channel is filled with 10 * (its id + 2)
// and the merged image with 7.
Bytes layeredFile(int w, int h, const std::vector<RecordSpec>& records, int mode = 3)
{
    Builder body;
    body.u16(int(records.size()));
    for (const auto& r : records) record(body, r);
    for (const auto& r : records)
        for (int id : r.channels) channelData(body, int64_t(r.bottom - r.top) * (r.right - r.left), 10 * (id + 2));
    int channels = mode == 3 ? 3 : 1;
    Builder f = header(channels, h, w, 8, mode);
    f.u32(0).u32(0);
    f.u32(int64_t(body.b.size()) + 4).u32(int64_t(body.b.size())).raw(body.b);
    f.u16(0);
    for (int i = 0; i < w * h * channels; ++i) f.u8(7);
    return f.b;
}

uint32_t replaceBlend(uint32_t, uint32_t src, int, int) { return src; }

struct Decoded {
    PsdInfo info;
    std::vector<PsdLayer> layers;
    std::vector<std::vector<uint32_t>> pixels;
};

Decoded decode(const Bytes& file)
{
    Decoded d;
    EXPECT_EQ(psdReadInfo(file, d.info), Ok);
    d.layers = psdLayers(d.info);
    std::vector<uint32_t*> ptrs;
    for (const auto& l : d.layers) d.pixels.emplace_back(size_t(l.width) * size_t(l.height), 0x12345678u);
    for (auto& p : d.pixels) ptrs.push_back(p.data());
    EXPECT_EQ(psdDecode(file, d.info, ptrs, nullptr), Ok);
    return d;
}

} // namespace

TEST(PsdCodec, OpacityAndTransparencyMapping)
{
    struct Row {
        int opacity, transparency;
    } reads[] = {{255, 0}, {128, 50}, {0, 100}}, writes[] = {{255, 0}, {127, 50}, {0, 100}};
    for (auto r : reads) EXPECT_EQ(psdTransparency(r.opacity), r.transparency) << r.opacity;
    for (auto r : writes) EXPECT_EQ(psdOpacity(r.transparency), r.opacity) << r.transparency;
}

TEST(PsdCodec, RecordsBecomeLayers)
{
    std::string longName(70, 'n');
    std::vector<RecordSpec> records = {
        {0, 0, 2, 3, {0, 1, 2}, "ignored", 10, 2, "dark"}, // covers the canvas: the background
        {1, 1, 2, 2, {-1, 0, 1, 2}, "", 128, 2, "mul "},
        {0, 0, 0, 0, {}, "empty"},                           // empty: no layer, but counted
        {0, 1, 1, 3, {0, 1, 2}, "", 0, 0, "hue "},
        {-1, -2, 1, 0, {0, 1, 2}, longName, 255, 0, "xxxx"},
    };
    Decoded d = decode(layeredFile(3, 2, records));
    ASSERT_EQ(d.layers.size(), 4u);
    const PsdLayer& bg = d.layers[0];
    EXPECT_EQ(bg.width, 3);
    EXPECT_EQ(bg.height, 2);
    EXPECT_EQ(bg.name, "");
    EXPECT_EQ(bg.transparency, 0);
    EXPECT_EQ(bg.mixOp, 0);

    EXPECT_EQ(d.layers[1].name, "Objekt 1");
    EXPECT_FALSE(d.layers[1].visible);
    EXPECT_EQ(d.layers[1].transparency, 50);
    EXPECT_EQ(d.layers[1].mixOp, 3);
    EXPECT_EQ(d.layers[2].name, "Objekt 3");
    EXPECT_TRUE(d.layers[2].visible);
    EXPECT_EQ(d.layers[2].transparency, 100);
    EXPECT_EQ(d.layers[2].mixOp, 9);
    EXPECT_EQ(d.layers[2].x, 1);
    EXPECT_EQ(d.layers[3].name, std::string(63, 'n'));
    EXPECT_EQ(d.layers[3].x, -2);
    EXPECT_EQ(d.layers[3].y, -1);
    EXPECT_EQ(d.layers[3].mixOp, 0);

    // Channel -1 is alpha, 0 red, 1 green, 2 blue; layers without -1 are opaque.
    EXPECT_EQ(d.pixels[0][0], bgra(20, 30, 40, 255));
    EXPECT_EQ(d.pixels[1][0], bgra(20, 30, 40, 10));
}

TEST(PsdCodec, MovedFirstLayerIsNotTheCanvas)
{
    Decoded d = decode(layeredFile(3, 2, {{0, 1, 2, 3, {0, 1, 2}, "first"}}));
    ASSERT_EQ(d.layers.size(), 1u);
    EXPECT_EQ(d.layers[0].width, 2);
    EXPECT_EQ(d.layers[0].x, 1);
    EXPECT_EQ(d.layers[0].name, "first");
}

TEST(PsdCodec, OnlyEmptyLayersFallBackToTheMergedImage)
{
    Decoded d = decode(layeredFile(2, 1, {{0, 0, 0, 0, {0, 1, 2}, "empty"}}));
    ASSERT_EQ(d.layers.size(), 1u);
    EXPECT_EQ(d.layers[0].width, 2);
    EXPECT_EQ(d.pixels[0][0], bgra(7, 7, 7, 255));
}

TEST(PsdCodec, GreyscaleLayersWithoutTransparencyAreOpaque)
{
    Decoded d = decode(layeredFile(2, 1, {{0, 0, 1, 2, {0}, "g"}}, 1));
    EXPECT_EQ(d.info.pixelFormat, 208);
    EXPECT_EQ(d.pixels[0][0], bgra(20, 20, 20, 255));
}

TEST(PsdCodec, PackBitsRows)
{
    ByteWriter w;
    Bytes row = {0xAA, 0xAA, 0xAA, 0xBB, 0xCC};
    EXPECT_EQ(psdPackRow(w, row.data(), row.size()), 5u);
    EXPECT_EQ(w.bytes(), (Bytes{0xFE, 0xAA, 0x01, 0xBB, 0xCC}));

    // A run of 130 is cut at 128 (control 1 - 128 = 0x81).
    ByteWriter w2;
    Bytes longRun(130, 9);
    psdPackRow(w2, longRun.data(), longRun.size());
    EXPECT_EQ(w2.bytes(), (Bytes{0x81, 9, 0xFF, 9}));

    // Decoding skips the control byte 0x80 between runs.
    Bytes packed = {0xFE, 0xAA, 0x80, 0x01, 0xBB, 0xCC};
    ByteReader in(packed);
    Bytes out(5);
    EXPECT_EQ(unpackBitsRow(in, out.data(), 5), 5u);
    EXPECT_EQ(out, row);
}

TEST(PsdCodec, WriterRecordsAndRoundTrip)
{
    // Background 4 x 3, an object at (2, 1) of 3 x 2 hanging over the right edge, named "abc",
    // half transparent, mix mode 5; a hidden object named "four", mix mode 2 (written as "norm").
    std::vector<uint32_t> bg(12), obj(6), hidden(4, bgra(1, 1, 1, 255));
    for (size_t i = 0; i < bg.size(); ++i) bg[i] = bgra(unsigned(i), unsigned(100 + i), unsigned(200 + i), 255);
    for (size_t i = 0; i < obj.size(); ++i) obj[i] = bgra(50, 60, unsigned(70 + i), unsigned(128 + i));
    PsdLayer lbg{4, 3, "", true, 0, 0, 0, 0};
    PsdLayer lobj{3, 2, "abc", true, 2, 1, 50, 5};
    PsdLayer lhid{2, 2, "four", false, 0, 0, 0, 2};
    std::vector<PsdWriteLayer> layers = {{lbg, bg.data()}, {lobj, obj.data()}, {lhid, hidden.data()}};
    for (int compression : {0, 1}) {
        Bytes file = psdEncode(layers, 72, 72, compression, replaceBlend, nullptr);
        // The resolution resource: 72 dpi in 16.16 fixed point.
        const uint8_t dpi[] = {0x00, 0x48, 0x00, 0x00};
        EXPECT_NE(std::search(file.begin(), file.end(), dpi, dpi + 4), file.end());
        // "abc" is written with length byte 3; "four" with 7, three zero bytes and extra length 16.
        const uint8_t abc[] = {3, 'a', 'b', 'c'};
        EXPECT_NE(std::search(file.begin(), file.end(), abc, abc + 4), file.end());
        const uint8_t four[] = {0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 7, 'f', 'o', 'u', 'r', 0, 0, 0};
        EXPECT_NE(std::search(file.begin(), file.end(), four, four + sizeof four), file.end());

        Decoded d = decode(file);
        EXPECT_EQ(d.info.xDpi, 72);
        EXPECT_EQ(d.info.yDpi, 72);
        ASSERT_EQ(d.layers.size(), 3u);
        EXPECT_EQ(d.layers[1].name, "abc");
        EXPECT_EQ(d.layers[1].x, 2);
        EXPECT_EQ(d.layers[1].y, 1);
        EXPECT_EQ(d.layers[1].transparency, 50);
        EXPECT_EQ(d.layers[1].mixOp, 5);
        EXPECT_FALSE(d.layers[2].visible);
        EXPECT_EQ(d.layers[2].mixOp, 0);
        EXPECT_EQ(d.pixels[0], bg);
        EXPECT_EQ(d.pixels[1], obj);
        EXPECT_EQ(d.pixels[2], hidden);

        // The merged image: the object replaces what it covers, the hidden layer stays out.
        PsdInfo flat = d.info;
        flat.records.clear();
        std::vector<uint32_t> merged(12);
        uint32_t* ptr = merged.data();
        ASSERT_EQ(psdDecode(file, flat, std::span<uint32_t* const>(&ptr, 1), nullptr), Ok);
        EXPECT_EQ(merged[0], bg[0]);
        EXPECT_EQ(merged[4 + 2] & 0xFFFFFF, obj[0] & 0xFFFFFF);
        EXPECT_EQ(merged[4 + 3] & 0xFFFFFF, obj[1] & 0xFFFFFF);
        EXPECT_EQ(merged[8 + 3] & 0xFFFFFF, obj[4] & 0xFFFFFF);
    }
}

TEST(PsdCodec, SingleLayerUsesTheMergedImage)
{
    std::vector<uint32_t> px = {bgra(1, 2, 3, 255), bgra(4, 5, 6, 255)};
    PsdLayer l{2, 1, "", true, 0, 0, 0, 0};
    std::vector<PsdWriteLayer> layers = {{l, px.data()}};
    Bytes file = psdEncode(layers, 0, 0, 1, replaceBlend, nullptr);
    // Header 26, colour mode length 4, resources length 4 (0), layer section length 4 (0).
    EXPECT_EQ(file[34] | file[35] | file[36] | file[37], 0);
    Decoded d = decode(file);
    ASSERT_EQ(d.layers.size(), 1u);
    EXPECT_EQ(d.pixels[0], px);

    uint32_t box[4];
    PreviewTarget t{1, 1, box, 0, 0};
    ASSERT_EQ(psdPreview(file, d.info, t), Ok);
    EXPECT_EQ(t.width, 1);
    EXPECT_EQ(box[0], bgra(1, 2, 3, 0));
}

TEST(PsdCodec, DamagedFiles)
{
    Bytes good = layeredFile(2, 1, {{0, 0, 1, 2, {0, 1, 2}, "x"}});
    PsdInfo info;
    Bytes shortHeader(good.begin(), good.begin() + 20);
    EXPECT_EQ(psdReadInfo(shortHeader, info), ReadFailed);
    Bytes sig = good;
    sig[0] = 'X';
    EXPECT_EQ(psdReadInfo(sig, info), BadSignature);
    EXPECT_EQ(psdReadInfo(header(4, 1, 1, 8, 4).b, info), Unsupported);   // CMYK
    EXPECT_EQ(psdReadInfo(header(3, 1, 1, 16, 3).b, info), Unsupported);  // 16-bit RGB

    // A layer rectangle turned inside out.
    EXPECT_EQ(psdReadInfo(layeredFile(2, 1, {{0, 2, 1, 0, {0}, "x"}}), info), Inconsistent);

    // A file cut inside the layer section, and a merged image cut short: read failures.
    Bytes cut(good.begin(), good.end() - 4 - 6);
    EXPECT_EQ(psdReadInfo(cut, info), ReadFailed);
    Bytes mergedCut(good.begin(), good.end() - 1);
    ASSERT_EQ(psdReadInfo(mergedCut, info), Ok);
    uint32_t box[1];
    PreviewTarget t{1, 1, box, 0, 0};
    EXPECT_EQ(psdPreview(mergedCut, info, t), ReadFailed);
    std::vector<uint32_t> px(2);
    uint32_t* p = px.data();

    // An unknown compression of a channel.
    Bytes comp = good;
    size_t firstChannel = comp.size() - 2 - 6 - 3 * 4;
    ASSERT_EQ(comp[firstChannel], 0);
    comp[firstChannel + 1] = 4;
    ASSERT_EQ(psdReadInfo(comp, info), Ok);
    EXPECT_EQ(psdDecode(comp, info, std::span<uint32_t* const>(&p, 1), nullptr), Unsupported);
}

namespace {

// A plane of w x h bytes, rows top first: sample (x, y) of channel id is 16 * y + 3 * x + id * 50,
// so that every row, column and channel differs.
using Rows = std::vector<Bytes>;
Rows plane(int w, int h, int id)
{
    Rows rows(size_t(h), Bytes(size_t(w), 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rows[size_t(y)][size_t(x)] = uint8_t(16 * y + 3 * x + (id + 1) * 50);
    return rows;
}

// How other writers lay out the PackBits rows of a channel; every layout decodes to the same row.
enum class Layout { Exact, TrailingNoOp, PadByte, LiteralPastWidth, RunPastWidth };

Bytes packRow(const Bytes& row, Layout layout)
{
    Bytes out;
    if (layout == Layout::RunPastWidth) {
        // All but the last byte literally, then the last byte as a run longer than what is left.
        out.push_back(uint8_t(row.size() - 2));
        out.insert(out.end(), row.begin(), row.end() - 1);
        out.push_back(uint8_t(257 - 4));
        out.push_back(row.back());
        return out;
    }
    size_t n = row.size() + (layout == Layout::LiteralPastWidth ? 2 : 0);
    out.push_back(uint8_t(n - 1));
    out.insert(out.end(), row.begin(), row.end());
    if (layout == Layout::LiteralPastWidth) out.insert(out.end(), {0x55, 0x66});
    if (layout == Layout::TrailingNoOp) out.push_back(0x80);
    if (layout == Layout::PadByte) out.push_back(0x00);
    return out;
}

// Row byte-count tables for the planes, then their rows.
Bytes packBitsPlanes(const std::vector<Rows>& planes, Layout layout)
{
    Builder table, data;
    for (const Rows& p : planes)
        for (const Bytes& row : p) {
            Bytes packed = packRow(row, layout);
            table.u16(int(packed.size()));
            data.raw(packed);
        }
    return Builder().u16(1).raw(table.b).raw(data.b).b;
}

Bytes zipPlane(const Rows& rows, bool predict)
{
    Bytes all;
    for (const Bytes& row : rows) {
        Bytes r = row;
        if (predict)
            for (size_t x = r.size() - 1; x > 0; --x) r[x] = uint8_t(r[x] - r[x - 1]);
        all.insert(all.end(), r.begin(), r.end());
    }
    uLongf size = compressBound(uLong(all.size()));
    Bytes z(size);
    EXPECT_EQ(compress2(z.data(), &size, all.data(), uLong(all.size()), 9), Z_OK);
    z.resize(size);
    return Builder().u16(predict ? 3 : 2).raw(z).b;
}

// An RGB file of w x h with one layer record at (1, 1) of lw x lh whose channels -1, 0, 1, 2 hold
// the given data (compression field first); the merged image is raw 7s.
Bytes oneLayerFile(int w, int h, int lw, int lh, const std::vector<std::pair<int, Bytes>>& channels)
{
    Builder body;
    body.u16(1);
    body.u32(1).u32(1).u32(1 + lh).u32(1 + lw).u16(int(channels.size()));
    for (const auto& [id, data] : channels) body.u16(id & 0xFFFF).u32(int64_t(data.size()));
    body.text("8BIM").text("norm").u8(255).u8(0).u8(0).u8(0);
    body.u32(12).u32(0).u32(0).u8(3).text("lay");
    for (const auto& c : channels) body.raw(c.second);
    Builder f = header(3, h, w, 8, 3);
    f.u32(0).u32(0);
    f.u32(int64_t(body.b.size()) + 4).u32(int64_t(body.b.size())).raw(body.b);
    f.u16(0);
    for (int i = 0; i < w * h * 3; ++i) f.u8(7);
    return f.b;
}

// The pixels that plane() gives for channels -1, 0, 1, 2.
std::vector<uint32_t> expectedPixels(int w, int h)
{
    Rows a = plane(w, h, -1), r = plane(w, h, 0), g = plane(w, h, 1), b = plane(w, h, 2);
    std::vector<uint32_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back(bgra(r[size_t(y)][size_t(x)], g[size_t(y)][size_t(x)], b[size_t(y)][size_t(x)],
                              a[size_t(y)][size_t(x)]));
    return px;
}

} // namespace

TEST(PsdCodec, LayerChannelsInTheLayoutsOtherWritersUse)
{
    const int lw = 5, lh = 3;
    struct Case {
        const char* name;
        std::function<Bytes(const Rows&)> encode;
    } cases[] = {
        {"PackBits exact", [](const Rows& p) { return packBitsPlanes({p}, Layout::Exact); }},
        {"PackBits trailing no-op", [](const Rows& p) { return packBitsPlanes({p}, Layout::TrailingNoOp); }},
        {"PackBits pad byte", [](const Rows& p) { return packBitsPlanes({p}, Layout::PadByte); }},
        {"PackBits literal past the width", [](const Rows& p) { return packBitsPlanes({p}, Layout::LiteralPastWidth); }},
        {"PackBits run past the width", [](const Rows& p) { return packBitsPlanes({p}, Layout::RunPastWidth); }},
        {"ZIP", [](const Rows& p) { return zipPlane(p, false); }},
        {"ZIP with prediction", [](const Rows& p) { return zipPlane(p, true); }},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, Bytes>> channels;
        for (int id : {-1, 0, 1, 2}) channels.push_back({id, c.encode(plane(lw, lh, id))});
        Bytes file = oneLayerFile(8, 6, lw, lh, channels);
        PsdInfo info;
        ASSERT_EQ(psdReadInfo(file, info), Ok) << c.name;
        std::vector<PsdLayer> layers = psdLayers(info);
        ASSERT_EQ(layers.size(), 1u) << c.name;
        std::vector<uint32_t> px(size_t(lw * lh), 0x12345678u);
        uint32_t* ptr = px.data();
        ASSERT_EQ(psdDecode(file, info, std::span<uint32_t* const>(&ptr, 1), nullptr), Ok) << c.name;
        EXPECT_EQ(px, expectedPixels(lw, lh)) << c.name;
    }
}

TEST(PsdCodec, MergedImageRowsStartWhereTheTableSays)
{
    // A flat file (no layer section) of 4 x 3 with four channels (the fourth an alpha channel that
    // is not read), PackBits rows carrying trailing bytes; the preview reads the same rows.
    const int w = 4, h = 3;
    for (Layout layout : {Layout::TrailingNoOp, Layout::PadByte, Layout::LiteralPastWidth}) {
        Builder f = header(4, h, w, 8, 3);
        f.u32(0).u32(0).u32(0);
        f.raw(packBitsPlanes({plane(w, h, 0), plane(w, h, 1), plane(w, h, 2), plane(w, h, -1)}, layout));
        PsdInfo info;
        ASSERT_EQ(psdReadInfo(f.b, info), Ok);
        std::vector<uint32_t> px(size_t(w * h));
        uint32_t* ptr = px.data();
        ASSERT_EQ(psdDecode(f.b, info, std::span<uint32_t* const>(&ptr, 1), nullptr), Ok);
        std::vector<uint32_t> want = expectedPixels(w, h);
        for (auto& p : want) p |= 0xFF000000u;
        EXPECT_EQ(px, want);

        std::vector<uint32_t> box(size_t(w * h));
        PreviewTarget t{w, h, box.data(), 0, 0};
        ASSERT_EQ(psdPreview(f.b, info, t), Ok);
        for (size_t i = 0; i < box.size(); ++i) EXPECT_EQ(box[i] & 0xFFFFFF, want[i] & 0xFFFFFF) << i;
    }
}

TEST(PsdCodec, ChannelDataThatContradictsItself)
{
    const int lw = 3, lh = 2;
    auto fileWith = [&](const Bytes& red) {
        std::vector<std::pair<int, Bytes>> channels = {{0, red}};
        for (int id : {1, 2}) channels.push_back({id, packBitsPlanes({plane(lw, lh, id)}, Layout::Exact)});
        return oneLayerFile(4, 4, lw, lh, channels);
    };
    auto decodeResult = [&](const Bytes& file) {
        PsdInfo info;
        EXPECT_EQ(psdReadInfo(file, info), Ok);
        std::vector<uint32_t> px(size_t(lw * lh));
        uint32_t* ptr = px.data();
        return psdDecode(file, info, std::span<uint32_t* const>(&ptr, 1), nullptr);
    };
    Bytes packed = packBitsPlanes({plane(lw, lh, 0)}, Layout::Exact);
    Bytes tooLong = packed;
    tooLong[3] = 40; // the second row claims 40 bytes: more than the channel holds
    Bytes zip = zipPlane(plane(lw, lh, 0), false);
    Bytes damagedZip = zip;
    damagedZip[2] ^= 0xFF; // the zlib header
    Bytes shortZip = zipPlane({plane(lw, lh, 0)[0]}, false); // one row where two are due
    Bytes unknown = packed;
    unknown[1] = 4;
    struct Case {
        const char* name;
        Bytes red;
        Result result;
    } cases[] = {
        {"counts past the channel", tooLong, Inconsistent},
        {"damaged zlib data", damagedZip, CodecError},
        {"zlib data ending early", shortZip, ReadFailed},
        {"unknown compression", unknown, Unsupported},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeResult(fileWith(c.red)), c.result) << c.name;
}
