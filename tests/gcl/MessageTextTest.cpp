// Message texts by id, the failure box of a missing text, debug messages, the program module's
// version text and the mail hand-off.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/BuildPaths.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HostileFiles.h"
#include "libs/GCL/GDebugMessage.h"
#include "libs/GCL/GModule.h"
#include "libs/GCL/GStringTable.h"
#include "platform/win32/MessageBox.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/TestSupport.h"

namespace {

using pmtest::RecordedBoxes;

// Puts the real table back for the tests that follow.
struct RestoreRealTable {
    ~RestoreRealTable() { (void)loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()); }
};

} // namespace

TEST(StringTable, TextsByIdFromAFile) {
    RestoreRealTable restore;
    std::string longText;
    for (int i = 0; i < 1100; ++i)
        longText += (i % 2) ? "\xC3\xA4" : "a"; // alternating one- and two-byte characters
    const pmtest::ScratchDir dir;
    const std::string path = dir.write("strings.txt", "# texts of a test\n"
                                                      "49152\tOpen\n"
                                                      "49153\tXXX\n"
                                                      "49154\tXXXY\n"
                                                      "49155\txxx\n"
                                                      "49156\tTwo\\nlines\\tand a \\\\ backslash\\r\r\n"
                                                      "49157\t\n"
                                                      "49158\t" + longText + "\n"
                                                      "49152\tsecond entry of an id\n"
                                                      "not an entry\n"
                                                      "49159 no tab\n");
    ASSERT_TRUE(loadStringTable(path.c_str()));

    RecordedBoxes boxes;
    EXPECT_EQ(LoadRStrG(49152), "Open");
    EXPECT_EQ(LoadRStr(49152), "Open");
    EXPECT_EQ(LoadRStrG(49153), "");
    EXPECT_EQ(LoadRStr(49153), ""); // "XXX" is an empty text, not a failure
    EXPECT_EQ(LoadRStrG(49154), "XXXY");
    EXPECT_EQ(LoadRStrG(49155), "xxx");
    EXPECT_EQ(LoadRStrG(49156), "Two\nlines\tand a \\ backslash\r");
    EXPECT_TRUE(boxes.boxes.empty());

    // 1023 characters survive: 512 "a" and 511 two-byte characters.
    const GString cut = LoadRStrG(49158);
    EXPECT_EQ(cut.length(), 512 + 511 * 2);
    EXPECT_EQ(std::string(cut.c_str()), longText.substr(0, 512 + 511 * 2));

    // Missing ids, an empty text and a line without a tab: LoadRStrG is silent, LoadRStr shows a box.
    for (int id : {12345, 49157, 49159}) {
        EXPECT_EQ(LoadRStrG(id), "");
        EXPECT_TRUE(boxes.boxes.empty());
    }
    EXPECT_EQ(LoadRStr(12345), "");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "LoadRStr(12345) failed!");
    EXPECT_EQ(boxes.boxes[0].caption, "Error");
    EXPECT_EQ(boxes.boxes[0].flags & 0xF0, pmwin32::MB_ICONSTOP);
    EXPECT_EQ(LoadRStr(49157), "");
    EXPECT_EQ(boxes.boxes.size(), 2u);

    // A table that cannot be read leaves no texts behind.
    EXPECT_FALSE(loadStringTable(dir.file("missing.txt").c_str()));
    EXPECT_EQ(LoadRStrG(49152), "");
}

// A table that is not a plain file within its cap is refused at once and leaves no texts behind:
// a pipe would hold the start for ever, /dev/zero or a huge file would fill the memory. Each load
// runs in a child with a bound of a second, so that one that hangs fails instead.
TEST(StringTable, RefusesAtOnceWhatIsNoPlainFileWithinItsCap) {
    const pmtest::ScratchDir dir;
    const std::string good = dir.write("good.txt", "49152\tOpen\n");
    struct Case {
        std::string what, path;
    };
    std::vector<Case> cases = {{"a missing table", dir.file("missing.txt")}};
    for (const pmtest::HostileFile& hostile : pmtest::hostileFiles()) {
        const std::string path = dir.file(hostile.name);
        ASSERT_TRUE(pmtest::plantHostileFile(hostile, path, std::uint64_t(2) << 30)) << hostile.what;
        cases.push_back({hostile.what, path});
    }
    for (const Case& c : cases) {
        pmtest::ChildProcess child([&](int report) {
            // A table read before: a refused one must not leave its texts standing.
            const bool before = loadStringTable(good.c_str()) && LoadRStrG(49152) == "Open";
            const bool refused = !loadStringTable(c.path.c_str());
            pmtest::ChildProcess::report(report, before && refused && LoadRStrG(49152).isEmpty() ? "ok" : "no");
            return 0;
        });
        EXPECT_EQ(child.readReport(2, 1000), "ok") << c.what;
    }
}

