// The main window's commands that ask in a dialog first: help and the news panel's help page, the
// vignettes around the current object and the selection, growing and shrinking the selection.
#include "dialogs/picture/TVignetteDialog.h"
#include "libs/GCL/GModule.h"
#include "libs/GUI/GcEdit.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/LinkOpener.h"
#include "platform/vcl/Menus.h"
#include "tests/app/DialogAnswers.h"
#include "tests/app/MainWindowFixture.h"

#include <string>
#include <vector>

using namespace mainwintest;

namespace {

void clickButton(GcButton* b) { pmtest::mouseClick(*b->getHost(), TPoint(b->getWidth() / 2, b->getHeight() / 2)); }

void retype(GcNumEdit* field, const std::string& digits)
{
    TWinControl& edit = *field->getEdit();
    pmtest::mouseDoubleClick(edit, TPoint(edit.Width() / 2, edit.Height() / 2));
    for (char c : digits)
        pmtest::keyClick(edit, Qt::Key(Qt::Key_0 + (c - '0')));
}

// What the one-number dialog showed when it came up.
struct Asked {
    std::string caption, question, value;
    int maximum = -1;
};

// A step that notes the dialog's set-up, types the digits (none: keeps the value) and ends with
// OK, or with Cancel when cancel is set.
ModalScript::Step answerNumber(Asked& asked, std::string digits, bool cancel = false)
{
    return [&asked, digits, cancel](TForm& f) {
        auto* d = dynamic_cast<TVignetteDialog*>(&f);
        ASSERT_NE(d, nullptr);
        asked.caption = d->GetCaption().c_str();
        asked.question = d->GroupBox()->Text();
        asked.value = d->NumberEdit()->getText().c_str();
        asked.maximum = d->NumberEdit()->getMax();
        if (!digits.empty())
            retype(d->NumberEdit(), digits);
        clickButton(cancel ? d->CancelButton() : d->OkButton());
    };
}

std::uint32_t pixelAt(const PM::Layer& layer, int x, int y)
{
    return layer.pixMap(false)->row(y)[x];
}

} // namespace

class DialogCommandsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        previousHook = pmvcl::setOpenLinkHook([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    void TearDown() override
    {
        pmvcl::setOpenLinkHook(previousHook);
        MainWindowTest::TearDown();
    }
    // A white 100 x 80 picture in a window of w, its selection the rectangle 20,20 - 60,50.
    PM::Picture* pictureWithSelection(TMainForm& w)
    {
        auto* picture = new PM::Picture(GSize(100, 80));
        picture->background()->pixMap(false)->fill(0xFFFFFFFF);
        EXPECT_NE(w.AddPictureWindow(picture), nullptr);
        EXPECT_TRUE(picture->selectRectangle(0, ClipRect(20, 20, 60, 50), 0));
        return picture;
    }

    std::vector<std::string> opened;

private:
    pmvcl::OpenLinkHook previousHook;
};

TEST_F(DialogCommandsTest, HelpOpensTheContentsAndTheNewsPanelItsTopic)
{
    auto w = makeWindow();
    const std::string folder = std::string(moduleFolder().c_str()) + "help/";
    w->MenuOpened(Mi::HelpMI);
    ASSERT_TRUE(w->menuItem(Mi::Hilfethemen1)->Enabled);
    w->menuItem(Mi::Hilfethemen1)->Click();
    w->NewsListener().openHelp();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], folder + "index.htm");
    EXPECT_EQ(opened[1], folder + "8949.htm");
    EXPECT_EQ(usage.counts["HelpOpened"], 1);
}

