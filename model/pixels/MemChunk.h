// A pixel buffer owned by one object and handed out by the memory service.
#pragma once

#include <cstdint>

class GStream;
class MemSrv;

// Exclusively owns its block; destroying the chunk gives the block back to its service.
class MemChunk {
public:
    // A new chunk of size bytes (zero-filled when zeroed is set), or null when the block cannot be
    // had or size is negative.
    static MemChunk* create(MemSrv& service, int32_t size, bool zeroed);
    virtual ~MemChunk();
    MemChunk(const MemChunk&) = delete;
    MemChunk& operator=(const MemChunk&) = delete;

    int32_t size() const { return size_; }
    uint8_t* data() const { return data_; }
    MemSrv& service() const { return *service_; }

    // Same size: nothing happens, true. Otherwise a new block (contents undefined, not copied);
    // false with the chunk unchanged when it cannot be had.
    [[nodiscard]] bool resize(int32_t newSize);
    // Asks the service to make the block's pages present ahead of a write of the whole block.
    void prefault() const;
    // A copy from the same service, or null.
    MemChunk* clone() const;
    // The size as 32-bit little-endian, then the bytes; true only when everything was written.
    [[nodiscard]] bool writeToStream(GStream& stream) const;
    // Reads a stored chunk: the count (resizing to it), then the bytes into a zero-filled block.
    // True when at least one data byte arrived; a short read leaves the tail zero.
    [[nodiscard]] bool readFromStream(GStream& stream);

private:
    MemChunk(MemSrv& service, int32_t size, uint8_t* data);

    MemSrv* service_;
    int32_t size_;
    uint8_t* data_;
};
