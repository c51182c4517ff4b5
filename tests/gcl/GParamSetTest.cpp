// Parameter sets: typed stores and reads, the reports of failed reads, deep copies, merge, equality.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "libs/GCL/GParamSet.h"
#include "tests/support/RecordedBoxes.h"

using pmtest::RecordedBoxes;

namespace {

// The message part of a debug message's text (after the file, line and empty line).
std::string messageOf(const pmwin32::MessageBoxRequest& box) {
    // Text without a blank line is returned whole; "f.cpp\n12\n\nmsg" gives "msg".
    const size_t at = box.text.find("\n\n");
    return at == std::string::npos ? box.text : box.text.substr(at + 2);
}

} // namespace

TEST(GParamSet, RoundTripsEveryKind) {
    GParamSet s;
    const unsigned char bytes[3] = {0, 128, 255};
    const int32_t ints[4] = {-1, 0, 7, INT32_MIN};
    const uint32_t uints[2] = {0xFFFFFFFFu, 1};
    const double doubles[2] = {0.1, -1e300};
    s.setUCharArray("B", bytes, 3);
    s.setInt("I", -42);
    s.setIntArray("IA", ints, 4);
    s.setUIntArray("U", uints, 2);
    s.setFloat("F", 1.5f);
    s.setDoubleArray("D", doubles, 2);
    s.setBool("Flag", true);
    s.setString("S", "text");

    // The recorder collects the boxes shown while it lives; staying empty means none of the
    // successful reads reported anything.
    RecordedBoxes boxes;
    unsigned char b[3] = {};
    int32_t i = 0;
    int32_t ia[4] = {};
    uint32_t u[2] = {};
    float f = 0;
    double d[2] = {};
    bool flag = false;
    GString str;
    EXPECT_TRUE(s.getUCharArray("B", b, 3));
    EXPECT_TRUE(s.getInt("I", i));
    EXPECT_TRUE(s.getIntArray("IA", ia, 4));
    EXPECT_TRUE(s.getUIntArray("U", u, 2));
    EXPECT_TRUE(s.getFloat("F", f));
    EXPECT_TRUE(s.getDoubleArray("D", d, 2));
    EXPECT_TRUE(s.getBool("Flag", flag));
    EXPECT_TRUE(s.getString("S", str));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(b[1], 128);
    EXPECT_EQ(b[2], 255);
    EXPECT_EQ(i, -42);
    EXPECT_EQ(ia[3], INT32_MIN);
    EXPECT_EQ(u[0], 0xFFFFFFFFu);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d[1], -1e300);
    EXPECT_TRUE(flag);
    EXPECT_EQ(str, "text");

    struct Kind {
        const char* name;
        uint8_t id;
        const char* typeName;
    };
    // Kind ids run from 2 to 8; a single Int and an Int array share id 3 and differ only by the
    // count in the type name, "Int[1]" against "Int[4]".
    for (const Kind& k : {Kind{"B", 2, "UChar[3]"}, Kind{"I", 3, "Int[1]"}, Kind{"IA", 3, "Int[4]"},
                          Kind{"U", 4, "UInt[2]"}, Kind{"F", 5, "Float[1]"}, Kind{"D", 6, "Double[2]"},
                          Kind{"Flag", 7, "Bool[1]"}, Kind{"S", 8, "String[1]"}}) {
        EXPECT_TRUE(s.hasParam(k.name, k.id)) << k.name;
        ASSERT_NE(s.param(k.name), nullptr);
        EXPECT_EQ(s.param(k.name)->typeName(), k.typeName);
        EXPECT_EQ(s.param(k.name)->description(), "");
    }
    // The set reports a kind id and type name of its own, just as its values do.
    EXPECT_EQ(s.typeId(), 9);
    EXPECT_EQ(s.typeName(), "ParamSet");
}

TEST(GParamSet, FailedReadsReportAndLeaveTheOutputAlone) {
    GParamSet s;
    s.setInt("Radius", 5);
    const int32_t four[4] = {1, 2, 3, 4};
    s.setIntArray("Kernel", four, 4);

    struct Case {
        const char* what;
        std::function<bool()> read;
        const char* message;
    };
    // The sentinels 99, 9.5 and 77 are checked after all the failed reads, to show that a failed
    // read writes nothing to its output.
    int32_t out = 99;
    float fout = 9.5f;
    int32_t many[25];
    for (int32_t& v : many)
        v = 77;
    // An absent name reports the asked kind without a count; a mismatch reports the stored kind
    // with its count, then the asked kind without one. Asking 25 ints of a 4-int value therefore
    // reads the same as asking a single Int.
    const Case cases[] = {
        {"absent", [&] { return s.getInt("radius", out); }, "GParamSet: Parameter 'radius' (Int) not found!"},
        {"other kind", [&] { return s.getFloat("Radius", fout); },
         "GParamSet: Parameter 'Radius' - type mismatch: Int[1] -> Float"},
        {"other count", [&] { return s.getIntArray("Kernel", many, 25); },
         "GParamSet: Parameter 'Kernel' - type mismatch: Int[4] -> Int"},
        {"single of an array", [&] { return s.getInt("Kernel", out); },
         "GParamSet: Parameter 'Kernel' - type mismatch: Int[4] -> Int"},
    };
    for (const Case& c : cases) {
        // A fresh recorder for each case, so each failed read must raise exactly one box.
        RecordedBoxes boxes;
        EXPECT_FALSE(c.read()) << c.what;
        ASSERT_EQ(boxes.boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes.boxes[0].caption, "Debug message");
        EXPECT_EQ(messageOf(boxes.boxes[0]), c.message);
    }
    EXPECT_EQ(out, 99);
    EXPECT_EQ(fout, 9.5f);
    for (int32_t v : many)
        EXPECT_EQ(v, 77);

    // hasBool and hasParam only ask: a false answer raises no box, unlike a failed get.
    RecordedBoxes silent;
    EXPECT_FALSE(s.hasBool("Radius"));
    EXPECT_FALSE(s.hasParam("Nothing", 3));
    EXPECT_TRUE(silent.boxes.empty());
}

