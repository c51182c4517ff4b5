// The filter plug-in scan: descriptions read from module files without loading them, and the
// plug-in menu built from them.
#include "effects/EffectSrv.h"
#include "tests/support/BuildPaths.h"
#include "effects/plugins/PiplReader.h"
#include "effects/plugins/PSPluginInfo.h"
#include "effects/plugins/PluginTrust.h"

#include "tests/effects/EffectTestSupport.h"
#include "tests/effects/PluginTestSupport.h"
#include "tests/support/TestSupport.h"

#include "ui/Config.h"

#include <gtest/gtest.h>

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace plugtest;

namespace {

// The scan's settings for one test; the previous ones come back afterwards.
struct ScanSettings {
    ScanSettings(const std::string& dirs, bool onlyType, bool subs) : saved(theConfig)
    {
        theConfig.filterPluginDirs = dirs.c_str();
        theConfig.filterPluginType = onlyType;
        theConfig.filterPluginSubs = subs;
    }
    ~ScanSettings()
    {
        theConfig.filterPluginDirs = saved.filterPluginDirs;
        theConfig.filterPluginType = saved.filterPluginType;
        theConfig.filterPluginSubs = saved.filterPluginSubs;
    }
    Config saved;
};

// The plug-in menu as the main window hands it over: two commands of its own first.
struct PluginMenu {
    PluginMenu()
    {
        for (const char* caption : {"Settings...", "-"}) {
            auto* item = new TMenuItem;
            item->Caption = caption;
            root.Add(item);
        }
    }
    // One line per item below the fixed two: "category/name#tag", a category's own line
    // "category:", a disabled item "(caption)".
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (int i = 2; i < root.Count(); ++i) {
            const TMenuItem* item = root.Items(i);
            if (item->Count() == 0) {
                out.push_back(item->Enabled ? item->Caption : "(" + item->Caption + ")");
                continue;
            }
            out.push_back(item->Caption + ":");
            for (int j = 0; j < item->Count(); ++j)
                out.push_back(item->Caption + "/" + item->Items(j)->Caption + "#" + std::to_string(item->Items(j)->Tag));
        }
        return out;
    }
    TMenuItem root;
};

class PluginScan : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fxtest::loadStrings(); }
    std::vector<std::string> scan(const std::string& dirs, bool onlyType = true, bool subs = false)
    {
        ScanSettings settings(dirs, onlyType, subs);
        srv.scanPlugins(&menu.root, [this](TMenuItem* item) { clicked.push_back(int(item->Tag)); });
        return menu.lines();
    }
    EffectSrv srv;
    PluginMenu menu;
    pmtest::ScratchDir dir;
    std::vector<int> clicked;
};

TEST_F(PluginScan, WithoutFoldersKeepsTheFixedItemsAndAddsADisabledEmpty)
{
    for (const std::string& dirs : std::vector<std::string>{"", ";", "/no/such/folder;", dir.path()}) {
        SCOPED_TRACE(dirs);
        EXPECT_EQ(scan(dirs), std::vector<std::string>{"(Empty)"});
        ASSERT_EQ(menu.root.Count(), 3);
        EXPECT_EQ(menu.root.Items(0)->Caption, "Settings...");
        EXPECT_EQ(menu.root.Items(1)->Caption, "-");
        EXPECT_EQ(srv.pluginCount(), 0);
    }
}

