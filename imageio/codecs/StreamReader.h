// Buffered sequential reading from a GStream, for decoders that take a few bytes at a time.
#pragma once
#include <cstdint>
#include <vector>

class GStream;

// Reads ahead in blocks so that byte-wise decoding does not cost one stream call per byte. After
// use, the underlying stream stands somewhere at or after the last byte taken.
class StreamReader {
public:
    explicit StreamReader(GStream& stream, std::size_t block = 65536);
    // The next byte 0..255, or -1 at the end of the stream.
    int get() {
        if (pos_ == end_ && !refill())
            return -1;
        return buf_[pos_++];
    }
    // Copies n bytes; false when the stream ends first.
    [[nodiscard]] bool read(void* out, std::size_t n);
    // Skips n bytes; false when the stream ends first.
    [[nodiscard]] bool skip(std::uint64_t n);

private:
    bool refill();
    GStream& stream_;
    std::vector<std::uint8_t> buf_;
    std::size_t pos_ = 0, end_ = 0;
};
