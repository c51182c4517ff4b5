// The TVB scrambling stream: a GStream filter that scrambles bytes by their file position.
#pragma once
#include "libs/GCL/GStream.h"
#include "libs/GCL/GString.h"

#include <cstdint>
#include <vector>

// stored(p) = K[p mod L] XOR (NOT plain(p)) XOR M(p), M(p) = bits 8..15 of p x p (unsigned 32-bit).
// The transformation is its own inverse. It is a container convention, not protection: anyone who
// looks at the format can undo it, and it hides nothing.
class GTVBStream : public GStream {
public:
    // Wraps `inner` (not owned) with the key; bytes below startOffset pass unchanged.
    GTVBStream(GStream& inner, const GString& key, std::uint8_t accessMode = 0);

    [[nodiscard]] bool seek(std::int32_t offset, int origin) override { return inner_.seek(offset, origin); }
    std::int32_t tell() override { return inner_.tell(); }
    int getByte() override { return inner_.getByte(); }
    int putByte(int value) override { return inner_.putByte(value); }
    std::int32_t read(void* buffer, std::int32_t count) override;
    std::int32_t write(const void* buffer, std::int32_t count) override;
    [[nodiscard]] bool setSize(std::int32_t size) override { return inner_.setSize(size); }
    bool hasError() override { return inner_.hasError(); }
    bool isEof() override { return inner_.isEof(); }
    bool flush() override { return inner_.flush(); }

    // M(p): bits 8 to 15 of p x p in unsigned 32-bit arithmetic, from the running square.
    std::uint8_t mask(std::uint32_t position);
    // Transforms n bytes that stand at file offset p0, in place.
    void transform(std::uint8_t* bytes, std::int32_t n, std::uint32_t p0);

    std::uint32_t startOffset = 0;

private:
    GStream& inner_;
    GString key_;
    std::uint32_t squareIndex_ = 0;
    std::uint32_t squareValue_ = 0;
    std::vector<std::uint8_t> keyStream_; // the key repeated
    std::vector<std::uint8_t> scratch_;   // the scrambled copy of one write
};
