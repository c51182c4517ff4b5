// The skin service over a small program folder of its own: built-in resources and skin files.
#include "libs/GUI/SkinSrv.h"

#include "libs/GCL/GFileStream.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GModule.h"
#include "PMBuildInfo.h"
#include "libs/GCL/GTmpCurDir.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinFormSkin.h"
#include "platform/win32/Resources.h"
#include "tests/gui/SkinTestSupport.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The nine skins read from files in the skin folder; the service also builds four from built-in
// resources.
const char* const kFileSkins[] = {"Icons",   "MainTb",         "MainTbButtons",      "ToolParamsTb", "ToolsTb",
                                  "Browser", "ToolsTbButtons", "PromoDlgBackground", "PromoDlgIcons"};

// A program folder with the four built-in resources and the nine skin files, each skin holding a
// snippet "Mark" whose colour tells which image it came from.
class SkinService : public ::testing::Test {
protected:
    // The built-in skins cut Mark at (0,0,8,8) and the file skins at (8,0,16,8), so a red of about
    // 16 shows a skin came from its file. The resource folder and programFolder are pointed at the
    // scratch folder only after every file exists. setResourceFolder returns the old folder for
    // the destructor to restore.
    SkinService()
    {
        mkdir(dir.file("resources").c_str(), 0700);
        mkdir(dir.file("resources/rcdata").c_str(), 0700);
        mkdir(dir.file("skins").c_str(), 0700);
        mkdir(dir.file("skins/pm").c_str(), 0700);
        mkdir(classic().c_str(), 0700);
        for (const char* name : {"CONTROLS", "MAIN", "PICWIN", "TUTOR"}) {
            dir.write(std::string("resources/rcdata/SKIN_") + name, "<Snippets><Mark>(0,0,8,8)</Mark></Snippets>");
            dir.write(std::string("resources/rcdata/JPG_") + name, jpeg);
        }
        for (const char* name : kFileSkins)
            writeFileSkin(name, std::string(name) + ".jpg");
        previousFolder = pmwin32::setResourceFolder(dir.file("resources"));
        guiContext().programFolder = GFileName(dir.path().c_str()) + "/";
    }
    // Restores the shared folder settings, so tests that follow do not read this scratch folder.
    ~SkinService() override
    {
        pmwin32::setResourceFolder(previousFolder);
        guiContext().programFolder = GFileName();
    }

    std::string classic() const { return dir.file("skins/pm/classic"); }
    // The image is written only when its name has no '/'. Names with a path refer to files the
    // test writes itself. Empty imageBytes means the fixture's JPEG.
    void writeFileSkin(const std::string& skin, const std::string& imageName, const std::string& imageBytes = "")
    {
        dir.write("skins/pm/classic/" + skin + ".skin",
                  "<?xml version=\"1.0\" ?>\n<General><SkinImage>" + imageName +
                      "</SkinImage></General>\n<Snippets><Mark>(8,0,16,8)</Mark></Snippets>\n");
        if (imageName.find('/') == std::string::npos)
            dir.write("skins/pm/classic/" + imageName, imageBytes.empty() ? jpeg : imageBytes);
    }

    pmtest::ScratchDir dir;
    skintest::LoaderInContext loader;
    std::string jpeg = skintest::encodeJpeg(skintest::blockImage(16, 16), 16, 16);
    std::string previousFolder;
};

