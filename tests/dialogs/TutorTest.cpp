// The task assistant's panel and pages on a form, clicked and dragged through its window: the
// menu and the page swap, refused page numbers and unbuildable templates, the numbers the pages
// send, and the arithmetic of the scale and page-size pages.
#include "dialogs/tutor/SizePages.h"
#include "tests/support/BuildPaths.h"
#include "dialogs/tutor/Tutor.h"
#include "dialogs/tutor/TutorPages.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcCheckBox.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcText.h"
#include "libs/GUI/GcTrackBar.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/RecordedBoxes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the panel asked of the main window, in order.
struct HostCalls {
    // Page numbers the panel asked the host to open, in order.
    std::vector<int> opened;
    // The apply flag of each endPage call: true for Apply, false for Cancel.
    std::vector<bool> ended;
    // How many times the panel asked to close the assistant.
    int closed = 0;
    // Command numbers sent through runCommand, in order.
    std::vector<int> commands;
    // Pairs of slider number and value sent through setEffectParam, in order.
    std::vector<std::pair<int, int>> params;
};

// Each test gets a Tutor on a 300 x 900 form whose host callbacks only record into calls.
class TutorTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        form.SetBounds(0, 0, 300, 900);
        TutorHost host;
        // The open request is always accepted, so the panel goes on to show the page.
        host.openPage = [this](std::uint8_t p) { calls.opened.push_back(p); return true; };
        host.endPage = [this](bool apply) { calls.ended.push_back(apply); };
        host.closeAssistant = [this] { ++calls.closed; return true; };
        host.runCommand = [this](std::int8_t c) { calls.commands.push_back(c); };
        host.setEffectParam = [this](std::uint8_t n, int v) { calls.params.emplace_back(n, v); };
        // The page templates are read from the Media/Tutor folder of the built program.
        tutor = std::make_unique<Tutor>(nullptr, host, GFileName(pmtest::binPath("/Media/Tutor/").c_str()));
        tutor->setBounds(0, 0, 283, 900);
        tutor->setParentWindow(&form);
        pmtest::showActive(form);
    }
    // Destroys the tutor explicitly while the fixture's form and calls still exist.
    void TearDown() override { tutor.reset(); }

    template <class T>
    T* control(const char* name) const
    {
        // Looks the name up in the current page's componentMap; null when the menu is shown, the
        // name is absent or the control has another type.
        return tutor->currentPage() ? dynamic_cast<T*>(tutor->currentPage()->componentMap.valueOr(name, nullptr))
                                    : nullptr;
    }
    // Presses the thumb and drags it pixel by pixel until the bar shows at least value (or by
    // a tenth of its range beyond where the press put it); answers the positions the bar showed
    // on the way, each once.
    static std::vector<int> dragTo(GcTrackBar* bar, int value = INT_MIN)
    {
        std::vector<int> shown;
        if (!bar)
            return shown;
        TWinControl& host = *bar->getHost();
        // The press lands 4 pixels into the thumb, so it grabs the thumb and does not page the
        // bar.
        int x = bar->getThumbX() + 4;
        // A position is noted only when it differs from the last one, so moves that don't change
        // the bar add nothing.
        auto note = [&] {
            if (shown.empty() || shown.back() != bar->getPosition())
                shown.push_back(bar->getPosition());
        };
        pmtest::mousePress(host, TPoint(x, 8));
        note();
        if (value == INT_MIN)
            value = bar->getPosition() + (bar->getMax() - bar->getMin()) / 10;
        // The loop also stops at the bar's right edge, so a target the bar cannot reach still ends
        // the drag.
        while (bar->getPosition() < value && x < bar->getWidth()) {
            ++x;
            pmtest::mouseMove(host, TPoint(x, 8));
            note();
        }
        pmtest::mouseRelease(host, TPoint(x, 8));
        return shown;
    }

    TForm form;
    HostCalls calls;
    std::unique_ptr<Tutor> tutor;
};

