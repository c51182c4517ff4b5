// Buffered sequential reading from a GStream.
#include "imageio/codecs/StreamReader.h"

#include "libs/GCL/GStream.h"

#include <algorithm>
#include <cstring>

StreamReader::StreamReader(GStream& stream, std::size_t block) : stream_(stream), buf_(block) {}

bool StreamReader::refill() {
    const std::int32_t n = stream_.read(buf_.data(), static_cast<std::int32_t>(buf_.size()));
    pos_ = 0;
    end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    return end_ > 0;
}

bool StreamReader::read(void* out, std::size_t n) {
    auto* dst = static_cast<std::uint8_t*>(out);
    while (n > 0) {
        if (pos_ == end_) {
            // Large reads go straight to the stream once the buffer is drained.
            if (n >= buf_.size()) {
                const std::int32_t got = stream_.read(dst, static_cast<std::int32_t>(std::min<std::size_t>(n, 1u << 30)));
                if (got <= 0)
                    return false;
                dst += got;
                n -= static_cast<std::size_t>(got);
                continue;
            }
            if (!refill())
                return false;
        }
        const std::size_t take = std::min(n, end_ - pos_);
        std::memcpy(dst, buf_.data() + pos_, take);
        pos_ += take;
        dst += take;
        n -= take;
    }
    return true;
}

bool StreamReader::skip(std::uint64_t n) {
    const std::uint64_t inBuffer = end_ - pos_;
    if (n <= inBuffer) {
        pos_ += static_cast<std::size_t>(n);
        return true;
    }
    n -= inBuffer;
    pos_ = end_ = 0;
    const std::int32_t here = stream_.tell();
    if (here < 0 || std::uint64_t(here) + n > 0x7FFFFFFFu || !stream_.seek(static_cast<std::int32_t>(here + std::int64_t(n)), 0))
        return false;
    // A seek past the end succeeds on files; the next read then reports the end.
    return true;
}