TEST_F(SkinService, BuildsThirteenSkinsAndSharesTheDialogSkin)
{
    pmtest::RecordedBoxes boxes;
    auto service = std::make_unique<SkinSrv>();
    // The four built-in skins come first; mainSkin and pictureWindowSkin are cast to GSkin* for
    // the list.
    for (GSkin* skin : {service->controlsSkin, static_cast<GSkin*>(service->mainSkin),
                        static_cast<GSkin*>(service->pictureWindowSkin), service->tutorSkin})
        ASSERT_NE(skin->getSnippet("Mark"), nullptr);
    for (GSkin* skin : {service->iconsSkin, service->browserSkin, service->mainToolBarSkin,
                        service->mainToolBarButtonsSkin, service->toolParamsToolBarSkin, service->toolsToolBarSkin,
                        service->toolsToolBarButtonsSkin, service->promoBackground(), service->promoIcons()}) {
        ASSERT_NE(skin, nullptr);
        ASSERT_NE(skin->getSnippet("Mark"), nullptr);
        EXPECT_NEAR(skintest::red(skin->getSnippet("Mark")->getBits()[0]), 16, 4) << "cut where the file says";
    }
    // dialogSkin is the same object as pictureWindowSkin, while mainSkin is separate.
    EXPECT_EQ(service->dialogSkin, service->pictureWindowSkin);
    EXPECT_NE(service->mainSkin, service->pictureWindowSkin);

    EXPECT_EQ(service->getSkinByName("SkinTutor"), service->tutorSkin);
    EXPECT_TRUE(boxes.boxes.empty());
    // Names are case-sensitive. An unknown name returns null and shows one box naming it.
    EXPECT_EQ(service->getSkinByName("skintutor"), nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("[SkinSrv] Unknown skin: skintutor"), std::string::npos);
    // The shared skin is deleted once: the sanitizer reports a second deletion.
    service.reset();
}

TEST_F(SkinService, AMissingSkinFileThrowsAndReleasesWhatWasBuilt)
{
    ASSERT_EQ(std::remove((classic() + "/Browser.skin").c_str()), 0);
    pmtest::RecordedBoxes boxes;
    // Removing one skin file makes construction throw ExPathAccessXmlDoc after one box.
    EXPECT_THROW(SkinSrv(), ExPathAccessXmlDoc);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    // The leak checker fails the run if the skins built before Browser.skin were kept.
}

TEST_F(SkinService, AMissingBuiltInDescriptionThrows)
{
    // A missing built-in description throws the same exception type as a missing skin file.
    ASSERT_EQ(std::remove(dir.file("resources/rcdata/SKIN_TUTOR").c_str()), 0);
    pmtest::RecordedBoxes boxes;
    EXPECT_THROW(SkinSrv(), ExPathAccessXmlDoc);
}

TEST_F(SkinService, SkinImagesStayInsideTheSkinFolder)
{
    mkdir((classic() + "/sub").c_str(), 0700);
    dir.write("skins/pm/classic/sub/x.jpg", skintest::encodeJpeg(skintest::blockImage(24, 16), 24, 16));
    // An image in a subfolder of the skin folder is accepted.
    writeFileSkin("Icons", "sub/x.jpg");
    {
        SkinSrv service;
        ASSERT_NE(service.iconsSkin->getSnippet("Mark"), nullptr);
    }
    // An image beside the skin folder, reached by climbing out or by its absolute path.
    dir.write("skins/pm/x.jpg", jpeg);
    // An image reached by climbing out of the folder, climbing through sub, by absolute path, or
    // by an empty name makes construction throw GExFileStreamError.
    for (const std::string& name : {std::string("../x.jpg"), std::string("sub/../../x.jpg"), dir.file("skins/pm/x.jpg"),
                                    std::string("")}) {
        writeFileSkin("Icons", name);
        EXPECT_THROW(SkinSrv(), GExFileStreamError) << name;
    }
}

TEST_F(SkinService, AnUndecodableImageGivesAnEmptySkin)
{
    // A bad image for one skin leaves that skin empty without stopping the others.
    writeFileSkin("Browser", "Browser.jpg", "no jpeg here");
    SkinSrv service;
    EXPECT_TRUE(service.browserSkin->snippets.empty());
    EXPECT_NE(service.iconsSkin->getSnippet("Mark"), nullptr);
}