TEST_F(TutorTest, TheMenuAndAPageTakeTurnsAndAPageAskedForAgainKeepsItsValues)
{
    // Page 0 is the menu: no page, only the menu footer.
    tutor->showPage(0);
    EXPECT_EQ(tutor->currentPage(), nullptr);
    EXPECT_TRUE(tutor->menuFooter()->isVisible());
    EXPECT_FALSE(tutor->pageFooter()->isVisible());
    EXPECT_FALSE(tutor->header()->isVisible());

    tutor->showPage(13);
    TutorPageDlg* page = tutor->currentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->pageId(), 13);
    EXPECT_EQ(std::string(tutor->header()->getCaption().c_str()), "Rotation effect");
    EXPECT_TRUE(tutor->header()->isVisible() && tutor->pageFooter()->isVisible());
    EXPECT_FALSE(tutor->menuFooter()->isVisible() || tutor->categoryPanel()->isVisible());
    dragTo(control<GcTrackBar>("TbRotAmount"), 40);
    const int moved = control<GcTrackBar>("TbRotAmount")->getPosition();
    EXPECT_GE(moved, 40);

    // Asking for the shown page again gives the same page object, so the dragged value survives.
    tutor->showPage(13);
    EXPECT_EQ(tutor->currentPage(), page);
    EXPECT_EQ(control<GcTrackBar>("TbRotAmount")->getPosition(), moved);

    tutor->showPage(0);
    EXPECT_EQ(tutor->currentPage(), nullptr);
    EXPECT_TRUE(tutor->menuFooter()->isVisible() && tutor->categoryPanel()->isVisible());
    EXPECT_FALSE(tutor->pageFooter()->isVisible() || tutor->header()->isVisible());
}

TEST_F(TutorTest, PageNumbersAboveNineteenAreReportedAndChangeNothing)
{
    // Checked once from the menu and once with page 1 shown.
    for (bool onPage : {false, true}) {
        if (onPage)
            tutor->showPage(1);
        TutorPageDlg* before = tutor->currentPage();
        // 20 is the first number above the pages 1 to 19; 255 is the largest a byte can carry.
        for (int n : {20, 255}) {
            SCOPED_TRACE(n);
            // boxes collects the message boxes shown while it exists.
            pmtest::RecordedBoxes boxes;
            tutor->showPage(std::uint8_t(n));
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_NE(boxes.boxes[0].text.find("[Tutor] Invalid tutor page: " + std::to_string(n)), std::string::npos);
            EXPECT_EQ(tutor->currentPage(), before);
            // The page id stays as it was: 0 from the menu, 1 from page 1.
            EXPECT_EQ(tutor->currentPageId(), onPage ? 1 : 0);
        }
    }
}

