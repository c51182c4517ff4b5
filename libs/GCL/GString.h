// GString, the one byte string of the system, and GStringVector.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GVector.h"

class GStream;
class GStringVector;

// A byte text with an explicit length, always followed by a zero byte so that it can be handed to
// system calls. The buffer is a power of two in size (see reserve). Copies are deep.
class GString {
public:
    // Empty text with room for 31 characters (capacity 32).
    GString();
    GString(const GString& other);
    // Copy of a zero-terminated text; null gives "".
    GString(const char* text);
    // Decimal texts by "%d" and "%u"; built by format, so their capacity is at least 1024.
    explicit GString(int value);
    explicit GString(unsigned int value);
    // "%.*f" with the precision when it is 0 or more, "%f" when it is negative.
    GString(double value, int precision);
    virtual ~GString();

    // Makes room for n characters plus the terminator. The capacity becomes the smallest power of
    // two above n when it is smaller; a buffer above 128 bytes that is more than twice that size
    // shrinks to it. Throws GExNoMemory when the buffer cannot be obtained (the text is kept).
    void reserve(int32_t n);

    GString& assign(const GString& other);
    // null gives "".
    GString& assign(const char* text);
    // Exactly count bytes (zero bytes included), then the terminator.
    GString& assign(const char* bytes, int32_t count);
    GString& operator=(const GString& other) { return assign(other); }
    GString& operator=(const char* text) { return assign(text); }

    GString& append(const GString& other);
    GString& append(const char* text);
    GString& operator+=(const GString& other) { return append(other); }
    GString& operator+=(const char* text) { return append(text); }
    void clear();
    // Inserts ch before pos; positions outside 0..length are ignored (pos == length appends).
    void insert(int32_t pos, char ch);

    const char* c_str() const { return data_; }
    const char* data() const { return data_; }
    int32_t length() const { return length_; }
    int32_t capacity() const { return capacity_; }
    bool isEmpty() const { return length_ == 0; }

    // The character at pos; callers keep pos inside the text.
    char at(int32_t pos) const { return data_[pos]; }
    // Up to len characters from pos; len -1 (or beyond the end) means up to the end. A start
    // outside the text gives "".
    GString substring(int32_t pos, int32_t len = -1) const;
    GString left(int32_t n) const;
    // The last n characters; the whole text when n is not smaller than the length.
    GString right(int32_t n) const;

    // First position at or after pos where pattern occurs; -1 for a negative pos, an empty
    // pattern or no occurrence.
    int32_t find(const GString& pattern, int32_t pos = 0) const;
    // Last position where pattern occurs; -1 when it is empty, longer than the text or absent.
    int32_t findLast(const GString& pattern) const;

    // The pieces between occurrences of separator; an empty text gives none and a separator at the
    // very end adds no empty piece after it.
    GStringVector split(const GString& separator) const;
    // A copy with every non-overlapping occurrence of pattern (left to right) replaced.
    GString replaceAll(const GString& pattern, const GString& replacement) const;
    // In place: each backslash followed by "n" becomes a line feed.
    void unescapeNewlines();

    // Unsigned byte-wise comparison; on an equal common part the shorter text is smaller.
    int compare(const GString& other) const;
    int compare(const char* text) const;
    int compareNoCase(const GString& other) const;

    // Copies mapped byte by byte by the C library's case conversion.
    GString toLower() const;
    GString toUpper() const;
    // The leading number as atol/atof read it (0 without digits); always true. The int form
    // saturates at the limits of 32 bits.
    bool toLong(long& out) const;
    bool toLong(int& out) const;
    bool toDouble(double& out) const;

    // Replaces the content by printf-style formatted text; the capacity is at least 1024 after it.
    GString& format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    GString& vformat(const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));

    // Replaces the content by the whole file; false (content unchanged) when the path is not an
    // existing file, the file is empty or cannot be read completely.
    [[nodiscard]] bool loadFromFile(const GString& path);
    // A 32-bit little-endian length, then the bytes; true when both writes were complete.
    [[nodiscard]] bool write(GStream& stream) const;
    // The counterpart of write; on a short read or a bad length the text becomes "" and false.
    [[nodiscard]] bool read(GStream& stream);

private:
    void adopt(char* buffer, int32_t cap);
    char* data_;
    int32_t capacity_;
    int32_t length_;
};

GString operator+(const GString& a, const GString& b);
GString operator+(const char* a, const GString& b);
GString operator+(const GString& a, const char* b);

bool operator==(const GString& a, const GString& b);
bool operator!=(const GString& a, const GString& b);
// A null text is neither equal nor unequal to any string: both give false.
bool operator==(const GString& a, const char* b);
bool operator==(const char* a, const GString& b);
bool operator!=(const GString& a, const char* b);
// compare() < 0: the order of every map keyed by GString.
bool operator<(const GString& a, const GString& b);

// A vector of strings, owned by value.
class GStringVector : public GVector<GString> {
public:
    using GVector<GString>::GVector;
    GStringVector() = default;
    GStringVector(const GStringVector&) = default;
    GStringVector(GStringVector&&) = default;
    GStringVector& operator=(const GStringVector&) = default;
    GStringVector& operator=(GStringVector&&) = default;
    virtual ~GStringVector() = default;

    // All elements with separator between neighbours; "" for an empty vector.
    GString join(const GString& separator) const;
    // Some element has exactly these bytes.
    bool contains(const GString& text) const;
};
