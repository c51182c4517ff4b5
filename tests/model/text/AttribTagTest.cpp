// Attribute sets and text tags: merging, their stream forms and the list helpers.
#include "model/text/AttribTag.h"
#include "model/text/TextTag.h"

#include "libs/GCL/GMemStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A writable memory stream over its own block.
struct MemFile {
    std::vector<uint8_t> block = std::vector<uint8_t>(4096);
    // block is declared before s, so it is built first and s receives a pointer into memory that
    // already exists.
    GMemStream s{block.data(), int32_t(block.size()), 2};
};

// A read-only stream over a copy of the bytes.
struct ReadFile {
    explicit ReadFile(const std::string &bytes) : block(bytes.begin(), bytes.end()) {}
    std::vector<uint8_t> block;
    // Same order as in MemFile; the copied bytes outlive the stream reading them.
    GMemStream s{block.data(), int32_t(block.size()), 0};
};

// Takes tell() as the length written, seeks to the start and reads it back; the position ends at
// the end of the data again, so later writes append.
std::string bytesOf(GMemStream &s)
{
    const int32_t end = s.tell();
    std::string out(std::size_t(end), '\0');
    EXPECT_TRUE(s.seek(0, 0));
    EXPECT_EQ(s.read(out.data(), end), end);
    return out;
}

// A null face leaves the strings map without entries.
AttribTag make(std::initializer_list<std::pair<TextAttribId, int>> ints, const char *face = nullptr)
{
    AttribTag a;
    for (auto [id, v] : ints)
        a.ints[id] = v;
    if (face)
        a.strings[kTextAttribFace] = face;
    return a;
}

} // namespace

TEST(AttribTagTest, MergeOverwriteAndRemoveEqual)
{
    AttribTag a = make({{kTextAttribBold, 1}});
    const AttribTag full = make({{kTextAttribSize, 12}, {kTextAttribBold, 0}, {kTextAttribItalic, 0},
                                 {kTextAttribUnderline, 0}, {kTextAttribStrikeout, 0}},
                                "Arial");
    // a keeps its own bold entry and gains the rest; both calls are expected to return 6, the size
    // of a complete set.
    EXPECT_EQ(a.mergeMissing(full), 6);
    EXPECT_EQ(a.ints[kTextAttribBold], 1) << "existing entries stay";
    EXPECT_TRUE(a.isComplete());

    AttribTag b = make({{kTextAttribBold, 1}});
    EXPECT_EQ(b.overwrite(full), 6);
    EXPECT_EQ(b.ints[kTextAttribBold], 0) << "other's entries replace";

    AttribTag c = make({{kTextAttribBold, 1}, {kTextAttribSize, 12}}, "Arial");
    // Size is equal and goes; bold differs and stays; "arial" differs from "Arial" in case, so the
    // face stays.
    c.removeEqual(make({{kTextAttribBold, 0}, {kTextAttribSize, 12}}, "arial"));
    EXPECT_EQ(c, make({{kTextAttribBold, 1}}, "Arial")) << "only equal values go; texts compare exactly";
}

TEST(AttribTagTest, StreamFormIsLittleEndianInIdOrder)
{
    AttribTag a = make({{kTextAttribItalic, 1}, {kTextAttribSize, 0x01020304}}, "Ab");
    MemFile f;
    GMemStream &s = f.s;
    ASSERT_TRUE(a.writeToStream(s));
    // Each int entry is an id byte and a 32-bit little-endian value; each string entry is an id
    // byte, a 32-bit length and the characters.
    const std::string expect = std::string("\x02\x00\x00\x00", 4) +      // two ints
                               std::string("\x02\x04\x03\x02\x01", 5) +  // size first
                               std::string("\x0b\x01\x00\x00\x00", 5) +  // then italic
                               std::string("\x01\x00\x00\x00", 4) +      // one string
                               std::string("\x01\x02\x00\x00\x00" "Ab", 7);
    EXPECT_EQ(bytesOf(s), expect);

    ASSERT_TRUE(s.seek(0, 0));
    // back starts with a bold entry that a does not have; reading must drop it.
    AttribTag back = make({{kTextAttribBold, 1}});
    ASSERT_TRUE(back.readFromStream(s));
    EXPECT_EQ(back, a) << "reading empties the maps first";

    MemFile empty;
    ASSERT_TRUE(AttribTag().writeToStream(empty.s));
    // Eight zero bytes are the two 32-bit counts, ints then strings.
    EXPECT_EQ(bytesOf(empty.s), std::string(8, '\0')) << "maps without entries are zero counts";
}

