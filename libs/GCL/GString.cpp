// GString and GStringVector.
#include "libs/GCL/GString.h"

#include <bit>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "libs/GCL/GFileStream.h"
#include "libs/GCL/GStream.h"
#include "libs/GCL/GSysUtils.h"

namespace {

// Largest buffer a string may have: the capacity is a positive 32-bit power of two.
constexpr int32_t kMaxCapacity = int32_t(1) << 30;

// Smallest power of two that is at least n + 1 (0 -> 1, 31 -> 32, 32 -> 64, 1023 -> 1024).
int32_t powerOfTwoFor(int32_t n) {
    // Negative sizes, and sizes whose buffer would pass 2^30 bytes, throw GExNoMemory, so no
    // capacity ever exceeds kMaxCapacity.
    if (n < 0 || n >= kMaxCapacity)
        throw GExNoMemory();
    // The +1 keeps room for the terminating zero: n = 100 asks for 101 bytes and gets 128, while n
    // = 2^30 - 1 gets exactly 2^30.
    return int32_t(std::bit_ceil(uint32_t(n) + 1));
}

char* allocate(int32_t size) {
    // A failed malloc throws instead of answering null, so callers never test the pointer.
    char* p = static_cast<char*>(std::malloc(size_t(size)));
    if (!p)
        throw GExNoMemory();
    return p;
}

int32_t textLength(const char* text) {
    // A text of 2^30 bytes or more throws here, so every length fits int32_t and can later be
    // reserved.
    size_t n = std::strlen(text);
    if (n >= size_t(kMaxCapacity))
        throw GExNoMemory();
    return int32_t(n);
}

} // namespace

// The default string owns a 32-byte buffer that holds only the terminator.
GString::GString() : data_(allocate(32)), capacity_(32), length_(0) {
    data_[0] = 0;
}

// These constructors start with no buffer; reserve's realloc of a null pointer then works as
// malloc.
GString::GString(const GString& other) : data_(nullptr), capacity_(0), length_(0) {
    assign(other);
}

GString::GString(const char* text) : data_(nullptr), capacity_(0), length_(0) {
    assign(text);
}

GString::GString(int value) : data_(nullptr), capacity_(0), length_(0) {
    format("%d", value);
}

GString::GString(unsigned int value) : data_(nullptr), capacity_(0), length_(0) {
    format("%u", value);
}

// A negative precision falls back to %f's six decimals.
GString::GString(double value, int precision) : data_(nullptr), capacity_(0), length_(0) {
    if (precision >= 0)
        format("%.*f", precision, value);
    else
        format("%f", value);
}

GString::~GString() {
    std::free(data_);
}

// Frees the old buffer and takes ownership of the new one; length_ is left to the caller.
void GString::adopt(char* buffer, int32_t cap) {
    std::free(data_);
    data_ = buffer;
    capacity_ = cap;
}

void GString::reserve(int32_t n) {
    // A buffer that is large enough is kept unless it is over 128 bytes and more than twice the
    // need: capacity 1024 with reserve(10) shrinks to 16, capacity 64 stays.
    const int32_t b = powerOfTwoFor(n);
    if (capacity_ >= b && !(capacity_ > 128 && capacity_ > 2 * b))
        return;
    // On failure realloc leaves the old buffer in place, and the string keeps owning it.
    char* p = static_cast<char*>(std::realloc(data_, size_t(b)));
    if (!p)
        throw GExNoMemory();
    data_ = p;
    capacity_ = b;
    // A shrink below the old text cuts it; the caller is about to replace it, but the string stays
    // terminated in between.
    if (length_ >= capacity_)
        length_ = capacity_ - 1;
    data_[length_] = 0;
}

GString& GString::assign(const GString& other) {
    // Self-assignment is a no-op, so the overlap check below never copies a string onto itself.
    if (&other == this)
        return *this;
    return assign(other.data_, other.length_);
}

GString& GString::assign(const char* text) {
    if (!text)
        return assign("", 0);
    return assign(text, textLength(text));
}

