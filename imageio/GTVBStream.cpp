// The TVB scrambling stream: a GStream filter that scrambles bytes by their file position.
#include "imageio/GTVBStream.h"

#include <vector>

GTVBStream::GTVBStream(GStream& inner, const GString& key, std::uint8_t accessMode)
    : GStream(accessMode), inner_(inner), key_(key) {}

// Returns bits 8 to 15 of p squared, kept in squareValue_'s width. It steps forward from the last
// position by adding odd numbers, and restarts from 0 when asked for an earlier one, so sequential
// reads cost one step per byte. E.g. p = 20: 400 >> 8 = 1.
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
    const auto* key = reinterpret_cast<const std::uint8_t*>(key_.data());
    const std::uint32_t keyLength = static_cast<std::uint32_t>(key_.length());
    if (keyLength == 0)
        return;
    // The key index starts at p0 modulo the key length, so each file position uses the same key
    // byte however the reads are split.
    std::uint32_t k = p0 % keyLength;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t p = p0 + static_cast<std::uint32_t>(i);
        // Bytes before startOffset pass through unchanged, though k still advances for them.
        if (p >= startOffset)
            bytes[i] = static_cast<std::uint8_t>(key[k] ^ static_cast<std::uint8_t>(~bytes[i]) ^ mask(p));
        if (++k == keyLength)
            k = 0;
    }
}

std::int32_t GTVBStream::read(void* buffer, std::int32_t count) {
    const std::int32_t p0 = inner_.tell();
    const std::int32_t n = inner_.read(buffer, count);
    // The position is taken before the read so the scrambling follows file offsets; a negative
    // tell leaves the bytes as read.
    if (n > 0 && !key_.isEmpty() && p0 >= 0)
        transform(static_cast<std::uint8_t*>(buffer), n, static_cast<std::uint32_t>(p0));
    return n;
}

std::int32_t GTVBStream::write(const void* buffer, std::int32_t count) {
    if (count <= 0 || key_.isEmpty())
        return inner_.write(buffer, count);
    const std::int32_t p0 = inner_.tell();
    // The caller's buffer is const, so a copy is scrambled and written; a negative tell is treated
    // as position 0.
    std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(buffer),
                                   static_cast<const std::uint8_t*>(buffer) + count);
    transform(copy.data(), count, static_cast<std::uint32_t>(p0 < 0 ? 0 : p0));
    return inner_.write(copy.data(), count);
}
