// GStream, the abstract byte stream that every reader and writer of stored data works against.
#pragma once
#include <cstdint>

// A byte stream opened for reading (access 0), writing (1) or both (2). Multi-byte values are
// written in machine order unless a caller converts them.
class GStream {
public:
    explicit GStream(uint8_t accessMode) : accessMode(accessMode) {}
    GStream(const GStream&) = delete;
    GStream& operator=(const GStream&) = delete;
    virtual ~GStream();

    // origin 0 from the start, 1 from the current position, 2 from the end; true when the
    // position was set (nothing changes otherwise).
    [[nodiscard]] virtual bool seek(int32_t offset, int origin) = 0;
    virtual int32_t tell() = 0;
    // The next byte as 0..255, or -1 when none could be read.
    virtual int getByte() = 0;
    // The value written, or -1 when the byte was not written.
    virtual int putByte(int value) = 0;
    // The number of bytes read; fewer than asked sets the end-of-stream flag.
    virtual int32_t read(void* buffer, int32_t count) = 0;
    // The number of bytes written; fewer than asked sets the error flag.
    virtual int32_t write(const void* buffer, int32_t count) = 0;
    // Formats (at least 1023 characters fit) and writes the text without terminator; answers the
    // bytes written.
    virtual int32_t printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    [[nodiscard]] virtual bool setSize(int32_t size) = 0;
    // No error; the end of the stream does not make a stream bad.
    virtual bool isGood();
    virtual bool hasError() = 0;
    virtual bool isEof() = 0;
    virtual bool flush() = 0;

    const uint8_t accessMode;
};