TEST_F(DialogCommandsTest, GrowAndShrinkAskForAnAmountUpTo99)
{
    struct Case {
        Mi::Id item;
        std::string typed;
        bool cancel;
        const char* question;
        ClipRect bounds;   // the selection's bounds afterwards
        const char* event;
    };
    const Case cases[] = {
        {Mi::MaskMaxItem, "", false, "Grow Selection", {10, 10, 70, 60}, "SelGrow"},
        {Mi::MaskMaxItem, "5", false, "Grow Selection", {15, 15, 65, 55}, "SelGrow"},
        // 150 is past the maximum: 99 grows the selection over the whole picture.
        {Mi::MaskMaxItem, "150", false, "Grow Selection", {0, 0, 100, 80}, "SelGrow"},
        {Mi::MaskMinItem, "", false, "Reduce selection", {30, 30, 50, 40}, "SelShrink"},
        {Mi::MaskMinItem, "3", true, "Reduce selection", {20, 20, 60, 50}, nullptr},
    };
    for (const Case& c : cases) {
        usage.counts.clear();
        auto w = makeWindow();
        PM::Picture* picture = pictureWithSelection(*w);
        w->MenuOpened(Mi::SelectionMI);
        ASSERT_TRUE(w->menuItem(c.item)->Enabled);
        Asked asked;
        ModalScript script({answerNumber(asked, c.typed, c.cancel)});
        w->menuItem(c.item)->Click();
        ASSERT_EQ(script.ran(), 1) << c.typed;
        EXPECT_EQ(asked.caption, "Mask");
        EXPECT_EQ(asked.question, c.question);
        EXPECT_EQ(asked.value, "10");
        EXPECT_EQ(asked.maximum, 99);
        const ClipRect& b = picture->selection()->bounds();
        EXPECT_EQ(b.left, c.bounds.left) << c.question << " " << c.typed;
        EXPECT_EQ(b.top, c.bounds.top) << c.question << " " << c.typed;
        EXPECT_EQ(b.right, c.bounds.right) << c.question << " " << c.typed;
        EXPECT_EQ(b.bottom, c.bounds.bottom) << c.question << " " << c.typed;
        EXPECT_EQ(usage.counts["SelGrow"] + usage.counts["SelShrink"], c.event ? 1 : 0);
        if (c.event)
            EXPECT_EQ(usage.counts[c.event], 1);
    }
}

TEST_F(DialogCommandsTest, VignettesFadeTheCurrentObjectOrTheSelection)
{
    // Around the selection: its edge is feathered, its middle stays whole; OK counts the event.
    {
        auto w = makeWindow();
        PM::Picture* picture = pictureWithSelection(*w);
        const auto selected = [picture](int x, int y) {
            const Selection* s = picture->selection();
            return int(s->data()[std::size_t(y) * std::size_t(s->width()) + std::size_t(x)]);
        };
        ASSERT_EQ(selected(20, 20), 255);
        Asked asked;
        ModalScript script({answerNumber(asked, "")});
        w->MaskVignetteItemClick();
        ASSERT_EQ(script.ran(), 1);
        EXPECT_EQ(asked.caption, "Vignette");
        EXPECT_EQ(asked.question, "Around mask");
        EXPECT_EQ(asked.value, "10");
        EXPECT_EQ(asked.maximum, 63);
        EXPECT_LT(selected(20, 20), 200);
        EXPECT_EQ(selected(40, 35), 255);
        EXPECT_EQ(usage.counts["SelVignette"], 1);
    }
    // Around an object made of the selection: its edge turns transparent, its middle stays.
    {
        usage.counts.clear();
        auto w = makeWindow();
        PM::Picture* picture = pictureWithSelection(*w);
        ASSERT_TRUE(picture->createObjectFromSelection());
        ASSERT_NE(picture->currentObject(), nullptr);
        const int index = picture->currentLayerIndex();
        Asked asked;
        ModalScript script({answerNumber(asked, "8")});
        w->ObjVignetteItemClick();
        ASSERT_EQ(script.ran(), 1);
        EXPECT_EQ(asked.question, "Around object");
        PM::Layer* object = picture->layer(index);
        ASSERT_NE(object, nullptr);
        EXPECT_LT(pixelAt(*object, 0, 0) >> 24, 0x80u);
        const PixMapARGB32* map = object->pixMap(false);
        EXPECT_GT(pixelAt(*object, map->width() / 2, map->height() / 2) >> 24, 0xF0u);
        EXPECT_EQ(usage.counts["ObjVignette"], 1);
    }
    // Without an object or a selection neither command asks.
    {
        usage.counts.clear();
        auto w = makeWindow();
        auto* picture = new PM::Picture(GSize(40, 30));
        ASSERT_NE(w->AddPictureWindow(picture), nullptr);
        ModalScript script({[](TForm& f) { f.SetModalResult(mrCancel); }});
        w->ObjVignetteItemClick();
        w->MaskVignetteItemClick();
        w->MaskMaxItemClick();
        EXPECT_EQ(script.ran(), 0);
        for (const char* event : {"ObjVignette", "SelVignette", "SelGrow"})
            EXPECT_EQ(usage.counts.count(event), 0u) << event;
    }
}