GString& GString::assign(const char* bytes, int32_t count) {
    if (count < 0 || !bytes)
        count = 0;
    // The bytes may lie inside our own buffer, which reserve may move or shrink.
    if (data_ && bytes >= data_ && bytes < data_ + capacity_) {
        // Copying through a temporary keeps the source bytes alive while this buffer is replaced.
        GString copy;
        copy.assign(bytes, count);
        return assign(copy);
    }
    reserve(count);
    if (count > 0)
        std::memcpy(data_, bytes, size_t(count));
    length_ = count;
    data_[length_] = 0;
    return *this;
}

GString& GString::append(const GString& other) {
    const int32_t add = other.length_;
    if (add == 0)
        return *this;
    // Checked before the addition reaches reserve: length 2^30 - 1 plus one byte throws instead of
    // overflowing.
    if (int64_t(length_) + add >= kMaxCapacity)
        throw GExNoMemory();
    reserve(length_ + add);
    // other may be this string: its bytes are read after the buffer was grown.
    std::memmove(data_ + length_, other.data_, size_t(add));
    length_ += add;
    data_[length_] = 0;
    return *this;
}

GString& GString::append(const char* text) {
    if (!text || !*text)
        return *this;
    // A text inside our own buffer is copied first, because reserve may move or free it.
    if (data_ && text >= data_ && text < data_ + capacity_)
        return append(GString(text));
    const int32_t add = textLength(text);
    if (int64_t(length_) + add >= kMaxCapacity)
        throw GExNoMemory();
    reserve(length_ + add);
    std::memcpy(data_ + length_, text, size_t(add));
    length_ += add;
    data_[length_] = 0;
    return *this;
}

void GString::clear() {
    assign("", 0);
}

void GString::insert(int32_t pos, char ch) {
    // A position outside 0..length_ is ignored silently.
    if (pos < 0 || pos > length_)
        return;
    reserve(length_ + 1);
    // Shifts the tail one byte right; the terminator is written again afterwards.
    std::memmove(data_ + pos + 1, data_ + pos, size_t(length_ - pos));
    data_[pos] = ch;
    ++length_;
    data_[length_] = 0;
}

GString GString::substring(int32_t pos, int32_t len) const {
    GString result;
    // A bad position, or a length below -1, gives an empty string; -1 means up to the end, and
    // "hello".substring(1, 10) clamps to "ello".
    if (pos < 0 || pos > length_ || len < -1)
        return result;
    int32_t rest = length_ - pos;
    if (len == -1 || len > rest)
        len = rest;
    result.assign(data_ + pos, len);
    return result;
}

GString GString::left(int32_t n) const {
    if (n < 0)
        return GString();
    return substring(0, n);
}

GString GString::right(int32_t n) const {
    // Asking for the whole length or more copies the whole string.
    if (n >= length_)
        return *this;
    if (n <= 0)
        return GString();
    return substring(length_ - n, n);
}

int32_t GString::find(const GString& pattern, int32_t pos) const {
    const int32_t m = pattern.length_;
    // An empty pattern, or a negative start, finds nothing; bytes are compared exactly, so case
    // matters.
    if (pos < 0 || m == 0)
        return -1;
    for (int32_t i = pos; i <= length_ - m; ++i)
        if (std::memcmp(data_ + i, pattern.data_, size_t(m)) == 0)
            return i;
    return -1;
}

int32_t GString::findLast(const GString& pattern) const {
    const int32_t m = pattern.length_;
    if (m == 0 || m > length_)
        return -1;
    // Scans backwards from the last position where the pattern still fits.
    for (int32_t i = length_ - m; i >= 0; --i)
        if (std::memcmp(data_ + i, pattern.data_, size_t(m)) == 0)
            return i;
    return -1;
}

GStringVector GString::split(const GString& separator) const {
    GStringVector pieces;
    // No separator at the end gives no trailing empty piece: "a,b," splits into "a" and "b", but
    // ",a" gives "" and "a"; an empty separator never matches, so the whole string comes back as
    // one piece.
    if (length_ == 0)
        return pieces;
    int32_t pos = 0;
    for (int32_t at = find(separator, 0); at >= 0; at = find(separator, pos)) {
        pieces.push_back(substring(pos, at - pos));
        pos = at + separator.length_;
    }
    if (pos < length_)
        pieces.push_back(substring(pos));
    return pieces;
}

