// Tests of the memory service and its chunks: the size rule, resizing, copies and the stream form.
#include "libs/GCL/GMemStream.h"
#include "model/pixels/MemChunk.h"
#include "model/pixels/MemSrv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

std::unique_ptr<MemChunk> chunkOf(const std::string& bytes)
{
    std::unique_ptr<MemChunk> chunk(MemChunk::create(coreMemSrv(), int32_t(bytes.size()), false));
    if (chunk && !bytes.empty())
        std::memcpy(chunk->data(), bytes.data(), bytes.size());
    return chunk;
}

} // namespace

TEST(MemSrv, BlocksAroundTheThresholdAreUsableAndLargeOnesZeroFilled)
{
    MemSrv service;
    EXPECT_EQ(service.threshold(), 0x100000u);
    for (uint32_t size : {0u, 1u, 0x100000u, 0x100001u, 0x300000u}) {
        auto* block = static_cast<uint8_t*>(service.allocate(size, false));
        ASSERT_NE(block, nullptr) << size;
        if (size > service.threshold()) {
            // Mapped memory arrives zero-filled even without asking.
            EXPECT_EQ(block[0], 0);
            EXPECT_EQ(block[size - 1], 0);
        }
        if (size > 0) {
            block[0] = 1;
            block[size - 1] = 2;
        }
        service.release(block, size);
    }
    auto* zeroed = static_cast<uint8_t*>(service.allocate(4096, true));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(zeroed[i], 0);
    service.release(zeroed, 4096);
}

TEST(MemChunk, ResizeToTheSameSizeKeepsTheBytesAndCloneCopiesThem)
{
    auto chunk = chunkOf("abc");
    ASSERT_TRUE(chunk);
    ASSERT_TRUE(chunk->resize(3));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(chunk->data()), 3), "abc");
    std::unique_ptr<MemChunk> copy(chunk->clone());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->data(), chunk->data());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy->data()), 3), "abc");
    ASSERT_TRUE(chunk->resize(0x200000));
    EXPECT_EQ(chunk->size(), 0x200000);
    EXPECT_FALSE(chunk->resize(-1));
    EXPECT_EQ(chunk->size(), 0x200000);
    EXPECT_EQ(MemChunk::create(coreMemSrv(), -5, false), nullptr);
}

TEST(MemChunk, StreamFormIsCountThenBytes)
{
    auto chunk = chunkOf("abc");
    uint8_t buffer[16] = {};
    GMemStream out(buffer, sizeof buffer, 1);
    ASSERT_TRUE(chunk->writeToStream(out));
    const uint8_t expected[] = {0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63};
    EXPECT_EQ(out.tell(), 7);
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);

    auto back = chunkOf("");
    GMemStream in(buffer, 7, 0);
    ASSERT_TRUE(back->readFromStream(in));
    ASSERT_EQ(back->size(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back->data()), 3), "abc");

    // A full stream refuses the data: the write reports failure.
    uint8_t small[5];
    GMemStream tight(small, sizeof small, 1);
    EXPECT_FALSE(chunk->writeToStream(tight));
}

TEST(MemChunk, ReadingAnEmptyChunkFailsAndAShortOneIsZeroFilled)
{
    auto empty = chunkOf("");
    uint8_t buffer[16] = {};
    GMemStream out(buffer, sizeof buffer, 1);
    ASSERT_TRUE(empty->writeToStream(out));
    auto reader = chunkOf("xyz");
    GMemStream in(buffer, 4, 0);
    EXPECT_FALSE(reader->readFromStream(in));

    // Count 5, but only two data bytes follow.
    uint8_t cut[] = {0x05, 0x00, 0x00, 0x00, 0x41, 0x42};
    GMemStream shortIn(cut, sizeof cut, 0);
    ASSERT_TRUE(reader->readFromStream(shortIn));
    ASSERT_EQ(reader->size(), 5);
    const uint8_t expected[] = {0x41, 0x42, 0, 0, 0};
    EXPECT_EQ(std::memcmp(reader->data(), expected, 5), 0);

    uint8_t countOnly[] = {0x05, 0x00};
    GMemStream truncated(countOnly, sizeof countOnly, 0);
    EXPECT_FALSE(reader->readFromStream(truncated));
}

TEST(MemSrv, TheCoreServiceCanBeInstalled)
{
    MemSrv own;
    setCoreMemSrv(&own);
    EXPECT_EQ(&coreMemSrv(), &own);
    std::unique_ptr<MemChunk> chunk(MemChunk::create(coreMemSrv(), 10, true));
    ASSERT_TRUE(chunk);
    EXPECT_EQ(&chunk->service(), &own);
    chunk.reset();
    setCoreMemSrv(nullptr);
    EXPECT_NE(&coreMemSrv(), &own);
}
