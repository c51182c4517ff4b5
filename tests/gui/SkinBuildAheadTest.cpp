// The skins built on a thread of their own at the program's start, taken by the skin service:
// the same skins as a build on the main thread, and a broken skin fails as it always did.
#include "libs/GUI/SkinSrv.h"

#include "libs/GCL/GFileStream.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinFormSkin.h"
#include "platform/win32/Resources.h"
#include "tests/gui/SkinTestSupport.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A program folder holding a copy of the shipped skins: the built-in ones' resources and the skin
// folder's files.
class SkinBuildAheadTest : public ::testing::Test {
protected:
    SkinBuildAheadTest()
    {
        fs::create_directories(dir.file("resources/rcdata"));
        fs::create_directories(dir.file("skins/pm"));
        for (const char* name : {"CONTROLS", "MAIN", "PICWIN", "TUTOR"})
            for (const char* kind : {"SKIN_", "JPG_"})
                fs::copy_file(pmtest::binPath(std::string("/resources/rcdata/") + kind + name),
                              dir.file(std::string("resources/rcdata/") + kind + name));
        fs::copy(pmtest::binPath("/skins/pm/classic"), classic());
        previousFolder = pmwin32::setResourceFolder(dir.file("resources"));
        guiContext().programFolder = programFolder();
    }
    ~SkinBuildAheadTest() override
    {
        pmwin32::setResourceFolder(previousFolder);
        guiContext().programFolder = GFileName();
    }

    GFileName programFolder() const { return GFileName((dir.path() + "/").c_str()); }
    std::string classic() const { return dir.file("skins/pm/classic"); }

    pmtest::ScratchDir dir;
    skintest::LoaderInContext loader;
    std::string previousFolder;
};

std::vector<std::uint32_t> bits(const GBitmap* b)
{
    if (!b)
        return {};
    const GSize size = b->getSize();
    return std::vector<std::uint32_t>(b->getBits(), b->getBits() + std::size_t(size.width) * std::size_t(size.height));
}

