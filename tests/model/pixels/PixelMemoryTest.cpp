// Tests of the memory service and its chunks: the size rule, resizing, copies and the stream form.
#include "libs/GCL/GMemStream.h"
#include "model/pixels/MemChunk.h"
#include "model/pixels/MemSrv.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<MemChunk> chunkOf(const std::string& bytes)
{
    std::unique_ptr<MemChunk> chunk(MemChunk::create(coreMemSrv(), int32_t(bytes.size()), false));
    if (chunk && !bytes.empty())
        std::memcpy(chunk->data(), bytes.data(), bytes.size());
    return chunk;
}

constexpr uintptr_t kLargePage = 2u << 20;

uintptr_t largePagesOf(uint32_t size)
{
    return (uintptr_t(size) + kLargePage - 1) / kLargePage * kLargePage;
}

// How many of the block's small pages are present in memory.
size_t presentPages(const void* block, size_t size)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> flags((size + page - 1) / page);
    if (mincore(const_cast<void*>(block), size, flags.data()) != 0)
        return 0;
    size_t n = 0;
    for (unsigned char f : flags)
        n += f & 1;
    return n;
}

size_t smallPagesOf(size_t size)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (size + page - 1) / page;
}

// Whether the kernel can make pages present on request (Linux 5.14 on).
bool kernelPopulates()
{
    void* probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const bool ok = probe != MAP_FAILED && madvise(probe, 4096, 23 /* MADV_POPULATE_WRITE */) == 0;
    if (probe != MAP_FAILED)
        munmap(probe, 4096);
    return ok;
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

// Mapped blocks start on a large-page boundary, whatever their size, and giving one back unmaps all
// of what was mapped for it: nothing stays behind after the block's end.
TEST(MemSrv, MappedBlocksStartOnLargePagesAndLeaveNothingMappedWhenReleased)
{
    MemSrv service;
    for (uint32_t size : {0x100001u, 0x200000u, 0x2AB003u, 5000001u, 24000000u}) {
        auto* block = static_cast<uint8_t*>(service.allocate(size, false));
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargePage, 0u) << size;
        block[0] = 1;
        block[size / 2] = 2;
        block[size - 1] = 3;
        EXPECT_EQ(block[1], 0) << size;
        EXPECT_EQ(block[size - 2], 0) << size;
        unsigned char flag = 0;
        service.release(block, size);
        // Unmapped pages make mincore fail with ENOMEM, at the block's start and at its last page.
        errno = 0;
        EXPECT_EQ(mincore(block, 1, &flag), -1) << size;
        EXPECT_EQ(errno, ENOMEM) << size;
        errno = 0;
        EXPECT_EQ(mincore(block + largePagesOf(size) - 4096, 1, &flag), -1) << size;
        EXPECT_EQ(errno, ENOMEM) << size;
    }
}

// Warming makes a large block's pages present ahead of its writer and never changes a byte the
// writer put there, however the two interleave; heap blocks and a switched-off service are left
// alone.
TEST(MemSrvPrefault, PagesBecomePresentAndTheWritersBytesStay)
{
    if (!kernelPopulates())
        GTEST_SKIP() << "the kernel cannot make pages present on request";
    MemSrv service;
    const uint32_t size = 12u << 20;

    auto* idle = static_cast<uint8_t*>(service.allocate(size, false));
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(presentPages(idle, size), 0u);
    service.prefault(idle, size);
    MemSrv::waitForPrefaults();
    EXPECT_EQ(presentPages(idle, size), smallPagesOf(size));
    EXPECT_EQ(idle[0], 0);
    EXPECT_EQ(idle[size - 1], 0);

    // The writer starts at once, from the front, while the warming runs.
    auto* busy = static_cast<uint8_t*>(service.allocate(size, false));
    ASSERT_NE(busy, nullptr);
    service.prefault(busy, size);
    for (uint32_t i = 0; i < size; i += 997)
        busy[i] = uint8_t(i % 251 + 1);
    MemSrv::waitForPrefaults();
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < size; ++i)
        wrong += busy[i] != (i % 997 == 0 ? uint8_t(i % 251 + 1) : 0);
    EXPECT_EQ(wrong, 0u);

    MemSrv::setPrefaultEnabled(false);
    auto* off = static_cast<uint8_t*>(service.allocate(size, false));
    ASSERT_NE(off, nullptr);
    service.prefault(off, size);
    MemSrv::waitForPrefaults();
    MemSrv::setPrefaultEnabled(true);
    EXPECT_EQ(presentPages(off, size), 0u);

    // A heap block is not the service's to warm.
    auto* small = static_cast<uint8_t*>(service.allocate(4096, true));
    service.prefault(small, 4096);
    MemSrv::waitForPrefaults();

    service.release(idle, size);
    service.release(busy, size);
    service.release(off, size);
    service.release(small, 4096);
}

// Blocks given back while they wait or while they are being warmed are dropped from the work: the
// warming ends, and blocks mapped afterwards at the same addresses are not touched.
TEST(MemSrvPrefault, ReleasedBlocksAreForgotten)
{
    if (!kernelPopulates())
        GTEST_SKIP() << "the kernel cannot make pages present on request";
    MemSrv service;
    const uint32_t size = 24u << 20;
    std::vector<uint8_t*> blocks;
    for (int i = 0; i < 6; ++i) {
        blocks.push_back(static_cast<uint8_t*>(service.allocate(size, false)));
        ASSERT_NE(blocks.back(), nullptr);
        service.prefault(blocks.back(), size);
    }
    // The last first, then the rest: some are waiting, one is likely in progress.
    service.release(blocks.back(), size);
    blocks.pop_back();
    for (uint8_t* block : blocks)
        service.release(block, size);
    std::vector<uint8_t*> again;
    for (int i = 0; i < 6; ++i) {
        again.push_back(static_cast<uint8_t*>(service.allocate(size, false)));
        ASSERT_NE(again.back(), nullptr);
    }
    MemSrv::waitForPrefaults();
    for (uint8_t* block : again) {
        EXPECT_EQ(presentPages(block, size), 0u);
        service.release(block, size);
    }
}
