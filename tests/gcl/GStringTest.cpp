// Tests of GString and GStringVector: the capacity rule, search, splitting, replacing, numbers and
// the stream form.
#include "libs/GCL/GString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "libs/GCL/GMemStream.h"
#include "tests/support/TestSupport.h"

namespace {

// Copies each piece using its stored length, so an empty piece stays an empty std::string and
// whole results compare as vectors.
std::vector<std::string> pieces(const GStringVector& v) {
    std::vector<std::string> out;
    for (const GString& s : v)
        out.emplace_back(s.c_str(), size_t(s.length()));
    return out;
}

} // namespace

TEST(GString, DefaultAndNullAreEmptyWithReadableBuffer) {
    GString empty;
    EXPECT_EQ(empty.length(), 0);
    // Even an empty GString holds a 32-byte buffer.
    EXPECT_EQ(empty.capacity(), 32);
    EXPECT_STREQ(empty.c_str(), "");
    // Building from a null pointer, or assigning one, gives an empty text whose c_str is still a
    // readable "".
    GString fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.length(), 0);
    EXPECT_STREQ(fromNull.c_str(), "");
    GString assignedNull("abc");
    assignedNull = static_cast<const char*>(nullptr);
    EXPECT_STREQ(assignedNull.c_str(), "");
}

TEST(GString, CapacityFollowsPowerOfTwoRuleWithShrinkHysteresis) {
    GString s;
    // 31 characters plus the terminator fit in 32 bytes. 32 characters need 33 bytes, so the next
    // power of two, 64, is used.
    s = std::string(31, 'a').c_str();
    EXPECT_EQ(s.capacity(), 32);
    s = std::string(32, 'a').c_str();
    EXPECT_EQ(s.capacity(), 64);

    GString big;
    // reserve(4095) needs 4096 bytes. Assigning "x" needs only 2, and the buffer shrinks all the
    // way to 2.
    big.reserve(4095);
    EXPECT_EQ(big.capacity(), 4096);
    big = "x";
    EXPECT_EQ(big.capacity(), 2);
    EXPECT_STREQ(big.c_str(), "x");

    GString mid;
    // The same "x" leaves this 128-byte buffer as it is, unlike the 4096-byte one above.
    mid.reserve(127);
    EXPECT_EQ(mid.capacity(), 128);
    mid = "x";
    EXPECT_EQ(mid.capacity(), 128);

    // 1024 needs 1025 bytes: a 4096 buffer is not more than twice 2048, so it stays.
    GString keep;
    keep.reserve(4095);
    keep.reserve(1024);
    EXPECT_EQ(keep.capacity(), 4096);
    // 1023 needs exactly 1024 bytes, and 4096 is more than twice 1024, so the buffer drops to
    // 1024.
    keep.reserve(1023);
    EXPECT_EQ(keep.capacity(), 1024);
}

TEST(GString, FormattedTextsHaveAtLeast1024Bytes) {
    GString f;
    f.format("%d-%s", 7, "ab");
    EXPECT_STREQ(f.c_str(), "7-ab");
    EXPECT_EQ(f.length(), 4);
    // format and the number constructor GString(5) both give at least 1024 bytes of capacity, even
    // for a short result.
    EXPECT_GE(f.capacity(), 1024);
    EXPECT_GE(GString(5).capacity(), 1024);

    // A capacity between 1024 and 2048 is kept, a larger one shrinks to 1024.
    GString s;
    // reserve(2047) gives 2048 and reserve(8191) gives 8192, by the power-of-two rule.
    s.reserve(2047);
    s.format("x");
    EXPECT_EQ(s.capacity(), 2048);
    s.reserve(8191);
    s.format("x");
    EXPECT_EQ(s.capacity(), 1024);
}

TEST(GString, FormatLongerThanBufferKeepsWholeTextAndMayReferToItself) {
    std::string longText(3000, 'q');
    GString s;
    // The 3002-byte result exceeds the 1024-byte minimum, yet it is kept whole, with its
    // terminator at index 3002.
    s.format("<%s>", longText.c_str());
    EXPECT_EQ(s.length(), 3002);
    EXPECT_EQ(s.c_str()[3001], '>');
    EXPECT_EQ(s.c_str()[3002], 0);

    GString self("abc");
    // Both arguments point into the buffer that format overwrites. The result still joins two
    // copies of the old text.
    self.format("%s%s", self.c_str(), self.c_str());
    EXPECT_STREQ(self.c_str(), "abcabc");
}