TEST_F(PluginScan, BuildsOneItemPerFilterUnderItsCategory)
{
    dir.write("a.8bf", module({filter("Blur", "Soft"), filter("Glow", "Light")}));
    dir.write("b.8BF", module({filter("Blur", "Soft"), filter("Blur", "Light"), filter("Sun", "Soft")}));
    dir.write("c.8bf", module({filter("Box", "Shapes", "8BFX")}));
    dir.write("d.so", module({filter("Other", "Soft")}));
    dir.write("e.8bf", "not a module at all");

    EXPECT_EQ(scan(dir.path()), (std::vector<std::string>{"Soft:", "Soft/Blur#0", "Soft/Sun#3", "Light:", "Light/Glow#1",
                                                            "Light/Blur#2"}));
    EXPECT_EQ(srv.pluginCount(), 4);
    EXPECT_STREQ(srv.pluginName(2).c_str(), "Blur");
    EXPECT_STREQ(srv.pluginMenuName(1).c_str(), "Glow");
    EXPECT_TRUE(srv.pluginName(4).isEmpty());
    ASSERT_NE(srv.plugin(0), nullptr);
    EXPECT_EQ(std::string(srv.plugin(0)->file.c_str()), dir.file("a.8bf"));
    EXPECT_STREQ(srv.plugin(0)->entryName.c_str(), "PluginMain");

    menu.root.Items(2)->Items(1)->Click();
    EXPECT_EQ(clicked, std::vector<int>{3});

    // Without the type filter every file is examined; files that are no modules add nothing.
    EXPECT_EQ(scan(dir.path(), false),
              (std::vector<std::string>{"Soft:", "Soft/Blur#0", "Soft/Sun#3", "Soft/Other#4", "Light:", "Light/Glow#1",
                                        "Light/Blur#2"}));
}

TEST_F(PluginScan, RescanNumbersFromZeroAndForgetsTheOldFilters)
{
    pmtest::ScratchDir other;
    dir.write("a.8bf", module({filter("One", "C"), filter("Two", "C"), filter("Three", "C")}));
    other.write("z.8bf", module({filter("Four", "D")}));
    scan(dir.path());
    ASSERT_EQ(srv.pluginCount(), 3);
    EXPECT_EQ(scan(other.path()), (std::vector<std::string>{"D:", "D/Four#0"}));
    EXPECT_EQ(srv.pluginCount(), 1);
    EXPECT_TRUE(srv.pluginName(2).isEmpty());
    // Two folders, in the order configured, a missing one between them skipped.
    EXPECT_EQ(scan(other.path() + ";/no/such;" + dir.path()),
              (std::vector<std::string>{"D:", "D/Four#0", "C:", "C/One#1", "C/Two#2", "C/Three#3"}));
}

TEST_F(PluginScan, CategoriesNamedLikeTheMenusOwnCommandsGetTheirOwnItem)
{
    dir.write("a.8bf", module({filter("Blur", "&settings..."), filter("Glow", "Settings...")}));
    EXPECT_EQ(scan(dir.path()), (std::vector<std::string>{"&settings...:", "&settings.../Blur#0", "&settings.../Glow#1"}));
    EXPECT_EQ(menu.root.Items(0)->Count(), 0);
}

TEST_F(PluginScan, DropsDescriptionsThatCannotBeOffered)
{
    const std::string kind = code("8BFM");
    const std::string mode("\x10\0\0\0", 4);
    const std::string entry("PluginMain", 11);
    const std::vector<std::string> unusable = {
        resource({{fourCC("kind"), kind}, {fourCC("name"), pascal("NoEntry")}, {fourCC("mode"), mode}}),
        // A Windows entry point means nothing to this system.
        resource({{fourCC("kind"), kind}, {fourCC("name"), pascal("Windows")}, {fourCC("mode"), mode},
                  {fourCC("wx86"), entry}}),
        resource({{fourCC("kind"), kind}, {fourCC("name"), pascal("Grey")}, {fourCC("mode"), std::string("\x08\0\0\0", 4)},
                  {fourCC("lx64"), entry}}),
        resource({{fourCC("kind"), kind}, {fourCC("name"), pascal("")}, {fourCC("mode"), mode}, {fourCC("lx64"), entry}}),
        // The kind ends the description even with every other property after it.
        resource({{fourCC("kind"), code("8BIM")}, {fourCC("name"), pascal("Format")}, {fourCC("mode"), mode},
                  {fourCC("lx64"), entry}}),
    };
    dir.write("a.8bf", module(unusable));
    EXPECT_EQ(scan(dir.path()), std::vector<std::string>{"(Empty)"});
}

TEST_F(PluginScan, SubFoldersOnlyWhenAskedAndNeverThroughLinks)
{
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
    dir.write("top.8bf", module({filter("Top", "C")}));
    dir.write("sub/deep.8bf", module({filter("Deep", "C")}));
    // A link back to the top folder would loop; a linked file leads outside the folders.
    pmtest::ScratchDir elsewhere;
    elsewhere.write("far.8bf", module({filter("Far", "C")}));
    ASSERT_EQ(::symlink(dir.path().c_str(), dir.file("sub/loop").c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.file("far.8bf").c_str(), dir.file("link.8bf").c_str()), 0);

    EXPECT_EQ(scan(dir.path(), true, false), (std::vector<std::string>{"C:", "C/Top#0"}));
    EXPECT_EQ(scan(dir.path(), true, true), (std::vector<std::string>{"C:", "C/Deep#0", "C/Top#1"}));
}