GString GString::replaceAll(const GString& pattern, const GString& replacement) const {
    if (pattern.length_ == 0)
        return *this;
    GString result;
    int32_t pos = 0;
    // Matches are taken from the left without overlap: replacing "aa" with "b" in "aaa" gives
    // "ba".
    for (int32_t at = find(pattern, 0); at >= 0; at = find(pattern, pos)) {
        result.append(substring(pos, at - pos));
        result.append(replacement);
        pos = at + pattern.length_;
    }
    result.append(substring(pos));
    return result;
}

void GString::unescapeNewlines() {
    // Each backslash followed by 'n' becomes a newline character.
    assign(replaceAll("\\n", "\n"));
}

static int compareBytes(const char* a, size_t na, const char* b, size_t nb) {
    // memcmp orders by unsigned bytes; when one string is a prefix of the other, the shorter sorts
    // first, so "ab" < "abc".
    const size_t common = na < nb ? na : nb;
    const int c = common ? std::memcmp(a, b, common) : 0;
    if (c != 0)
        return c;
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

int GString::compare(const GString& other) const {
    return compareBytes(data_, size_t(length_), other.data_, size_t(other.length_));
}

int GString::compare(const char* text) const {
    if (!text)
        text = "";
    return compareBytes(data_, size_t(length_), text, std::strlen(text));
}

int GString::compareNoCase(const GString& other) const {
    // Both sides are lowered byte by byte in the current C locale before comparing.
    return toLower().compare(other.toLower());
}

GString GString::toLower() const {
    GString result(*this);
    for (int32_t i = 0; i < result.length_; ++i)
        result.data_[i] = char(std::tolower(static_cast<unsigned char>(result.data_[i])));
    return result;
}

GString GString::toUpper() const {
    GString result(*this);
    for (int32_t i = 0; i < result.length_; ++i)
        result.data_[i] = char(std::toupper(static_cast<unsigned char>(result.data_[i])));
    return result;
}

bool GString::toLong(long& out) const {
    // strtol skips leading spaces and reads the digits; text without digits yields 0, and the
    // answer is true in every case.
    out = std::strtol(data_, nullptr, 10);
    return true;
}

bool GString::toLong(int& out) const {
    long value = std::strtol(data_, nullptr, 10);
    // Clamped to int: on a 64-bit long, "3000000000" gives INT_MAX.
    out = value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : int(value));
    return true;
}

bool GString::toDouble(double& out) const {
    out = std::strtod(data_, nullptr);
    return true;
}

GString& GString::format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vformat(fmt, args);
    va_end(args);
    return *this;
}

GString& GString::vformat(const char* fmt, va_list args) {
    if (!fmt)
        fmt = "";
    // Format into a fresh buffer: the format or an argument may point into our own text.
    int32_t cap = capacity_;
    // 1024 bytes. The current capacity is reused only between 1024 and 2048 bytes: a capacity of
    // 32 or of 4096 becomes 1024.
    int32_t want = powerOfTwoFor(1023);
    if (cap < want || (cap > 128 && cap > 2 * want))
        cap = want;
    char* buffer = allocate(cap);
    va_list copy;
    va_copy(copy, args);
    // args is copied because a second pass may need it; vsnprintf answers the full length that was
    // needed.
    int n = std::vsnprintf(buffer, size_t(cap), fmt, copy);
    va_end(copy);
    if (n >= cap) {
        // Longer than the usual 1023 characters: grow to fit instead of cutting the text.
        std::free(buffer);
        if (n >= kMaxCapacity) {
            throw GExNoMemory();
        }
        // The second pass gets an exact fit: 1500 characters need 1501 bytes and get a 2048-byte
        // buffer.
        cap = powerOfTwoFor(n);
        buffer = allocate(cap);
        va_copy(copy, args);
        n = std::vsnprintf(buffer, size_t(cap), fmt, copy);
        va_end(copy);
    }
    if (n < 0 || n >= cap)
        n = 0; // an encoding error: an empty text rather than a half-written one
    buffer[n] = 0;
    adopt(buffer, cap);
    length_ = n;
    return *this;
}

