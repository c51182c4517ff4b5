// PathAccessXmlDoc: path look-ups with defaults, and load failures with the parser's position.
#include "libs/XML/PathAccessXmlDoc.h"

#include "platform/win32/MessageBox.h"
#include "tests/support/TestSupport.h"

#include "libs/GCL/GSmallFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/RecordedBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* kSkin =
    "<General><SkinImage>MainQRW.jpg</SkinImage><Empty></Empty></General>\n"
    "<BorderSize Left=\"4\" Top=\"x7\"/>\n"
    "<TitleBar><Caption><Font Family=\"Arial\" Color=\"0x3f3f3f\"/></Caption>\n"
    "  <Logo Show=\"TRUE\" Hide=\"1\"/><Height> 22px</Height></TitleBar>\n"
    "<Dotted.Name><Inner>deep</Inner></Dotted.Name>\n";

} // namespace

TEST(PathAccessXmlDoc, TextsAndAttributesByPath)
{
    PathAccessXmlDoc doc(kSkin);
    struct Case {
        const char* path;
        bool found;
        const char* text;
    } cases[] = {
        {"General:SkinImage", true, "MainQRW.jpg"},
        {"BorderSize.Left", true, "4"},
        {"TitleBar:Caption:Font.Family", true, "Arial"},
        {"TitleBar:Logo.Show", true, "TRUE"},
        {"Dotted.Name:Inner", true, "deep"},                 // dots before the last piece are names
        {"General:Missing", false, "dflt"},
        {"Nowhere:SkinImage", false, "dflt"},
        {"BorderSize.Right", false, "dflt"},                 // element without that attribute
        {"TitleBar:Caption:Font.Family.More", false, "dflt"},
        {"General:Empty", false, "dflt"},                    // an empty element has no text
        {"general:SkinImage", false, "dflt"},                // names compare with case
        {"General:SkinImage:", true, "MainQRW.jpg"},         // an empty last piece is dropped
    };
    for (const Case& c : cases) {
        GString out = "unchanged";
        EXPECT_EQ(doc.LookupPath(c.path, out, "dflt"), c.found) << c.path;
        EXPECT_EQ(out, GString(c.text)) << c.path;
        EXPECT_EQ(doc.GetString(c.path, "dflt"), GString(c.text)) << c.path;
    }
}

TEST(PathAccessXmlDoc, NumbersAndFlagsReadLikeTheCLibrary)
{
    PathAccessXmlDoc doc(kSkin);
    struct IntCase {
        const char* path;
        bool found;
        int value;
    } ints[] = {
        {"BorderSize.Left", true, 4},
        {"TitleBar:Caption:Font.Color", true, 0},   // "0x3f3f3f": the leading 0
        {"BorderSize.Top", true, 0},                // no leading digits
        {"TitleBar:Height", true, 22},              // leading blanks, trailing text
        {"BorderSize.Bottom", false, -9},
    };
    for (const IntCase& c : ints) {
        int v = 12345;
        EXPECT_EQ(doc.GetInt(c.path, v, -9), c.found) << c.path;
        EXPECT_EQ(v, c.value) << c.path;
        EXPECT_EQ(doc.GetInt(c.path, -9), c.value) << c.path;
    }
    struct BoolCase {
        const char* path;
        bool found;
        bool value;
    } bools[] = {
        {"TitleBar:Logo.Show", true, true},   // "TRUE" in capitals
        {"TitleBar:Logo.Hide", true, false},  // "1" is not "true"
        {"TitleBar:Logo.Other", false, true}, // the default
    };
    for (const BoolCase& c : bools) {
        bool v = !c.value;
        EXPECT_EQ(doc.GetBool(c.path, v, true), c.found) << c.path;
        EXPECT_EQ(v, c.value) << c.path;
        EXPECT_EQ(doc.GetBool(c.path, true), c.value) << c.path;
    }
}

TEST(PathAccessXmlDoc, MalformedTextReportsLineAndColumnThenThrows)
{
    pmtest::RecordedBoxes recorded;
    // The end tag </d> that closes nothing starts in line 3, column 6.
    EXPECT_THROW(PathAccessXmlDoc("<a>\n<b>\n  <c></d>\n</b></a>"), ExPathAccessXmlDoc);
    ASSERT_EQ(recorded.boxes.size(), 1u);
    const std::string& text = recorded.boxes[0].text;
    EXPECT_NE(text.find("libs/XML/PathAccessXmlDoc"), std::string::npos) << text;
    EXPECT_NE(text.find("(40)"), std::string::npos) << text;
    EXPECT_NE(text.find("end tag"), std::string::npos) << text;
    EXPECT_NE(text.find(" line: 3 row: 6"), std::string::npos) << text;

    EXPECT_THROW(PathAccessXmlDoc("<a><b>never closed"), ExPathAccessXmlDoc);
    EXPECT_EQ(recorded.boxes.size(), 2u);
}