// A module runs as the user, so one that someone else could have changed is not offered: one of
// another user, one that group or others may write, one in a folder that others may write
// without the sticky bit. Each is named with its reason for the plug-in settings; its filters
// are not registered. Another owner is real when the test runs as root, else it is what the
// checked fstat answers.
TEST_F(PluginScan, ModulesOthersCouldChangeAreSkippedWithTheReason)
{
    struct Case {
        const char* file;
        mode_t mode;
        bool otherOwner;
        const char* folder;   // made first, when not empty; its first component gets folderMode
        mode_t folderMode;
        const char* reason;   // the reason's text, or null when the module is offered
    };
    const Case cases[] = {
        {"a own.8bf", 0644, false, "", 0, nullptr},
        {"b root or mine, read only.8bf", 0444, false, "", 0, nullptr},
        {"c foreign.8bf", 0644, true, "", 0, "it belongs to another user"},
        {"d open to all.8bf", 0666, false, "", 0, "other users can change it"},
        {"e open to the group.8bf", 0664, false, "", 0, "other users can change it"},
        {"f wide/in.8bf", 0644, false, "f wide", 0777, "it lies in a folder other users can change"},
        {"g group/in.8bf", 0644, false, "g group", 0775, "it lies in a folder other users can change"},
        {"h sticky/in.8bf", 0644, false, "h sticky", 01777, nullptr},
        {"i wide/deeper/in.8bf", 0644, false, "i wide/deeper", 0777, "it lies in a folder other users can change"},
    };
    ino_t foreignInode = 0;
    std::vector<std::string> offered, skipped;
    for (const Case& c : cases) {
        if (*c.folder) {
            std::filesystem::create_directories(dir.file(c.folder));
            const std::string top = dir.file(std::string(c.folder).substr(0, std::string(c.folder).find('/')));
            ASSERT_EQ(::chmod(top.c_str(), c.folderMode), 0);
        }
        const std::string path = dir.write(c.file, module({filter(c.file, "C")}));
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (c.otherOwner) {
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            foreignInode = st.st_ino;
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
            }
        }
        if (c.reason)
            skipped.push_back("Skipped " + path + ": " + c.reason);
        else
            offered.push_back(c.file);
    }
    if (::geteuid() != 0)
        plugintrust::setCheckedStatHook([foreignInode](struct stat& st) {
            if (st.st_ino == foreignInode)
                st.st_uid = 65534;
        });
    scan(dir.path(), true, true);
    plugintrust::setCheckedStatHook({});

    std::vector<std::string> names;
    for (int i = 0; i < srv.pluginCount(); ++i)
        names.push_back(srv.pluginName(i).c_str());
    EXPECT_EQ(names, offered);
    std::vector<std::string> reasons;
    for (const GString& text : srv.skippedPlugins())
        reasons.push_back(text.c_str());
    EXPECT_EQ(reasons, skipped);

    // A rescan starts the list afresh.
    scan(pmtest::ScratchDir().path());
    EXPECT_TRUE(srv.skippedPlugins().empty());
}

// Whether a shared object of that path is mapped into this process.
bool isLoaded(const std::string& path)
{
    struct Search {
        std::string path;
        bool found = false;
    } search{path};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && s->path == info->dlpi_name)
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

TEST_F(PluginScan, ReadsTheBuiltSamplesWithoutLoadingThem)
{
    // Copies of their own, so that runs of the samples elsewhere in this process do not count.
    for (const char* name : {"invert.8bf", "tiler.8bf", "cancel.8bf", "unruly.8bf"})
        dir.write(name, pmtest::ScratchDir::read(pmtest::binPath(std::string("/plugins/") + name)));
    scan(dir.path());
    // One module may describe several filters (the linker decides their order in it).
    std::vector<std::string> names;
    for (int i = 0; i < srv.pluginCount(); ++i)
        names.push_back(srv.pluginName(i).c_str());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Cancelled", "Invert", "Invert selected", "Tiles", "Unruly"}));
    for (int i = 0; i < srv.pluginCount(); ++i) {
        SCOPED_TRACE(srv.plugin(i)->file.c_str());
        EXPECT_FALSE(isLoaded(srv.plugin(i)->file.c_str()));
    }
}

} // namespace