bool GString::loadFromFile(const GString& path) {
    // A missing file answers false and leaves the string unchanged.
    if (!fileExists(path))
        return false;
    try {
        GFileStream file(path, 0, 0);
        if (!file.seek(0, 2))
            return false;
        const int32_t size = file.tell();
        // Empty or oversized files are refused too, so the string changes only when the whole
        // content is read.
        if (size <= 0 || !file.seek(0, 0) || size >= kMaxCapacity)
            return false;
        GString content;
        content.reserve(size);
        // Reads straight into the reserved buffer; a short read leaves this string untouched.
        if (file.read(content.data_, size) != size)
            return false;
        content.length_ = size;
        content.data_[size] = 0;
        assign(content);
        return true;
    } catch (const GExFileStreamError&) {
        return false;
    }
}

bool GString::write(GStream& stream) const {
    // A 4-byte little-endian length, then the bytes with no terminator: "abc" becomes 03 00 00 00
    // 'a' 'b' 'c'.
    const uint32_t n = uint32_t(length_);
    const unsigned char len[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    if (stream.write(len, 4) != 4)
        return false;
    return length_ == 0 || stream.write(data_, length_) == length_;
}

bool GString::read(GStream& stream) {
    unsigned char len[4];
    if (stream.read(len, 4) != 4) {
        // Any failed read leaves the string empty, never half filled.
        clear();
        return false;
    }
    const int32_t n = int32_t(uint32_t(len[0]) | uint32_t(len[1]) << 8 | uint32_t(len[2]) << 16 |
                              uint32_t(len[3]) << 24);
    // A length with its top bit set reads as negative and is refused.
    if (n < 0 || n >= kMaxCapacity) {
        clear();
        return false;
    }
    // The length comes from outside: grow with the data actually read, never by the claim alone.
    constexpr int32_t kChunk = 1 << 20;
    GString content;
    int32_t got = 0;
    while (got < n) {
        const int32_t step = n - got < kChunk ? n - got : kChunk;
        // The buffer grows at most 1 MiB ahead of the data received, so a claimed 1 GiB on a short
        // stream fails after its first chunk.
        content.reserve(got + step);
        const int32_t r = stream.read(content.data_ + got, step);
        if (r != step) {
            clear();
            return false;
        }
        got += step;
        content.length_ = got;
        content.data_[got] = 0;
    }
    // The string is replaced only after all n bytes arrived.
    assign(content);
    return true;
}

GString operator+(const GString& a, const GString& b) {
    GString result(a);
    result.append(b);
    return result;
}

GString operator+(const char* a, const GString& b) {
    GString result(a);
    result.append(b);
    return result;
}

GString operator+(const GString& a, const char* b) {
    GString result(a);
    result.append(b);
    return result;
}

bool operator==(const GString& a, const GString& b) {
    // Compares lengths and raw bytes, so embedded zeros count.
    return a.length() == b.length() && std::memcmp(a.data(), b.data(), size_t(a.length())) == 0;
}

bool operator!=(const GString& a, const GString& b) {
    return !(a == b);
}

bool operator==(const GString& a, const char* b) {
    // A null text never equals a string.
    return b && a.compare(b) == 0;
}

bool operator==(const char* a, const GString& b) {
    return b == a;
}

bool operator!=(const GString& a, const char* b) {
    return b && a.compare(b) != 0;
}

bool operator<(const GString& a, const GString& b) {
    return a.compare(b) < 0;
}

GString GStringVector::join(const GString& separator) const {
    // An empty vector joins to ""; "a" and "b" with "," give "a,b".
    GString result("");
    for (size_t i = 0; i < size(); ++i) {
        if (i > 0)
            result.append(separator);
        result.append((*this)[i]);
    }
    return result;
}

bool GStringVector::contains(const GString& text) const {
    // A linear scan with exact, case-sensitive equality.
    for (const GString& s : *this)
        if (s == text)
            return true;
    return false;
}
