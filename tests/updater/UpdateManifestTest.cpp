// The update manifest: its lines, its signature and version order, and the update block's layout.
#include "tests/companions/CompanionFolder.h"
#include "tests/updater/UpdateSigning.h"
#include "updater/AutoUpdateSharedData.h"
#include "updater/UpdateManifest.h"

#include <gtest/gtest.h>

using updatetest::SigningKey;

namespace {

// Sixty-four hex digits, the length every manifest hash must have; the digits' value does not
// matter.
const std::string kHash(64, 'a');

struct RawUpdateBlock : AutoUpdateSharedData {
    const unsigned char* bytes() const { return static_cast<const unsigned char*>(view); }
    // With 5132 mapped, dataSize is 5128: five 1024-byte text fields from offset 4 end at 5124,
    // then the window and the process id take four bytes each.
    std::uint32_t mappedSize() const { return dataSize + 4; }
};

} // namespace

TEST(UpdateBlock, LayoutHasFiveTextsThenWindowAndProcess)
{
    companiontest::CompanionFolder isolated;
    RawUpdateBlock block;
    ASSERT_EQ(block.mappedSize(), 5132u);
    AutoUpdateSharedData::Request r;
    r.url = "https://u.example/check";
    r.programName = "Name";
    r.title = "Title";
    r.programPath = "/opt/pm/PictoMender";
    r.programFolder = "/opt/pm/";
    // The window's top bit is set, which is why the check below widens its high byte to unsigned
    // before shifting by 24.
    r.window = 0x80001203u;
    r.processId = 4321;
    ASSERT_TRUE(block.write(r));
    const unsigned char* b = block.bytes();
    const std::pair<std::size_t, const char*> texts[] = {{4, "https://u.example/check"}, {1028, "Name"},
                                                         {2052, "Title"}, {3076, "/opt/pm/PictoMender"},
                                                         {4100, "/opt/pm/"}};
    for (const auto& [offset, text] : texts)
        EXPECT_STREQ(reinterpret_cast<const char*>(b + offset), text) << offset;
    // Bytes are joined lowest first; b[5127] is 0x80, and shifted by 24 as an int it would
    // overflow.
    EXPECT_EQ(b[5124] | b[5125] << 8 | b[5126] << 16 | unsigned(b[5127]) << 24, 0x80001203u);
    EXPECT_EQ(b[5128] | b[5129] << 8 | b[5130] << 16 | b[5131] << 24, 4321);

    // A text that does not fit its field stops the write whole: nothing is cut.
    AutoUpdateSharedData::Request tooLong = r;
    tooLong.programFolder = "/x/";
    // A 1024-character text leaves no room for its terminator in a 1024-byte field.
    tooLong.url = std::string(1024, 'u').c_str();
    EXPECT_FALSE(block.write(tooLong));
    // The folder, earlier in the request and short enough, stays as it was: nothing of a failed
    // write lands.
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 4100), "/opt/pm/");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 4), "https://u.example/check");

    AutoUpdateSharedData::Request back;
    // Reading back gives the texts and numbers last written.
    ASSERT_TRUE(block.read(back));
    EXPECT_STREQ(back.title.c_str(), "Title");
    EXPECT_EQ(back.window, 0x80001203u);
    EXPECT_EQ(back.processId, 4321);
}

TEST(UpdateManifest, LinesAreTakenOnlyWhenEveryOneIsValid)
{
    const std::string head = "PictoMender-Update 1\nversion 6.1.2\n";
    struct Case {
        std::string text;
        bool ok;
        std::size_t installers;
    };
    const Case cases[] = {
        {head, true, 0},
        {head + "installer " + kHash + " 10 https://h.example/a.run\r\ninstaller " + kHash + " 20 https://h/b\n", true, 2},
        {"version 6.1\n", false, 0},                                         // no header
        {"PictoMender-Update 2\nversion 6.1\n", false, 0},                   // another format
        {"PictoMender-Update 1\n", false, 0},                                // no version
        {head + "version 7\n", false, 0},                                    // two versions
        {head + "installer " + kHash + " 10 http://h.example/a\n", false, 0},   // not https
        {head + "installer " + kHash.substr(2) + " 10 https://h/a\n", false, 0}, // short hash
        {head + "installer " + kHash + " 0 https://h/a\n", false, 0},           // empty
        {head + "installer " + kHash + " 9999999999999 https://h/a\n", false, 0},   // too large
        {head + "installer " + kHash + " 10 https://h/a extra\n", false, 0},
        {head + "run /bin/sh\n", false, 0},
        {"PictoMender-Update 1\nversion 6..1\n", false, 0},
    };
    for (const Case& c : cases) {
        update::Manifest m;
        EXPECT_EQ(update::parseManifest(c.text, m), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(m.installers.size(), c.installers);
            // Every valid case shares the head, so the version is always 6, 1, 2.
            EXPECT_EQ(m.version, (std::vector<unsigned>{6, 1, 2}));
        }
    }
}

TEST(UpdateManifest, SignatureHoldsOnlyForTheKeysExactBytes)
{
    SigningKey key, other;
    const std::string text = "PictoMender-Update 1\nversion 6.1\n";
    const std::string signature = key.sign(text);
    EXPECT_TRUE(update::verifySignature(text, signature, key.publicHex()));
    std::string flipped = signature;
    // Flipping the lowest bit of one byte is enough to fail.
    flipped[10] = char(flipped[10] ^ 1);
    EXPECT_FALSE(update::verifySignature(text, flipped, key.publicHex()));
    EXPECT_FALSE(update::verifySignature(text + " ", signature, key.publicHex()));
    EXPECT_FALSE(update::verifySignature(text, signature, other.publicHex()));
    // An empty key, a key cut to 62 digits and a signature one byte short all fail rather than
    // match.
    EXPECT_FALSE(update::verifySignature(text, signature, ""));
    EXPECT_FALSE(update::verifySignature(text, signature, key.publicHex().substr(2)));
    EXPECT_FALSE(update::verifySignature(text, signature.substr(1), key.publicHex()));
}

TEST(UpdateManifest, VersionsCompareByTheirNumbers)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // 6.0 equals 6.0.0, so missing parts count as zero, and 6.10 is above 6.9 because parts
    // compare as numbers, not text.
    for (const Case c : {Case{"6.1", "6.0.9", 1}, Case{"6.0", "6.0.0", 0}, Case{"6.10", "6.9", 1},
                         Case{"5.99.99", "6", -1}}) {
        std::vector<unsigned> a, b;
        ASSERT_TRUE(update::parseVersion(c.a, a));
        ASSERT_TRUE(update::parseVersion(c.b, b));
        EXPECT_EQ(update::compareVersions(a, b), c.order) << c.a << " " << c.b;
    }
}