std::vector<std::uint32_t> bits(const GButtonPhases* set)
{
    std::vector<std::uint32_t> all;
    for (int phase = 0; set && phase < GButtonPhases::kPhases; ++phase) {
        const std::vector<std::uint32_t> one = bits(set->phase[phase]);
        all.push_back(std::uint32_t(one.size()));
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

// Every value and every part's pixels of the two skins are the same.
void expectSameSkin(const GSkin& got, const GSkin& expected, const std::string& what)
{
    ASSERT_FALSE(expected.snippets.empty() && expected.buttonPhases.empty() && expected.borderPhases.empty()) << what;
    EXPECT_EQ(got.intValues.size(), expected.intValues.size()) << what;
    for (const auto& [name, value] : expected.intValues)
        EXPECT_EQ(got.getIntValue(name), value) << what << " " << name.c_str();
    EXPECT_EQ(got.snippets.size(), expected.snippets.size()) << what;
    for (const auto& [name, bitmap] : expected.snippets) {
        ASSERT_NE(got.getSnippet(name), nullptr) << what << " " << name.c_str();
        EXPECT_EQ(got.getSnippet(name)->getSize(), bitmap->getSize()) << what << " " << name.c_str();
        EXPECT_EQ(bits(got.getSnippet(name)), bits(bitmap)) << what << " " << name.c_str();
    }
    EXPECT_EQ(got.buttonPhases.size(), expected.buttonPhases.size()) << what;
    for (const auto& [name, set] : expected.buttonPhases)
        EXPECT_EQ(bits(got.getButtonPhases(name)), bits(set)) << what << " " << name.c_str();
    EXPECT_EQ(got.borderPhases.size(), expected.borderPhases.size()) << what;
    for (const auto& [name, set] : expected.borderPhases) {
        ASSERT_NE(got.getBorderPhases(name), nullptr) << what << " " << name.c_str();
        EXPECT_EQ(bits(got.getBorderPhases(name)->active), bits(set->active)) << what << " " << name.c_str();
        EXPECT_EQ(bits(got.getBorderPhases(name)->inactive), bits(set->inactive)) << what << " " << name.c_str();
    }
}

void expectSameFormSkin(const GFormSkin& got, const GFormSkin& expected, const std::string& what)
{
    expectSameSkin(got, expected, what);
    EXPECT_EQ(got.borderLeft, expected.borderLeft) << what;
    EXPECT_EQ(got.titleBarHeight, expected.titleBarHeight) << what;
    EXPECT_EQ(got.menuBarHeight, expected.menuBarHeight) << what;
    EXPECT_EQ(std::string(got.captionFontFamily.c_str()), std::string(expected.captionFontFamily.c_str())) << what;
    EXPECT_EQ(got.captionFontHeight, expected.captionFontHeight) << what;
    EXPECT_EQ(got.scrollBarSize, expected.scrollBarSize) << what;
    // The turned parts, made by the form skin itself.
    EXPECT_EQ(bits(got.arrowUp), bits(expected.arrowUp)) << what;
    EXPECT_EQ(bits(got.gripperCenterVert), bits(expected.gripperCenterVert)) << what;
    EXPECT_EQ(bits(got.scrollBarGradientVert), bits(expected.scrollBarGradientVert)) << what;
    ASSERT_NE(got.close, nullptr) << what;
    EXPECT_EQ(got.close, got.getButtonPhases("Close")) << what << ": points into its own maps";
}

} // namespace

// The skins built ahead are taken by the service and are the skins a build on the main thread
// gives, part for part; the files are no longer read once they are built.
TEST_F(SkinBuildAheadTest, TheServiceTakesTheSkinsBuiltAheadWithTheSamePixels)
{
    SkinSrv reference;
    pmtest::RecordedBoxes boxes;
    SkinBuildAhead ahead(programFolder());
    EXPECT_EQ(SkinBuildAhead::running(), &ahead);
    ahead.waitUntilBuilt();
    // Gone after the build: a service that built its skins now would fail.
    fs::remove_all(classic());
    fs::remove_all(dir.file("resources/rcdata"));
    std::unique_ptr<SkinSrv> service;
    ASSERT_NO_THROW(service = std::make_unique<SkinSrv>());
    EXPECT_TRUE(boxes.boxes.empty());

    struct Row {
        const char* name;
        GSkin* SkinSrv::*skin;
    };
    const Row rows[] = {{"controls", &SkinSrv::controlsSkin},
                        {"icons", &SkinSrv::iconsSkin},
                        {"tutor", &SkinSrv::tutorSkin},
                        {"browser", &SkinSrv::browserSkin},
                        {"main tool bar", &SkinSrv::mainToolBarSkin},
                        {"main tool bar buttons", &SkinSrv::mainToolBarButtonsSkin},
                        {"tool parameters tool bar", &SkinSrv::toolParamsToolBarSkin},
                        {"tools tool bar", &SkinSrv::toolsToolBarSkin},
                        {"tools tool bar buttons", &SkinSrv::toolsToolBarButtonsSkin}};
    for (const Row& row : rows) {
        ASSERT_NE((*service).*row.skin, nullptr) << row.name;
        expectSameSkin(*((*service).*row.skin), *(reference.*row.skin), row.name);
    }
    ASSERT_NE(service->mainSkin, nullptr);
    ASSERT_NE(service->pictureWindowSkin, nullptr);
    expectSameFormSkin(*service->mainSkin, *reference.mainSkin, "main");
    expectSameFormSkin(*service->pictureWindowSkin, *reference.pictureWindowSkin, "picture window");
    EXPECT_EQ(service->dialogSkin, service->pictureWindowSkin);
    EXPECT_EQ(service->getSkinByName("SkinTutor"), service->tutorSkin);
    // The promotion skins are decoded on their first ask, on this thread, from what was read ahead.
    ASSERT_NE(service->promoBackground(), nullptr);
    ASSERT_NE(service->promoIcons(), nullptr);
    expectSameSkin(*service->promoBackground(), *reference.promoBackground(), "promotion background");
    expectSameSkin(*service->promoIcons(), *reference.promoIcons(), "promotion icons");

    EXPECT_EQ(ahead.take(SkinSrv::skinFolder()), nullptr) << "taken once";
    // The service frees what it took: the leak checker and the address checker see to that.
    service.reset();
}

// A build ahead of another skin folder is not taken: the service builds its own folder's skins.
TEST_F(SkinBuildAheadTest, ABuildOfAnotherFolderIsNotTaken)
{
    pmtest::ScratchDir elsewhere;
    SkinBuildAhead ahead(GFileName((elsewhere.path() + "/").c_str()));
    const skintest::Outcome outcome = skintest::makeService();
    EXPECT_EQ(outcome, skintest::Outcome{}) << "built from its own folder";
    fs::remove_all(classic());
    EXPECT_EQ(skintest::makeService().thrown, "description") << "its own files are read";
}

// A skin that is broken fails the service as it did without the build ahead: the same error and
// the same messages, shown on the main thread, none from the thread.
TEST_F(SkinBuildAheadTest, ABrokenSkinFailsAsWithoutTheBuildAhead)
{
    struct Breakage {
        const char* what;
        std::function<void()> apply;
        const char* thrown;
    };
    const Breakage breakages[] = {
        {"malformed description", [this] { dir.write("skins/pm/classic/Browser.skin", "<General><"); }, "description"},
        {"missing description", [this] { fs::remove(classic() + "/ToolsTb.skin"); }, "description"},
        {"missing image", [this] { fs::remove(classic() + "/MainTbButtons.jpg"); }, "image"},
        {"missing built-in description", [this] { fs::remove(dir.file("resources/rcdata/SKIN_TUTOR")); },
         "description"},
        {"broken promotion description", [this] { dir.write("skins/pm/classic/PromoDlgIcons.skin", "<a>"); },
         "description"},
    };
    for (const Breakage& breakage : breakages) {
        SCOPED_TRACE(breakage.what);
        pmtest::ScratchDir copy;
        fs::copy(classic(), copy.path() + "/classic");
        fs::copy(dir.file("resources/rcdata"), copy.path() + "/rcdata");
        breakage.apply();
        const skintest::Outcome reference = skintest::makeService();
        EXPECT_EQ(reference.thrown, breakage.thrown);
        EXPECT_GE(reference.boxes, breakage.thrown == std::string("description") ? 1u : 0u);

        skintest::Outcome ahead;
        {
            pmtest::RecordedBoxes boxes;
            SkinBuildAhead building(programFolder());
            building.waitUntilBuilt();
            EXPECT_TRUE(boxes.boxes.empty()) << "nothing shown from the thread";
            ahead = skintest::makeService();
        }
        EXPECT_EQ(ahead, reference);

        // Mended for the next breakage.
        fs::remove_all(classic());
        fs::remove_all(dir.file("resources/rcdata"));
        fs::copy(copy.path() + "/classic", classic());
        fs::copy(copy.path() + "/rcdata", dir.file("resources/rcdata"));
    }
    EXPECT_EQ(skintest::makeService(), skintest::Outcome{}) << "mended, the service stands again";
}