TEST(GParamSet, StoresReplaceOtherKindsAndResizeTheirOwn) {
    GParamSet s;
    s.setInt("Radius", 3);
    // Storing another kind under a taken name replaces the entry: id 3 is gone and id 5 is there.
    s.setFloat("Radius", 2.5f);
    EXPECT_FALSE(s.hasParam("Radius", 3));
    EXPECT_TRUE(s.hasParam("Radius", 5));

    const int32_t four[4] = {1, 2, 3, 4};
    const int32_t two[2] = {8, 9};
    s.setIntArray("K", four, 4);
    const GParam* before = s.param("K");
    // The same kind with another count keeps the value object and resizes it, so the pointer taken
    // before stays valid and now reads "Int[2]".
    s.setIntArray("K", two, 2);
    EXPECT_EQ(s.param("K"), before); // same value object, new storage
    EXPECT_EQ(before->typeName(), "Int[2]");
    int32_t got[2] = {};
    EXPECT_TRUE(s.getIntArray("K", got, 2));
    EXPECT_EQ(got[0], 8);
    EXPECT_EQ(got[1], 9);

    // Names are case-sensitive.
    s.setInt("radius", 1);
    EXPECT_TRUE(s.hasParam("Radius", 5));
    EXPECT_TRUE(s.hasParam("radius", 3));

    // Zero elements: stored as an empty value whose kind name has no count.
    s.setIntArray("Empty", nullptr, 0);
    EXPECT_EQ(s.param("Empty")->typeName(), "Int");
    EXPECT_TRUE(s.getIntArray("Empty", nullptr, 0));
}

TEST(GParamSet, CopiesMergeAndEquality) {
    GParamSet a;
    a.setName("first");
    a.setInt("X", 1);
    a.setString("Name", "n");
    GParamSet b;
    b.setString("Name", "n");
    b.setInt("X", 1);
    // Equality matches parameters by name and holds in both directions; one extra entry on either
    // side breaks it.
    EXPECT_TRUE(a.equals(b)); // insertion order plays no part
    EXPECT_TRUE(b.equals(a));
    b.setBool("Extra", false);
    EXPECT_FALSE(a.equals(b));
    EXPECT_FALSE(b.equals(a));

    GParamInt single;
    const int32_t one = 1;
    single.setValues(&one, 1);
    // A set never equals a single value, whichever side asks.
    EXPECT_FALSE(a.equals(single));
    EXPECT_FALSE(single.equals(a));

    // The clone copies the values deeply but not the name, so changing the copy's X leaves a's at
    // 1.
    std::unique_ptr<GParamSet> copy(a.clone());
    EXPECT_TRUE(copy->equals(a));
    EXPECT_EQ(copy->name(), "");
    copy->setInt("X", 2);
    int32_t x = 0;
    EXPECT_TRUE(a.getInt("X", x));
    EXPECT_EQ(x, 1);
    EXPECT_FALSE(copy->equals(a));

    GParamSet assigned;
    assigned.setName("mine");
    assigned.setBool("Gone", true);
    // Assignment replaces every parameter, dropping "Gone", but keeps the target's own name; the
    // values are copies, so changing Name in assigned leaves a's "n".
    assigned = a;
    EXPECT_EQ(assigned.name(), "mine");
    EXPECT_FALSE(assigned.hasBool("Gone"));
    EXPECT_TRUE(assigned.equals(a));
    assigned.setString("Name", "changed");
    GString name;
    EXPECT_TRUE(a.getString("Name", name));
    EXPECT_EQ(name, "n");

    GParamSet target;
    target.setFloat("A", 1.0f);
    target.setInt("Keep", 5);
    GParamSet source;
    const int32_t three[3] = {4, 5, 6};
    source.setIntArray("A", three, 3);
    // A null source is ignored.
    target.merge(nullptr);
    EXPECT_EQ(target.param("A")->typeName(), "Float[1]");
    // Each source entry replaces the same-named target entry even across kinds, Float[1] becoming
    // Int[3], while target entries the source lacks, such as Keep, stay.
    target.merge(&source);
    EXPECT_EQ(target.param("A")->typeName(), "Int[3]");
    EXPECT_TRUE(target.hasParam("Keep", 3));
    source.setIntArray("A", three, 2);
    // Later changes to the source do not reach the target.
    EXPECT_EQ(target.param("A")->typeName(), "Int[3]"); // merged values are clones

    // Values compare element by element.
    GParamSet p, q;
    const double d1[2] = {0.5, 1.0}, d2[2] = {0.5, 1.5};
    p.setDoubleArray("D", d1, 2);
    q.setDoubleArray("D", d2, 2);
    EXPECT_FALSE(p.equals(q));
    q.setDoubleArray("D", d1, 2);
    EXPECT_TRUE(p.equals(q));
}

TEST(GParamSetVector, OwnsItsSets) {
    GParamSetVector v;
    v.push_back(new GParamSet);
    v.push_back(new GParamSet);
    v[1]->setName("second");
    // take hands the set and its ownership to the caller, which deletes it through the unique_ptr;
    // the vector keeps and owns the other set pushed as a raw new.
    std::unique_ptr<GParamSet> taken(v.take(1));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->name(), "second");
    EXPECT_EQ(v.size(), 1u);
    // An index past the end yields nullptr rather than throwing.
    EXPECT_EQ(v.take(5), nullptr);
}