TEST_F(TutorTest, APageWhoseTemplateLacksAControlIsReportedAndTheMenuStays)
{
    // A resource folder like the shipped one whose scratch page misses its radius slider.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Every folder beside rcdata is linked as it is; in rcdata each file is linked except the
    // scratch page template, which is copied with one name changed.
    const QString shipped = QString::fromStdString(pmwin32::resourceFolder());
    QDir(shipped).mkpath(".");
    for (const QString& sub : QDir(shipped).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (sub != "rcdata") {
            ASSERT_TRUE(QFile::link(shipped + "/" + sub, dir.filePath(sub)));
            continue;
        }
        ASSERT_TRUE(QDir(dir.path()).mkdir("rcdata"));
        for (const QString& f : QDir(shipped + "/rcdata").entryList(QDir::Files))
            if (f != "TUTOR_REMOVE_SCRATCHES") {
                ASSERT_TRUE(QFile::link(shipped + "/rcdata/" + f, dir.filePath("rcdata/" + f)));
            }
        QFile in(shipped + "/rcdata/TUTOR_REMOVE_SCRATCHES");
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray text = in.readAll();
        // Renaming the slider makes the page's lookup of TbRadius find nothing.
        text.replace("name=\"TbRadius\"", "name=\"TbRadiusGone\"");
        QFile out(dir.filePath("rcdata/TUTOR_REMOVE_SCRATCHES"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(text) == text.size());
    }
    // setResourceFolder answers the folder it replaces, which is put back straight after the page
    // is tried so later tests read the shipped files.
    const std::string before = pmwin32::setResourceFolder(dir.path().toStdString());
    pmtest::RecordedBoxes boxes;
    // Page 8 is "Remove scratches and stains", the page built from the changed template.
    tutor->showPage(8);
    pmwin32::setResourceFolder(before);

    // First the missing control is reported, then the failed page; the panel stays on the menu.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_NE(boxes.boxes[0].text.find("[GcDialog] Component missed: TbRadius"), std::string::npos);
    EXPECT_NE(boxes.boxes[1].text.find("[Tutor] Error while loading tutor page dialog: TUTOR_REMOVE_SCRATCHES"),
              std::string::npos);
    EXPECT_EQ(tutor->currentPage(), nullptr);
    EXPECT_EQ(tutor->currentPageId(), 0);
    EXPECT_TRUE(tutor->menuFooter()->isVisible());
}

TEST_F(TutorTest, EveryPageBuildsQuietlyWithItsTemplatesCaption)
{
    // Indexed by page number minus one: page 1 is captions[0].
    const char* captions[19] = {"Remove red eyes",       "Optimize lighting",      "Optimize color",
                                "Correct image sharpness", "Create panorama pictures", "Isolate people/objects",
                                "Brighten areas",        "Remove scratches and stains", "Create picture title",
                                "Clone",                 "Artistic Distortion",    "Transform into painting",
                                "Rotation effect",       "Emboss",                 "Rotate image",
                                "Mirror image",          "Crop image",             "Scale image",
                                "Change page size"};
    for (int n = 1; n <= 19; ++n) {
        SCOPED_TRACE(n);
        pmtest::RecordedBoxes boxes;
        tutor->showPage(std::uint8_t(n));
        ASSERT_NE(tutor->currentPage(), nullptr);
        EXPECT_EQ(tutor->currentPage()->pageId(), n);
        EXPECT_EQ(std::string(tutor->header()->getCaption().c_str()), captions[n - 1]);
        EXPECT_TRUE(boxes.boxes.empty());
        // The drop-down lists sit on the page, not on the parking window they were filled on.
        for (const auto& [name, component] : tutor->currentPage()->componentMap)
            if (auto* combo = dynamic_cast<GcComboBox*>(component)) {
                EXPECT_EQ(combo->getBox()->Parent(), combo->getHost()) << name.c_str();
            }
        // Back to the menu before the next page, so each page is built from the menu.
        tutor->showPage(0);
    }
}

TEST_F(TutorTest, LinksAndFooterButtonsAskTheMainWindow)
{
    tutor->openDetailedCategory();
    // Opening the detailed category expands snap panel 1 and leaves panels 0 and 2 collapsed.
    EXPECT_TRUE(!tutor->snapPanel(1)->isCollapsed());
    EXPECT_TRUE(tutor->snapPanel(0)->isCollapsed() && tutor->snapPanel(2)->isCollapsed());
    // Layout runs before the click so the link has its place in the window.
    tutor->doLayout();
    GcTextLink* title = tutor->category(1)->link("LinkEditTitle");
    ASSERT_NE(title, nullptr);
    click(*title->getHost());
    // The title link asks for page 9, "Create picture title".
    EXPECT_EQ(calls.opened, std::vector<int>({9}));

    click(tutor->menuFooter()->closeButton);
    EXPECT_EQ(calls.closed, 1);
    tutor->showPage(16);
    // Page 16 shows the page footer; Apply then Cancel record true, then false.
    click(tutor->pageFooter()->applyButton);
    click(tutor->pageFooter()->cancelButton);
    EXPECT_EQ(calls.ended, std::vector<bool>({true, false}));
}

TEST_F(TutorTest, BrushPagesApplyTheSecondSizeAtOnceAndEachButtonSendsItsOwnSize)
{
    // The pages with brush size buttons: red eyes, brighten, scratches and clone.
    for (int n : {1, 7, 8, 10}) {
        SCOPED_TRACE(n);
        calls.commands.clear();
        tutor->showPage(std::uint8_t(n));
        // Showing the page sends command 1 at once, the command of BrushButton2: each BrushButtonN
        // sends N - 1, so buttons 4 and 1 below send 3 and 0.
        EXPECT_EQ(calls.commands, std::vector<int>({1}));
        auto* second = control<GcButton>("BrushButton2");
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(second->isDown());
        click(control<GcButton>("BrushButton4"));
        click(control<GcButton>("BrushButton1"));
        EXPECT_EQ(calls.commands, std::vector<int>({1, 3, 0}));
        // The size buttons are exclusive: pressing button 1 releases button 2.
        EXPECT_TRUE(control<GcButton>("BrushButton1")->isDown());
        EXPECT_FALSE(second->isDown());
        tutor->showPage(0);
    }
}

TEST_F(TutorTest, ButtonsSendTheirCommandsAndGroupsStartLatchedWithoutSending)
{
    struct Case {
        int page;
        const char* latched;
        std::vector<std::pair<const char*, int>> clicks;
    };
    // Page, the button down on showing (if any), and each button with the command it sends; page 6
    // sends 10 and then 9.
    const Case cases[] = {
        {2, nullptr, {{"BtAutoContrast", 4}}},
        {3, nullptr, {{"BtAutoColor", 5}}},
        {4, "BtSharpStrong", {{"BtSharpLight", 6}, {"BtSharpMedium", 7}, {"BtSharpStrong", 8}}},
        {6, "BtPolygonLasso", {{"BtMagneticLasso", 10}, {"BtPolygonLasso", 9}}},
        {15, nullptr, {{"BtRotate90Left", 11}, {"BtRotate90Right", 12}, {"BtRotate180", 13}, {"BtRotateFree", 14}}},
        {16, nullptr, {{"BtMirrorHorz", 15}, {"BtMirrorVert", 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        calls.commands.clear();
        tutor->showPage(std::uint8_t(c.page));
        // A button already down on showing sent no command, as the check below shows.
        if (c.latched) {
            EXPECT_TRUE(control<GcButton>(c.latched)->isDown());
        }
        EXPECT_TRUE(calls.commands.empty());
        std::vector<int> expected;
        for (const auto& [name, command] : c.clicks) {
            click(control<GcButton>(name));
            expected.push_back(command);
        }
        EXPECT_EQ(calls.commands, expected);
        tutor->showPage(0);
    }
    // The pages that only show their template send nothing and hold nothing to send with.
    for (int n : {5, 11, 17}) {
        tutor->showPage(std::uint8_t(n));
        for (const auto& [name, component] : tutor->currentPage()->componentMap)
            EXPECT_TRUE(!dynamic_cast<GcButton*>(component) && !dynamic_cast<GcTrackBar*>(component)) << name.c_str();
        tutor->showPage(0);
    }
    // None of the pages above sent a slider value.
    EXPECT_TRUE(calls.params.empty());
}

TEST_F(TutorTest, SlidersSendTheirNumberWithEveryPositionOfADrag)
{
    struct Case {
        int page;
        const char* bar;
        int key;
    };
    // Each slider sends its own number, e.g. the seven sliders of page 14 send 18 to 24.
    const Case cases[] = {{2, "TbBrightness", 0}, {2, "TbContrast", 1}, {2, "TbGamma", 2}, {8, "TbRadius", 6},
                          {8, "TbThreshold", 7}, {13, "TbRotAmount", 17}, {14, "TbDirection", 18},
                          {14, "TbInclination", 19}, {14, "TbEnvLight", 20}, {14, "TbDepth", 21},
                          {14, "TbGlanz", 22}, {14, "TbSmooth", 23}, {14, "TbMetal", 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        tutor->showPage(std::uint8_t(c.page));
        // Cleared after the page is shown, so only values sent by the drag are compared.
        calls.params.clear();
        auto* bar = control<GcTrackBar>(c.bar);
        ASSERT_NE(bar, nullptr);
        const std::vector<int> shown = dragTo(bar);
        // At least three distinct positions, so the order of what was sent is really checked.
        ASSERT_GE(shown.size(), 3u);
        // Every position the thumb passed went out, in order, with the slider's number.
        std::vector<int> sent;
        for (const auto& [key, value] : calls.params) {
            EXPECT_EQ(key, c.key);
            // Repeats are collapsed the same way dragTo notes positions, so the two lists compare
            // one to one.
            if (sent.empty() || sent.back() != value)
                sent.push_back(value);
        }
        EXPECT_EQ(sent, shown);
        tutor->showPage(0);
    }
}

// ---- Scale and page-size pages ----------------------------------------------------------------

class SizePagesTest : public TutorTest {
protected:
    // Types over a number field through its window, then leaves it with Tab.
    static void retype(GcNumEdit* field, const std::string& text)
    {
        ASSERT_NE(field, nullptr);
        TWinControl& edit = *field->getEdit();
        click(edit);
        // End and eight Backspaces remove up to eight characters before the new text is typed.
        pmtest::keyClick(edit, Qt::Key_End);
        for (int i = 0; i < 8; ++i)
            pmtest::keyClick(edit, Qt::Key_Backspace);
        type(edit, text);
    }
    static void tick(GcCheckBox* box)
    {
        ASSERT_NE(box, nullptr);
        TWinControl& b = *box->getBox();
        // The click lands 6 pixels in from the left, halfway down the box.
        pmtest::mouseClick(b, TPoint(6, b.Height() / 2));
    }
};

TEST_F(SizePagesTest, ScaleFieldsFollowEachOtherAndKeepThePicturesRatio)
{
    tutor->showPage(18);
    auto* page = dynamic_cast<ScalePictureDlg*>(tutor->currentPage());
    ASSERT_NE(page, nullptr);
    // Until the size is set the caption shows the template's text.
    EXPECT_EQ(std::string(page->TbOriginalSize->getCaption().c_str()), "dummy");
    page->setOriginalSize(641, 480);
    EXPECT_EQ(std::string(page->TbOriginalSize->getCaption().c_str()), "Original size: 641 x 480");

    retype(page->NeWidthPercent, "50");
    // 50 % of 641 is 320.5, which becomes 320; the height stays 480 while the ratio is not kept.
    EXPECT_EQ(page->NeWidthPixel->getIntValue(), 320);
    EXPECT_EQ(page->NeHeightPixel->getIntValue(), 480);
    // With the ratio kept the height follows: 50 % of 480 gives 240, and the height percent shows
    // 50.
    tick(page->ChKeepRatio);
    ASSERT_TRUE(page->ChKeepRatio->isChecked());
    int w = 0, h = 0;
    page->getNewSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(page->NeHeightPercent->getIntValue(), 50);

    // Percent from pixels truncates.
    page->setOriginalSize(3, 3);
    retype(page->NeWidthPixel, "2");
    // 2 of 3 pixels is 66.67 %, truncated to 66; the ratio is still kept, so the height also
    // becomes 2.
    EXPECT_EQ(page->NeWidthPercent->getIntValue(), 66);
    EXPECT_EQ(page->NeHeightPixel->getIntValue(), 2);
}

TEST_F(SizePagesTest, TypingBeforeThePicturesSizeIsKnownComputesNothing)
{
    // A picture size of 0 would divide by zero: the other fields stay as they are.
    tutor->showPage(18);
    auto* scale = dynamic_cast<ScalePictureDlg*>(tutor->currentPage());
    ASSERT_NE(scale, nullptr);
    // Noted before typing, to show below that no field was computed from a size of 0.
    const double percent = scale->NeWidthPercent->getValue();
    retype(scale->NeWidthPixel, "50");
    retype(scale->NeHeightPercent, "30");
    EXPECT_EQ(scale->NeWidthPercent->getValue(), percent);
    EXPECT_EQ(scale->NeWidthPixel->getIntValue(), 50);
    tutor->showPage(0);
}

TEST_F(SizePagesTest, FormatsExtendOrCropThePictureAndTypingASizeClearsTheFormat)
{
    struct Case {
        int w0, h0, format;
        FormatSize extend, crop;
    };
    const Case cases[] = {
        {800, 600, 4, {1067, 600}, {800, 450}},
        {600, 800, 0, {800, 800}, {600, 600}},
        {1, 1000, 8, {563, 1000}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        tutor->showPage(19);
        auto* page = dynamic_cast<PageSizeDlg*>(tutor->currentPage());
        ASSERT_NE(page, nullptr);
        // A new page starts with placement 4 and with cut borders disabled until a format is
        // picked.
        EXPECT_EQ(page->getPlacement(), 4);
        EXPECT_FALSE(page->ChCutBorders->isEnabled());
        page->setOriginalSize(c.w0, c.h0);
        page->CbFormats->setItemIndex(c.format, true);
        // The format handler is called directly after the index is set.
        page->onFormatChange(page->CbFormats);
        EXPECT_TRUE(page->ChCutBorders->isEnabled());
        int w = 0, h = 0;
        page->getNewSize(w, h);
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.extend.width, c.extend.height));
        // Ticking cut borders switches the new size from extending to cropping.
        tick(page->ChCutBorders);
        page->getNewSize(w, h);
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.crop.width, c.crop.height));

        retype(page->NeWidthPixel, "700");
        // Typing a width clears the format to -1 and disables cut borders again; the new width is
        // the one typed.
        EXPECT_EQ(page->CbFormats->getItemIndex(), -1);
        EXPECT_FALSE(page->ChCutBorders->isEnabled());
        page->getNewSize(w, h);
        EXPECT_EQ(w, 700);
        tutor->showPage(0);
    }
}

} // namespace