// The description reader on damaged resources: nothing is read outside the bytes given (the
// sanitizer build reads from exactly sized copies), and what fits is kept.
TEST(PiplReader, ChecksEveryLengthBeforeReading)
{
    const std::string kind = code("8BFM");
    struct Case {
        const char* what;
        std::string bytes;
        bool record;
        const char* name;
        const char* entry;
    };
    const std::vector<Case> cases = {
        {"shorter than its header", std::string(9, '\0'), false, "", ""},
        {"count far above the properties", resource({{fourCC("kind"), kind}, {fourCC("name"), pascal("A")}}, 1000000), true,
         "A", ""},
        {"negative count", resource({{fourCC("name"), pascal("A")}}, -5), true, "", ""},
        {"text length beyond its datum", resource({{fourCC("name"), std::string("\x09" "abc")}}), true, "", ""},
        {"datum beyond the resource",
         resource({{fourCC("name"), pascal("A")}, {fourCC("catg"), pascal("B"), 1000}}), true, "A", ""},
        {"negative datum length", resource({{fourCC("name"), pascal("A"), -8}, {fourCC("catg"), pascal("B")}}), true, "", ""},
        {"property header cut short", resource({{fourCC("name"), pascal("A")}}, 2) + "MIB8eman", true, "A", ""},
        {"entry without terminator", resource({{fourCC("lx64"), "Main"}}), true, "", ""},
        {"entry", resource({{fourCC("lx64"), std::string("Main\0junk", 9)}}), true, "", "Main"},
        {"short kind", resource({{fourCC("kind"), "MF"}, {fourCC("name"), pascal("A")}}), false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.end());
        const auto record = pipl::readResource(exact.data(), exact.size());
        ASSERT_EQ(record != nullptr, c.record);
        if (record) {
            EXPECT_STREQ(record->name.c_str(), c.name);
            EXPECT_STREQ(record->entryName.c_str(), c.entry);
        }
    }
    // Short mode and case data are not taken.
    const std::string r = resource({{fourCC("mode"), "\x10"}, {fourCC("fici"), std::string(27, '\1')}});
    const auto record = pipl::readResource(reinterpret_cast<const uint8_t*>(r.data()), r.size());
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->rgbMode());
    EXPECT_EQ(record->filterCaseInfo[0][0], 0);
}

TEST(PiplReader, FindsTheSectionOnlyInSoundModulesOfThisMachine)
{
    const std::string good = module({filter("A", "B"), filter("C", "D")});
    struct Case {
        const char* what;
        std::string bytes;
        size_t filters;
    };
    std::string otherMachine = elfWith(section({filter("A", "B")}), 3);
    std::string sectionsOutside = good;
    sectionsOutside[40] = char(0xf0);  // section headers start beyond the file
    std::string piplOutside = good;
    piplOutside[piplOutside.size() - 64 + 24 + 1] = char(0x7f);  // the section's offset
    std::string nameOutside = good;
    nameOutside[nameOutside.size() - 64] = char(0x7f);  // the section's name offset
    const std::vector<Case> cases = {
        {"sound", good, 2},
        {"another machine", otherMachine, 0},
        {"section headers beyond the file", sectionsOutside, 0},
        {"section bytes beyond the file", piplOutside, 0},
        {"section name beyond the names", nameOutside, 0},
        {"cut inside the headers", good.substr(0, good.size() - 10), 0},
        {"a resource count beyond the section", elfWith(section({filter("A", "B")}) + std::string("\xff\0\0\0" "ab", 6)), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.end());
        std::vector<uint8_t> bytes;
        const bool found = pipl::readElfSection(pipl::MemorySource(exact.data(), exact.size()), ".pipl", bytes);
        EXPECT_EQ(found, c.filters > 0);
        EXPECT_EQ(pipl::readSection(bytes.data(), bytes.size()).size(), c.filters);
    }
}