TEST_F(SkinService, SkinFilesAreFoundWhateverTheCurrentFolder)
{
    pmtest::ScratchDir elsewhere;
    // The current folder points elsewhere for this scope; skin files are still found through
    // programFolder.
    GTmpCurDir current(GString(elsewhere.path().c_str()));
    SkinSrv service;
    EXPECT_NE(service.browserSkin->getSnippet("Mark"), nullptr);
}

// The promotion skins are decoded on their first ask, from what was read with the other skins,
// and give the pixels of a skin decoded from the same files at once.
TEST_F(SkinService, PromotionSkinsDecodeOnFirstAskWithThePixelsOfTheirFiles)
{
    struct Row {
        const char* file;
        GSkin* (SkinSrv::*get)();
    };
    // Each row pairs a file with its getter member, called through .*.
    const Row rows[] = {{"PromoDlgBackground", &SkinSrv::promoBackground}, {"PromoDlgIcons", &SkinSrv::promoIcons}};
    // Images of their own, so that each skin's pixels tell where they came from.
    for (const Row& row : rows) {
        dir.write(std::string("skins/pm/classic/") + row.file + ".skin",
                  "<?xml version=\"1.0\" ?>\n<General><SkinImage>" + std::string(row.file) +
                      ".jpg</SkinImage></General>\n<Snippets><Mark>(8,0,16,8)</Mark><Wide>(0,4,24,16)</Wide>"
                      "</Snippets>\n<ButtonPhases><Button>(6,4):(0,0)(6,0)(12,0)(0,8)(6,8)</Button></ButtonPhases>\n");
        std::vector<std::uint32_t> pixels = skintest::blockImage(24, 16);
        // True for every row but the first, so the two images differ.
        if (&row != rows)
            std::reverse(pixels.begin(), pixels.end());
        dir.write(std::string("skins/pm/classic/") + row.file + ".jpg", skintest::encodeJpeg(pixels, 24, 16));
    }
    std::vector<std::unique_ptr<GSkin>> atOnce;
    for (const Row& row : rows) {
        // The reference skins are built straight from the files, before they are removed below.
        const GSkinDescriptor description(GString((classic() + "/" + row.file + ".skin").c_str()));
        GFileStream image(GFileName((classic() + "/" + row.file + ".jpg").c_str()), 0, 0);
        atOnce.push_back(std::make_unique<GSkin>(description, image));
    }

    SkinSrv service;
    // Not decoded with the others: decoding is what needs the loader service.
    guiContext().loaderSrv = nullptr;
    for (const Row& row : rows)
        EXPECT_THROW((service.*row.get)(), std::logic_error) << row.file;
    guiContext().loaderSrv = &loader.loader;
    // Read with the others: their files may go before the first ask.
    for (const Row& row : rows) {
        ASSERT_EQ(std::remove((classic() + "/" + row.file + ".skin").c_str()), 0);
        ASSERT_EQ(std::remove((classic() + "/" + row.file + ".jpg").c_str()), 0);
    }

    // Copies width * height words, so bitmaps can be compared with EXPECT_EQ.
    auto bits = [](const GBitmap* b) {
        const GSize size = b->getSize();
        return std::vector<std::uint32_t>(b->getBits(), b->getBits() + std::size_t(size.width) * std::size_t(size.height));
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        GSkin* late = (service.*row.get)();
        ASSERT_NE(late, nullptr) << row.file;
        // A second call returns the same pointer, so the skin is decoded only once.
        EXPECT_EQ((service.*row.get)(), late) << row.file << " is decoded once";
        const GSkin& expected = *atOnce[i];
        ASSERT_EQ(late->snippets.size(), 2u) << row.file;
        for (const auto& [name, bitmap] : expected.snippets) {
            ASSERT_NE(late->getSnippet(name), nullptr) << row.file << " " << name.c_str();
            EXPECT_EQ(late->getSnippet(name)->getSize(), bitmap->getSize()) << row.file << " " << name.c_str();
            EXPECT_EQ(bits(late->getSnippet(name)), bits(bitmap)) << row.file << " " << name.c_str();
        }
        ASSERT_NE(late->getButtonPhases("Button"), nullptr) << row.file;
        for (int phase = 0; phase < GButtonPhases::kPhases; ++phase)
            EXPECT_EQ(bits(late->getButtonPhases("Button")->phase[phase]),
                      bits(expected.getButtonPhases("Button")->phase[phase]))
                << row.file << " phase " << phase;
    }
    // Wide spans most of each image, and the second image is reversed, so the two snippets differ.
    EXPECT_NE(bits(service.promoBackground()->getSnippet("Wide")), bits(service.promoIcons()->getSnippet("Wide")))
        << "each from its own image";
}

