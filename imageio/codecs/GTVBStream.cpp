// The TVB scrambling stream: a GStream filter that scrambles bytes by their file position.
#include "imageio/codecs/GTVBStream.h"

#include <vector>

GTVBStream::GTVBStream(GStream& inner, const GString& key, std::uint8_t accessMode)
    : GStream(accessMode), inner_(inner), key_(key) {}

std::uint8_t GTVBStream::mask(std::uint32_t p) {
    if (p < squareIndex_) {
        squareIndex_ = 0;
        squareValue_ = 0;
    }
    while (squareIndex_ < p) {
        squareValue_ += 2 * squareIndex_ + 1; // (i + 1)^2 = i^2 + 2i + 1, wrapping like the format
        ++squareIndex_;
    }
    return static_cast<std::uint8_t>(squareValue_ >> 8);
}

void GTVBStream::transform(std::uint8_t* bytes, std::int32_t n, std::uint32_t p0) {
    const std::uint32_t keyLength = static_cast<std::uint32_t>(key_.length());
    if (keyLength == 0 || n <= 0)
        return;
    // Bytes below the start offset pass unchanged.
    if (p0 < startOffset) {
        const std::uint32_t skip = startOffset - p0;
        if (skip >= static_cast<std::uint32_t>(n))
            return;
        bytes += skip;
        n -= static_cast<std::int32_t>(skip);
        p0 = startOffset;
    }
    // The key repeated so that a block reads it without a modulo per byte.
    const std::size_t need = keyLength + static_cast<std::size_t>(n);
    if (keyStream_.size() < need) {
        const auto* key = reinterpret_cast<const std::uint8_t*>(key_.data());
        const std::size_t old = keyStream_.size();
        keyStream_.resize(need);
        for (std::size_t j = old; j < need; ++j)
            keyStream_[j] = key[j % keyLength];
    }
    const std::uint8_t* k = keyStream_.data() + p0 % keyLength;
    // M(p) straight from the square in 32-bit arithmetic, so that the loop vectorises; it equals
    // the running square of mask().
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t p = p0 + static_cast<std::uint32_t>(i);
        bytes[i] = static_cast<std::uint8_t>(k[i] ^ ~bytes[i] ^ static_cast<std::uint8_t>((p * p) >> 8));
    }
}

std::int32_t GTVBStream::read(void* buffer, std::int32_t count) {
    const std::int32_t p0 = inner_.tell();
    const std::int32_t n = inner_.read(buffer, count);
    if (n > 0 && !key_.isEmpty() && p0 >= 0)
        transform(static_cast<std::uint8_t*>(buffer), n, static_cast<std::uint32_t>(p0));
    return n;
}

std::int32_t GTVBStream::write(const void* buffer, std::int32_t count) {
    if (count <= 0 || key_.isEmpty())
        return inner_.write(buffer, count);
    const std::int32_t p0 = inner_.tell();
    scratch_.assign(static_cast<const std::uint8_t*>(buffer), static_cast<const std::uint8_t*>(buffer) + count);
    transform(scratch_.data(), count, static_cast<std::uint32_t>(p0 < 0 ? 0 : p0));
    return inner_.write(scratch_.data(), count);
}