TEST(AttribTagTest, ShortOrDamagedStreamsFail)
{
    AttribTag a = make({{kTextAttribBold, 1}}, "Face");
    MemFile f;
    ASSERT_TRUE(a.writeToStream(f.s));
    const std::string bytes = bytesOf(f.s);
    // Every prefix, the empty one included, must fail, so no partial read reports success.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        ReadFile part(bytes.substr(0, cut));
        AttribTag back;
        EXPECT_FALSE(back.readFromStream(part.s)) << "cut at " << cut;
    }
    // A string length far beyond the data is refused without reading it.
    ReadFile huge(std::string(4, '\0') + std::string("\x01\x00\x00\x00\x01\xff\xff\xff\x7f", 9));
    // The stream holds only 13 bytes, yet the length field reads 0x7FFFFFFF.
    AttribTag back;
    EXPECT_FALSE(back.readFromStream(huge.s));
}

TEST(TextTagTest, StreamRoundTripWithAndWithoutAttributes)
{
    TextTag plain('x');
    plain.width = 7;
    plain.height = -2;
    TextTag head(TextTag::kLineEnd, "Liberation Sans", 24);
    MemFile f;
    GMemStream &s = f.s;
    ASSERT_TRUE(plain.writeToStream(s));
    // The character byte, width 7 and height -2 as 32-bit little-endian values, then a zero byte
    // because the tag has no attribute set.
    EXPECT_EQ(bytesOf(s), std::string("x\x07\x00\x00\x00\xfe\xff\xff\xff\x00", 10));
    // head is appended behind plain, since bytesOf left the position at the end.
    ASSERT_TRUE(head.writeToStream(s));
    ASSERT_TRUE(s.seek(0, 0));

    TextTag a(0), b(0);
    ASSERT_TRUE(a.readFromStream(s));
    ASSERT_TRUE(b.readFromStream(s));
    EXPECT_EQ(a.character, 'x');
    EXPECT_EQ(a.width, 7);
    EXPECT_EQ(a.height, -2);
    EXPECT_EQ(a.attributes, nullptr);
    ASSERT_NE(b.attributes, nullptr);
    EXPECT_EQ(*b.attributes, *head.attributes);
    // The constructor with face and size gives the complete six-entry set, and it survives the
    // round trip.
    EXPECT_EQ(b.attributes->count(), 6);
    EXPECT_EQ(b.attributes->strings[kTextAttribFace], "Liberation Sans");
}

TEST(TextTagTest, ListHelpers)
{
    // Only head gets an attribute set; b and c are plain.
    TextTag *head = new TextTag('a', "Arial", 10);
    TextTag *c = new TextTag('c');
    TextTag::linkAfter(head, c);
    TextTag *b = new TextTag('b');
    // linkAfter inserts directly behind head, so linking c and then b yields the order a, b, c.
    TextTag::linkAfter(head, b);
    EXPECT_EQ(head->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->prev, b);
    EXPECT_TRUE(TextTag::isAfter(c, head));
    EXPECT_FALSE(TextTag::isAfter(head, c));
    // isAfter is strict: a tag is not after itself.
    EXPECT_FALSE(TextTag::isAfter(b, b));

    TextTag *copy = TextTag::cloneList(head);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(TextTag::countList(copy), 3);
    // The clone holds its own attribute sets with equal contents.
    EXPECT_NE(copy->attributes, head->attributes) << "a deep copy";
    EXPECT_EQ(*copy->attributes, *head->attributes);
    EXPECT_EQ(copy->next->next->character, 'c');
    EXPECT_EQ(copy->next->next->prev, copy->next);
    // Each list is freed whole; the test owns both.
    TextTag::deleteList(copy);
    TextTag::deleteList(head);
}
