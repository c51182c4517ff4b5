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

#include <memory>
#include <string>

namespace {

const char* const kFileSkins[] = {"Icons",   "MainTb",         "MainTbButtons",      "ToolParamsTb", "ToolsTb",
                                  "Browser", "ToolsTbButtons", "PromoDlgBackground", "PromoDlgIcons"};

// A program folder with the four built-in resources and the nine skin files, each skin holding a
// snippet "Mark" whose colour tells which image it came from.
class SkinService : public ::testing::Test {
protected:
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
    ~SkinService() override
    {
        pmwin32::setResourceFolder(previousFolder);
        guiContext().programFolder = GFileName();
    }

    std::string classic() const { return dir.file("skins/pm/classic"); }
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
    for (GSkin* skin : {service->controlsSkin, static_cast<GSkin*>(service->mainSkin),
                        static_cast<GSkin*>(service->pictureWindowSkin), service->tutorSkin})
        ASSERT_NE(skin->getSnippet("Mark"), nullptr);
    for (GSkin* skin : {service->iconsSkin, service->browserSkin, service->mainToolBarSkin,
                        service->mainToolBarButtonsSkin, service->toolParamsToolBarSkin, service->toolsToolBarSkin,
                        service->toolsToolBarButtonsSkin, service->promoBackgroundSkin, service->promoIconsSkin}) {
        ASSERT_NE(skin, nullptr);
        ASSERT_NE(skin->getSnippet("Mark"), nullptr);
        EXPECT_NEAR(skintest::red(skin->getSnippet("Mark")->getBits()[0]), 16, 4) << "cut where the file says";
    }
    EXPECT_EQ(service->dialogSkin, service->pictureWindowSkin);
    EXPECT_NE(service->mainSkin, service->pictureWindowSkin);

    EXPECT_EQ(service->getSkinByName("SkinTutor"), service->tutorSkin);
    EXPECT_TRUE(boxes.boxes.empty());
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
    EXPECT_THROW(SkinSrv(), ExPathAccessXmlDoc);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    // The leak checker fails the run if the skins built before Browser.skin were kept.
}

TEST_F(SkinService, AMissingBuiltInDescriptionThrows)
{
    ASSERT_EQ(std::remove(dir.file("resources/rcdata/SKIN_TUTOR").c_str()), 0);
    pmtest::RecordedBoxes boxes;
    EXPECT_THROW(SkinSrv(), ExPathAccessXmlDoc);
}

TEST_F(SkinService, SkinImagesStayInsideTheSkinFolder)
{
    mkdir((classic() + "/sub").c_str(), 0700);
    dir.write("skins/pm/classic/sub/x.jpg", skintest::encodeJpeg(skintest::blockImage(24, 16), 24, 16));
    writeFileSkin("Icons", "sub/x.jpg");
    {
        SkinSrv service;
        ASSERT_NE(service.iconsSkin->getSnippet("Mark"), nullptr);
    }
    // An image beside the skin folder, reached by climbing out or by its absolute path.
    dir.write("skins/pm/x.jpg", jpeg);
    for (const std::string& name : {std::string("../x.jpg"), std::string("sub/../../x.jpg"), dir.file("skins/pm/x.jpg"),
                                    std::string("")}) {
        writeFileSkin("Icons", name);
        EXPECT_THROW(SkinSrv(), GExFileStreamError) << name;
    }
}

TEST_F(SkinService, AnUndecodableImageGivesAnEmptySkin)
{
    writeFileSkin("Browser", "Browser.jpg", "no jpeg here");
    SkinSrv service;
    EXPECT_TRUE(service.browserSkin->snippets.empty());
    EXPECT_NE(service.iconsSkin->getSnippet("Mark"), nullptr);
}

TEST_F(SkinService, SkinFilesAreFoundWhateverTheCurrentFolder)
{
    pmtest::ScratchDir elsewhere;
    GTmpCurDir current(GString(elsewhere.path().c_str()));
    SkinSrv service;
    EXPECT_NE(service.browserSkin->getSnippet("Mark"), nullptr);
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
    EXPECT_EQ(context.openUserIni(), nullptr);
    context.userIniPath = "/nowhere/user.ini";
    const std::unique_ptr<GIniFile> ini(context.openUserIni());
    ASSERT_NE(ini, nullptr);
    EXPECT_EQ(context.panelColor.toColorRef(), 0xEEECEBu);
}

} // namespace
