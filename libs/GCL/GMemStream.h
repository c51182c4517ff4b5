// GMemStream, a stream over a caller's fixed memory block.
#pragma once
#include "libs/GCL/GStream.h"

// Reads and writes inside a block the caller owns; the block is neither copied nor freed, and
// writing never grows it. A write cut short at the end of the block sets the error flag, so that
// a lost tail is never reported as success.
class GMemStream : public GStream {
public:
    GMemStream(void* buffer, int32_t size, uint8_t accessMode);

    [[nodiscard]] bool seek(int32_t offset, int origin) override;
    int32_t tell() override { return position; }
    int getByte() override;
    int putByte(int value) override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t write(const void* buffer, int32_t count) override;
    // The block has a fixed size: always false.
    [[nodiscard]] bool setSize(int32_t size) override;
    bool hasError() override { return writeFailed; }
    bool isEof() override { return atEnd; }
    bool flush() override { return true; }

private:
    uint8_t* buffer;
    int32_t size;
    int32_t position = 0;
    bool atEnd = false;
    bool writeFailed = false;
};