TEST(GString, NumberConstructors) {
    struct Row {
        GString text;
        const char* expected;
    };
    // The second argument is the number of decimals: -1 gives six and 0 gives none. 2.5 with 0
    // decimals prints "2", not "3". The unsigned value keeps all its digits.
    const Row rows[] = {
        {GString(2.5, 2), "2.50"},
        {GString(2.5, -1), "2.500000"},
        {GString(2.5, 0), "2"},
        {GString(4294967295u), "4294967295"},
        {GString(-17), "-17"},
    };
    for (const Row& r : rows)
        EXPECT_STREQ(r.text.c_str(), r.expected);
}

TEST(GString, AssignKeepsEmbeddedZeroBytesAndSelfAppendWorks) {
    GString s;
    // The explicit length keeps the inner zero byte, and a terminator still follows the 3 bytes.
    s.assign("a\0b", 3);
    EXPECT_EQ(s.length(), 3);
    EXPECT_EQ(std::memcmp(s.c_str(), "a\0b\0", 4), 0);

    GString t("abcdefghijklmnopqrstuvwxyz0123456");
    // 33 characters sit in a 64-byte buffer. Holding 66 plus a terminator needs 128, so the buffer
    // grows while its own bytes are the source.
    t.append(t);
    EXPECT_EQ(t.length(), 66);
    EXPECT_EQ(std::string(t.c_str()), "abcdefghijklmnopqrstuvwxyz0123456abcdefghijklmnopqrstuvwxyz0123456");
    // The source points into t itself: offset 60 of the 66 bytes starts "123456".
    t.assign(t.c_str() + 60, 6);
    EXPECT_STREQ(t.c_str(), "123456");
    // The appended tail "456" also lies inside t's own buffer.
    t += t.c_str() + 3;
    EXPECT_STREQ(t.c_str(), "123456456");
}

TEST(GString, InsertAndPieces) {
    GString abc("abc");
    GString s(abc);
    // insert at the length appends, and at 0 it prepends. Past the length or at a negative index
    // it does nothing.
    s.insert(3, 'd');
    EXPECT_STREQ(s.c_str(), "abcd");
    s = abc;
    s.insert(4, 'd');
    EXPECT_STREQ(s.c_str(), "abc");
    s.insert(-1, 'd');
    EXPECT_STREQ(s.c_str(), "abc");
    s.insert(0, 'z');
    EXPECT_STREQ(s.c_str(), "zabc");

    // These calls clip to the text. A count over the length, or -1 in substring, reaches the end,
    // and a start past the end gives "".
    EXPECT_STREQ(abc.right(5).c_str(), "abc");
    EXPECT_STREQ(abc.right(2).c_str(), "bc");
    EXPECT_STREQ(abc.substring(1, -1).c_str(), "bc");
    EXPECT_STREQ(abc.substring(1, 99).c_str(), "bc");
    EXPECT_STREQ(abc.substring(1, 1).c_str(), "b");
    EXPECT_STREQ(abc.substring(9, 1).c_str(), "");
    EXPECT_STREQ(abc.left(2).c_str(), "ab");
    EXPECT_EQ(abc.at(2), 'c');
}

TEST(GString, FindAndFindLast) {
    struct Row {
        const char* text;
        const char* pattern;
        int pos; // -100: findLast
        int expected;
    };
    // find returns the first match at or after pos, or -1. An empty pattern, a negative start, a
    // start at the end or a pattern longer than the text all give -1. findLast of "aa" in "aaa" is
    // 1, the last start.
    const Row rows[] = {
        {"abcabc", "bc", 2, 4},
        {"abcabc", "bc", 0, 1},
        {"abcabc", "", 0, -1},
        {"abcabc", "a", -1, -1},
        {"abcabc", "abcabcd", 0, -1},
        {"abcabc", "c", 6, -1},
        {"a/b/", "/", -100, 3},
        {"x", "x", -100, 0},
        {"ab", "abc", -100, -1},
        {"abc", "", -100, -1},
        {"abcabc", "abc", -100, 3},
        {"aaa", "aa", -100, 1},
    };
    for (const Row& r : rows) {
        GString text(r.text);
        int got = r.pos == -100 ? text.findLast(r.pattern) : text.find(r.pattern, r.pos);
        EXPECT_EQ(got, r.expected) << r.text << " / " << r.pattern << " / " << r.pos;
    }
}