// A broken promotion skin file stops the start as any other skin file does, with the same error.
TEST_F(SkinService, ABrokenPromotionSkinFileStopsTheStartLikeAnyOther)
{
    using skintest::Outcome;
    // makeService returns an Outcome holding what was thrown and the boxes that were shown.
    auto start = [] { return skintest::makeService(); };
    struct Breakage {
        const char* what;
        std::function<void(const std::string&)> apply;
        const char* thrown;
    };
    const Breakage breakages[] = {
        {"missing description",
         [this](const std::string& skin) { std::remove((classic() + "/" + skin + ".skin").c_str()); },
         "description"},
        {"malformed description",
         [this](const std::string& skin) { dir.write("skins/pm/classic/" + skin + ".skin", "<General><"); },
         "description"},
        {"missing image",
         [this](const std::string& skin) { std::remove((classic() + "/" + skin + ".jpg").c_str()); },
         "image"},
        {"image outside the folder",
         [this](const std::string& skin) { writeFileSkin(skin, "../" + skin + ".jpg"); }, "image"},
    };
    for (const Breakage& breakage : breakages) {
        // The reference: a skin decoded with the others, broken the same way.
        breakage.apply("Browser");
        const Outcome reference = start();
        writeFileSkin("Browser", "Browser.jpg");
        EXPECT_EQ(reference.thrown, breakage.thrown) << breakage.what;
        for (const char* skin : {"PromoDlgBackground", "PromoDlgIcons"}) {
            // Each promotion skin is broken and mended in turn, and must give the same exception
            // and the same boxes as Browser.
            breakage.apply(skin);
            const Outcome outcome = start();
            writeFileSkin(skin, std::string(skin) + ".jpg");
            EXPECT_EQ(outcome.thrown, reference.thrown) << skin << ": " << breakage.what;
            EXPECT_EQ(outcome.boxes, reference.boxes) << skin << ": " << breakage.what;
        }
    }
    // A default Outcome means no throw and no boxes.
    EXPECT_EQ(start(), Outcome{}) << "mended, the service stands again";
}

TEST(GuiContextTest, ProductTitleAndUserSettings)
{
    GuiContext context;
    context.makerName = "Maker";
    EXPECT_EQ(context.productTitle(false, false), "PictoMender");
    EXPECT_EQ(context.productTitle(true, false), "Maker PictoMender");
    // Major and minor number, a trailing ".0" dropped.
    const GString version = PM_VERSION_MINOR == 0 ? GString(PM_VERSION_MAJOR) : fileVersionText(2);
    EXPECT_EQ(context.productTitle(true, true), "Maker PictoMender " + version);
    // With no userIniPath set, no file is opened. A path to a folder that does not exist still
    // yields a GIniFile object.
    EXPECT_EQ(context.openUserIni(), nullptr);
    context.userIniPath = "/nowhere/user.ini";
    const std::unique_ptr<GIniFile> ini(context.openUserIni());
    ASSERT_NE(ini, nullptr);
    EXPECT_EQ(context.panelColor.toColorRef(), 0xEEECEBu);
}

} // namespace