TEST(StringTable, TheShippedTable) {
    ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
    struct Case {
        int id;
        const char* text;
    };
    const Case cases[] = {
        {49185, "Cancel"},
        {49860, "OK"},
        {50385, "Do not display message again"},
        {49816, "Object"},
        {49567, "Background"},
        {50286, "TALVEN"},
        {49999, "Black\r\nModulo\r\nMaintain"},
        {49258, "Cut|Cut object or selection and store in clipboard"},
        {49548, "Size of output file: \t %d bytes, %.1f kB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadRStrG(c.id), c.text) << c.id;
    // The blend modes are one text of nineteen lines, in mode order.
    const GStringVector modes = LoadRStrG(49810).split("\r\n");
    ASSERT_EQ(modes.size(), 19u);
    EXPECT_EQ(modes[0], "Normal");
    EXPECT_EQ(modes[18], "Blue");

    // Every entry of the file is well formed, in the id range and given once.
    std::ifstream in(pmtest::resourcesPath("/data/strings.txt"));
    std::ifstream header(pmtest::sourcePath("/libs/GCL/StringIds.h"));
    const std::string namedIds((std::istreambuf_iterator<char>(header)), std::istreambuf_iterator<char>());
    std::string line;
    std::set<long> ids;
    int entries = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        ++entries;
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const long id = std::stol(line.substr(0, tab));
        EXPECT_GE(id, 49152) << line;
        EXPECT_LE(id, 52999) << line;
        if (id > 50479) {
            EXPECT_NE(namedIds.find(" = " + std::to_string(id) + ";"), std::string::npos)
                << "id without a constant in StringIds.h: " << id;
        }
        EXPECT_TRUE(ids.insert(id).second) << "twice: " << id;
        EXPECT_GT(line.size(), tab + 1) << "empty text: " << id;
    }
    EXPECT_GT(entries, 800);
}

TEST(DebugMessage, NamesFileAndLine) {
    RecordedBoxes boxes;
    debugMessage("[GcDialog] Unknown component: X", "dialogs/Thing.cpp", 12);
    showSourceMessage("M", "F", -3, "Caption");
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].caption, "Debug message");
    EXPECT_EQ(boxes.boxes[0].text, "dialogs/Thing.cpp (12)\n\n[GcDialog] Unknown component: X");
    EXPECT_EQ(boxes.boxes[0].flags, pmwin32::MB_OK | pmwin32::MB_TASKMODAL); // no icon
    EXPECT_EQ(boxes.boxes[1].caption, "Caption");
    EXPECT_EQ(boxes.boxes[1].text, "F (-3)\n\nM");
}

TEST(Module, InstanceFileAndVersion) {
    int marker = 0;
    gclInit(&marker);
    EXPECT_EQ(moduleInstance(), &marker);
    gclExit();

    const GFileName exe = moduleFileName();
    EXPECT_EQ(exe.getName(true), "test_gcl");
    EXPECT_EQ(exe.at(0), '/');
    EXPECT_EQ(moduleFolder(), exe.getPath());

    struct Case {
        int levels;
        const char* text;
    };
    for (const Case& c : {Case{1, "6"}, Case{2, "6.0"}, Case{3, "6.0.1"}, Case{4, "6.0.1.12"}, Case{0, ""},
                          Case{5, ""}, Case{-1, ""}})
        EXPECT_EQ(formatVersionText(c.levels, 6, 0, 1, 12), c.text) << c.levels;
    EXPECT_EQ(fileVersionText(2), "6.0");
    EXPECT_EQ(fileVersionText(0), "");
}

TEST(Module, SendMailHandsOverAMailtoAddress) {
    std::vector<std::string> opened;
    bool answer = true;
    const auto previous = pmwin32::setMailAddressHook([&](const std::string& address) {
        opened.push_back(address);
        return answer;
    });
    EXPECT_TRUE(sendMail("Hi there & more", "Line 1\nLine 2\r\n\xC3\x84?=#"));
    answer = false; // no handler could be started
    EXPECT_FALSE(sendMail("", ""));
    pmwin32::setMailAddressHook(previous);

    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "mailto:?subject=Hi%20there%20%26%20more"
                         "&body=Line%201%0D%0ALine%202%0D%0A%C3%84%3F%3D%23");
    EXPECT_EQ(opened[1], "mailto:?subject=&body=");
}