TEST(GString, SplitKeepsInnerEmptyPiecesButNoTrailingOne) {
    struct Row {
        const char* text;
        const char* sep;
        std::vector<std::string> expected;
    };
    // A separator at the very end adds no piece, but "," alone still gives one empty piece before
    // it. Empty text gives no pieces, and an empty separator leaves the text whole.
    const Row rows[] = {
        {"a,,b,", ",", {"a", "", "b"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {",", ",", {""}},
        {"", ",", {}},
        {"abc", "", {"abc"}},
        {"a::b::c", "::", {"a", "b", "c"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(pieces(GString(r.text).split(r.sep)), r.expected) << r.text;
}

TEST(GString, ReplaceAllAndUnescapeNewlines) {
    struct Row {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* expected;
    };
    // Matches are taken left to right without overlap, so "aaa" with "aa" becomes "ba". An empty
    // replacement deletes the pattern.
    const Row rows[] = {
        {"a,b,", ",", ";", "a;b;"},
        {",", ",", ";;", ";;"},
        {"aaa", "aa", "b", "ba"},
        {"&File &Open", "&", "", "File Open"},
        {"abc", "x", "y", "abc"},
        {"", "x", "y", ""},
    };
    for (const Row& r : rows)
        EXPECT_STREQ(GString(r.text).replaceAll(r.pattern, r.replacement).c_str(), r.expected) << r.text;

    // The two characters backslash and n become one newline, also at the very end.
    GString s("a\\nb");
    s.unescapeNewlines();
    EXPECT_STREQ(s.c_str(), "a\nb");
    GString atEnd("ab\\n");
    atEnd.unescapeNewlines();
    EXPECT_STREQ(atEnd.c_str(), "ab\n");
}

TEST(GString, ComparisonAndOrder) {
    // Order is byte by byte, with a prefix first, so "abc" sorts before "b" despite being longer.
    EXPECT_LT(GString("ab").compare(GString("abc")), 0);
    EXPECT_LT(GString("abc").compare(GString("b")), 0);
    EXPECT_GT(GString("b").compare("abc"), 0);
    EXPECT_EQ(GString("abc").compare("abc"), 0);
    // Bytes compare unsigned: a byte above 127 sorts after ASCII.
    EXPECT_LT(GString("a").compare(GString("\xe4")), 0);
    EXPECT_EQ(GString("ABC").compareNoCase(GString("abc")), 0);
    EXPECT_TRUE(GString("ab") < GString("abc"));
    EXPECT_FALSE(GString("b") < GString("abc"));

    GString withZero;
    withZero.assign("a\0b", 3);
    GString other;
    other.assign("a\0c", 3);
    // Equality looks at every stored byte, including those after an embedded zero.
    EXPECT_FALSE(withZero == other);
    EXPECT_TRUE(withZero != other);

    const char* none = nullptr;
    GString empty("");
    // Against a null pointer, == returns false in either order, and != returns false as well.
    EXPECT_FALSE(empty == none);
    EXPECT_FALSE(none == empty);
    EXPECT_FALSE(empty != none);
    EXPECT_TRUE(GString("x") == "x");
    EXPECT_TRUE("x" == GString("x"));
    EXPECT_TRUE(GString("x") != "X");
    EXPECT_STREQ((GString("a") + GString("b")).c_str(), "ab");
    EXPECT_STREQ(("a" + GString("b")).c_str(), "ab");
}

TEST(GString, CaseAndNumbers) {
    EXPECT_STREQ(GString("MiXed 1").toLower().c_str(), "mixed 1");
    EXPECT_STREQ(GString("MiXed 1").toUpper().c_str(), "MIXED 1");

    struct Row {
        const char* text;
        long asLong;
        double asDouble;
    };
    // Leading spaces and a sign are accepted and trailing text is ignored. Text with no number
    // gives 0, and every row still returns true.
    const Row rows[] = {
        {"  -42xyz", -42, -42.0},
        {"12.75", 12, 12.75},
        {"abc", 0, 0.0},
        {"", 0, 0.0},
        {"+7", 7, 7.0},
    };
    for (const Row& r : rows) {
        long l = 99;
        double d = 99;
        EXPECT_TRUE(GString(r.text).toLong(l));
        EXPECT_TRUE(GString(r.text).toDouble(d));
        EXPECT_EQ(l, r.asLong) << r.text;
        EXPECT_DOUBLE_EQ(d, r.asDouble) << r.text;
    }
    // The int overload clamps 99999999999 to 2147483647 and still returns true.
    int i = 0;
    EXPECT_TRUE(GString("99999999999").toLong(i));
    EXPECT_EQ(i, 2147483647);
}

TEST(GStringVector, JoinAndContains) {
    GStringVector v;
    // An empty vector joins to "". An empty element still gets a separator on each side, and
    // contains matches case exactly.
    EXPECT_STREQ(v.join(", ").c_str(), "");
    EXPECT_FALSE(v.contains("a"));
    v.push_back("a");
    v.push_back("");
    v.push_back("b");
    EXPECT_STREQ(v.join(", ").c_str(), "a, , b");
    EXPECT_TRUE(v.contains("b"));
    EXPECT_TRUE(v.contains(""));
    EXPECT_FALSE(v.contains("B"));
}

TEST(GString, StreamRoundTripAndShortRead) {
    uint8_t block[32] = {};
    {
        GMemStream out(block, sizeof block, 1);
        EXPECT_TRUE(GString("hello").write(out));
        EXPECT_TRUE(GString("").write(out));
        EXPECT_EQ(out.tell(), 4 + 5 + 4);
    }
    // Each text is stored as a 4-byte little-endian length followed by its bytes, with no
    // terminator. That is 4 + 5 bytes for "hello" and 4 for "".
    const uint8_t expected[] = {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(block, expected, sizeof expected), 0);

    GMemStream in(block, sizeof block, 0);
    GString a("junk"), b("junk");
    // Each read replaces the old "junk" entirely.
    EXPECT_TRUE(a.read(in));
    EXPECT_TRUE(b.read(in));
    EXPECT_STREQ(a.c_str(), "hello");
    EXPECT_STREQ(b.c_str(), "");

    // The data end inside the promised length.
    GMemStream cut(block, 7, 0);
    GString c("junk");
    EXPECT_FALSE(c.read(cut));
    EXPECT_STREQ(c.c_str(), "");

    // A negative length and a huge one are refused without reserving memory for them.
    uint8_t bad[8] = {0xff, 0xff, 0xff, 0xff, 'x'};
    GMemStream negative(bad, sizeof bad, 0);
    EXPECT_FALSE(c.read(negative));
    uint8_t huge[8] = {0x00, 0x00, 0x00, 0x3f, 'x'};
    GMemStream claim(huge, sizeof huge, 0);
    EXPECT_FALSE(c.read(claim));
    EXPECT_STREQ(c.c_str(), "");

    // A block too small for the text: the write is reported as failed.
    uint8_t tiny[6];
    GMemStream small(tiny, sizeof tiny, 1);
    // Six bytes hold the length and only 2 of the 5 text bytes.
    EXPECT_FALSE(GString("hello").write(small));
}

TEST(GString, LoadFromFile) {
    pmtest::ScratchDir dir;
    const std::string bytes("ab\0cd\n", 6);
    const std::string path = dir.write("t.bin", bytes);
    GString s("old");
    // The whole file, zero byte and newline included, replaces "old".
    ASSERT_TRUE(s.loadFromFile(path.c_str()));
    EXPECT_EQ(std::string(s.c_str(), size_t(s.length())), bytes);

    const std::string empty = dir.write("empty.txt", "");
    GString kept("old");
    // An empty file, a missing path and a folder all return false and leave the text as it was.
    EXPECT_FALSE(kept.loadFromFile(empty.c_str()));
    EXPECT_FALSE(kept.loadFromFile(dir.file("missing").c_str()));
    EXPECT_FALSE(kept.loadFromFile(dir.path().c_str()));
    EXPECT_STREQ(kept.c_str(), "old");
}