TEST(PathAccessXmlDoc, FilesLoadOrFailWithTheParsersReason)
{
    pmtest::RecordedBoxes recorded;
    pmtest::ScratchDir dir;
    PathAccessXmlDoc doc(GString(dir.write("skin.xml", kSkin).c_str()));
    EXPECT_EQ(doc.GetString("General:SkinImage", ""), GString("MainQRW.jpg"));
    EXPECT_TRUE(recorded.boxes.empty());

    EXPECT_THROW(PathAccessXmlDoc(GString(dir.file("missing.xml").c_str())), ExPathAccessXmlDoc);
    ASSERT_EQ(recorded.boxes.size(), 1u);
    EXPECT_NE(recorded.boxes[0].text.find("(15)"), std::string::npos);
    EXPECT_NE(recorded.boxes[0].text.find("Failed to open file line: 0 row: 0"), std::string::npos) << recorded.boxes[0].text;

    EXPECT_THROW(PathAccessXmlDoc(GString(dir.write("empty.xml", "").c_str())), ExPathAccessXmlDoc);
    EXPECT_EQ(recorded.boxes.size(), 2u);
}

// A skin or other document that is a pipe, a link to an endless device or larger than a skin
// can be is refused at once as damaged (its message is no "Failed to open file"), never read.
TEST(PathAccessXmlDoc, SpecialAndOversizedFilesFailAtOnceAsDamaged)
{
    pmtest::ScratchDir dir;
    for (const pmtest::HostileFile& hostile : pmtest::hostileFiles()) {
        const std::string path = dir.file(std::string(hostile.name) + ".skin");
        ASSERT_TRUE(pmtest::plantHostileFile(hostile, path, smallfile::kSkinCap + 1)) << hostile.what;
        pmtest::ChildProcess child([&](int report) {
            pmtest::RecordedBoxes recorded;
            bool thrown = false;
            try {
                PathAccessXmlDoc doc{GString(path.c_str())};
            } catch (const ExPathAccessXmlDoc&) {
                thrown = true;
            }
            const bool damaged = recorded.boxes.size() == 1 &&
                                 recorded.boxes[0].text.find("(15)") != std::string::npos &&
                                 recorded.boxes[0].text.find("Failed to open file") == std::string::npos;
            pmtest::ChildProcess::report(report, thrown ? (damaged ? "ok" : "ms") : "no");
            return 0;
        });
        EXPECT_EQ(child.readReport(2, 5000), "ok") << hostile.what << " (ms: reported as missing, no: no failure)";
    }
}

namespace {

std::string nested(int levels, const std::string& inner = "x")
{
    std::string s;
    for (int i = 0; i < levels; ++i) s += "<e>";
    s += inner;
    for (int i = 0; i < levels; ++i) s += "</e>";
    return s;
}

std::string repeated(const std::string& piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

} // namespace

TEST(PathAccessXmlDoc, DocumentsNestedTooDeeplyAreRefusedBeforeParsing)
{
    pmtest::RecordedBoxes recorded;
    pmtest::ScratchDir dir;
    // 256 levels are the most a document may have; the element that opens level 257 is reported
    // where its "<" stands.
    EXPECT_NO_THROW(PathAccessXmlDoc(nested(256).c_str()));
    EXPECT_TRUE(recorded.boxes.empty());
    const std::string tooDeep = "<top>\n  " + nested(256);
    EXPECT_THROW(PathAccessXmlDoc(tooDeep.c_str()), ExPathAccessXmlDoc);
    ASSERT_EQ(recorded.boxes.size(), 1u);
    EXPECT_NE(recorded.boxes[0].text.find("(40)"), std::string::npos) << recorded.boxes[0].text;
    EXPECT_NE(recorded.boxes[0].text.find("deeper than 256 levels. line: 2 row: " + std::to_string(3 + 3 * 255)),
              std::string::npos)
        << recorded.boxes[0].text;

    // A hundred thousand levels (0.7 MB) would overflow the parser's stack: refused from a text and
    // from a file alike.
    const std::string huge = nested(100000);
    EXPECT_THROW(PathAccessXmlDoc(huge.c_str()), ExPathAccessXmlDoc);
    EXPECT_THROW(PathAccessXmlDoc(GString(dir.write("deep.skin", huge).c_str())), ExPathAccessXmlDoc);
    ASSERT_EQ(recorded.boxes.size(), 3u);
    EXPECT_NE(recorded.boxes[2].text.find("(15)"), std::string::npos) << recorded.boxes[2].text;
    EXPECT_NE(recorded.boxes[2].text.find(" line: 1 row: 769"), std::string::npos) << recorded.boxes[2].text;

    // What opens no level: closed empty elements, comments, CDATA sections, declarations and ">"
    // or "<e>" inside quoted attribute values. Documents full of them load.
    struct Case {
        const char* what;
        std::string text;
    } flat[] = {
        {"empty elements", "<a>" + repeated("<e/><e x=\"1\" />", 300) + "</a>"},
        {"comments", "<a>" + repeated("<!-- <e> -->", 300) + "</a>"},
        {"CDATA", "<a>" + repeated("<![CDATA[<e>]]>", 300) + "</a>"},
        {"quoted values", "<a>" + repeated("<e v=\"<e>\" w = '>'></e>", 300) + "</a>"},
        {"declaration", "<?xml version=\"1.0\"?>\n" + nested(256)},
    };
    for (const Case& c : flat) {
        EXPECT_NO_THROW(PathAccessXmlDoc(c.text.c_str())) << c.what;
        EXPECT_NO_THROW(PathAccessXmlDoc(GString(dir.write("flat.xml", c.text).c_str()))) << c.what;
    }
    EXPECT_EQ(recorded.boxes.size(), 3u);
}
