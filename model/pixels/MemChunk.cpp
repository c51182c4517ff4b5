// A pixel buffer owned by one object and handed out by the memory service.
#include "model/pixels/MemChunk.h"

#include "libs/GCL/GStream.h"
#include "model/pixels/MemSrv.h"

#include <cstring>
#include <new>

MemChunk::MemChunk(MemSrv& service, int32_t size, uint8_t* data) : service_(&service), size_(size), data_(data) {}

MemChunk::~MemChunk()
{
    // The block goes back through the service that made it, which picks free or unmapping from the
    // size.
    service_->releaseChunk(*this);
}

MemChunk* MemChunk::create(MemSrv& service, int32_t size, bool zeroed)
{
    if (size < 0)
        return nullptr;
    auto* block = static_cast<uint8_t*>(service.allocate(uint32_t(size), zeroed));
    if (!block)
        return nullptr;
    auto* chunk = new (std::nothrow) MemChunk(service, size, block);
    // If the chunk object cannot be made, the block is returned so that it is not lost.
    if (!chunk)
        service.release(block, uint32_t(size));
    return chunk;
}

bool MemChunk::resize(int32_t newSize)
{
    if (newSize == size_)
        return true;
    if (newSize < 0)
        return false;
    // The new block is obtained before the old one is released, so a failure leaves data and size
    // untouched. The contents are not carried over.
    auto* block = static_cast<uint8_t*>(service_->allocate(uint32_t(newSize), false));
    if (!block)
        return false;
    service_->release(data_, uint32_t(size_));
    data_ = block;
    size_ = newSize;
    return true;
}

void MemChunk::prefault() const
{
    service_->prefault(data_, uint32_t(size_));
}

MemChunk* MemChunk::clone() const
{
    MemChunk* copy = create(*service_, size_, false);
    if (copy && size_ > 0)
        std::memcpy(copy->data_, data_, size_t(size_));
    return copy;
}

bool MemChunk::writeToStream(GStream& stream) const
{
    const uint32_t count = uint32_t(size_);
    // The count is stored little-endian whatever the machine's order, and readFromStream decodes
    // it the same way.
    const uint8_t bytes[4] = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
    if (stream.write(bytes, 4) != 4)
        return false;
    return size_ == 0 || stream.write(data_, size_) == size_;
}

bool MemChunk::readFromStream(GStream& stream)
{
    uint8_t bytes[4];
    if (stream.read(bytes, 4) != 4)
        return false;
    const uint32_t count = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    // Counts above the largest int32_t are refused before resize could turn them negative.
    if (count > 0x7FFFFFFFu || !resize(int32_t(count)))
        return false;
    // A stored chunk of 0 bytes reads as a failure, even though resize has already emptied this
    // chunk.
    if (size_ == 0)
        return false;
    std::memset(data_, 0, size_t(size_));
    // Zeroing first means the tail left by a short read holds zeros, not old contents.
    return stream.read(data_, size_) > 0;
}
