// The print layout window offscreen on a 600-dpi A4 PDF printer: its two modes, the list of
// pictures, the fields, the font dialog, the placeholders, printing, the printer setup and the
// settings kept between openings.
#include "manage/print/TLayoutPrint.h"

#include "canvas/Shell.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GUsageLog.h"
#include "libs/GUI/NumberEdit.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/CommonDialogs.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/win32/MessageBox.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/manage/PrintLayoutSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowInput.h"
#include "ui/MainWindowServices.h"
#include "ui/controls/FileDesc.h"
#include "ui/controls/FileListView.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a picture of w x h pixels filled with one ARGB colour. It is set to 72 dpi, which the
// tests use to work out printed sizes: 300 pixels at 72 dpi are 300 / 72 = 4.17 inches, which is
// 2500 pixels on the 600-dpi printer.
std::unique_ptr<PM::Picture> solid(int w, int h, std::uint32_t argb, const char* name = "solid.png")
{
    auto picture = std::make_unique<PM::Picture>(GSize(w, h));
    picture->background()->pixMap()->fill(argb);
    picture->setResolution(72, 72);
    picture->setFileName(name);
    return picture;
}

// Installed as the usage log through the shell hook in SetUp, so a test can read how often each
// name was counted. Reading a name with operator[] adds it at zero, so a check that a name was
// never counted uses count() or empty() instead.
struct Usage : GUsageLog {
    void count(const GString& name) override { ++counted[name.c_str()]; }
    std::map<std::string, int> counted;
};

// Answers the font dialog with a function of the request for the object's lifetime.
struct FontAnswer {
    // Keeps the hook that was installed before, and the destructor puts it back. Answers created
    // one after another, like one per loop pass and then the cancelling one, therefore unwind in
    // reverse order.
    explicit FontAnswer(pmvcl::ChooseFontHook hook) { old = pmvcl::setChooseFontHook(std::move(hook)); }
    ~FontAnswer() { pmvcl::setChooseFontHook(std::move(old)); }
    pmvcl::ChooseFontHook old;
};

// Answers the print dialog (and the printer setup) for the object's lifetime.
struct SetupAnswer {
    // Like FontAnswer, but for the print dialog. The hook's result decides the dialog: true
    // confirms the choice made on the printer, and false cancels it.
    explicit SetupAnswer(pmvcl::PrintDialogHook hook) { old = pmvcl::setPrintDialogHook(std::move(hook)); }
    ~SetupAnswer() { pmvcl::setPrintDialogHook(std::move(old)); }
    pmvcl::PrintDialogHook old;
};

// Records message boxes and answers OK.
struct Boxes {
    // The hook captures this, so the object must stay where it is while its hook is installed.
    // Every box is answered with IDOK, and its text is kept in order.
    Boxes()
    {
        old = pmwin32::setMessageBoxHook([this](const pmwin32::MessageBoxRequest& r) {
            texts.push_back(r.text);
            return int(pmwin32::IDOK);
        });
    }
    // Puts the previous message-box hook back, so boxes shown after the test are no longer
    // recorded here.
    ~Boxes() { pmwin32::setMessageBoxHook(old); }
    std::vector<std::string> texts;
    pmwin32::MessageBoxHook old;
};

// Each test gets its own scratch folder, a PDF printer writing into it, and a usage log it can
// read. TearDown puts the shared globals back.
class LayoutWindow : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        // Points the user ini at the scratch folder, so the settings a window keeps for its next
        // opening stay inside this test.
        guiContext().userIniPath = GFileName(dir.file("user.ini").c_str());
        // From here on every printer writes the PDF file into the scratch folder. The previous
        // provider is kept for TearDown.
        provider = pmvcl::setPrinterProvider(pmvcl::pdfPrinterProvider(pdf));
        shellHooks().usageLog = [this] { return &usage; };
    }
    void TearDown() override
    {
        // Resets the main-window services, so allPictures lambdas that capture a test's locals
        // cannot be called after those locals are gone.
        mainWindowServices() = MainWindowServices();
        shellHooks().usageLog = nullptr;
        pmvcl::setPrinterProvider(provider);
        guiContext().userIniPath = GFileName("");
    }

    // Creates the window with no parent. The before callback runs before Show, so fields like
    // SinglePicture and PendingPicture are already in place when the window shows. processEvents
    // lets the show events run before the test looks at the window.
    std::unique_ptr<TLayoutPrint> open(const std::function<void(TLayoutPrint&)>& before = {})
    {
        auto w = std::make_unique<TLayoutPrint>(nullptr);
        if (before)
            before(*w);
        w->Show();
        QCoreApplication::processEvents();
        return w;
    }
    // Writes a PNG of w x h pixels in one colour. A failed ASSERT returns only from this helper,
    // so the calling test goes on running.
    void savePicture(const std::string& path, int w, int h)
    {
        PM::Picture p(GSize(w, h));
        p.background()->pixMap()->fill(0xFF2040C0u);
        ASSERT_EQ(loaderSrv().save(path.c_str(), p, GFormat::PNG, nullptr), kLoadDone);
    }
    // Types the text into the memo or edit with the focus, key by key.
    static void typeInto(TWinControl& field, const std::string& text)
    {
        // The focus goes first so the keys reach this field. Each character is sent as a key click
        // whose text carries the character and whose key code is Key_unknown.
        field.SetFocus();
        for (char c : text)
            QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(field), Qt::Key_unknown, QString(QChar(c)), Qt::NoModifier);
    }

    // Declared before pdf because pdf's initializer calls dir.file(), and members are initialised
    // in declaration order.
    pmtest::ScratchDir dir;
    std::string pdf = dir.file("layout.pdf");
    pmvcl::PrinterProvider provider;
    Usage usage;
};

TEST_F(LayoutWindow, FromThePrintCommandOnlyTheSelectedPictureShows)
{
    auto picture = solid(300, 200, 0xFFFF0000u);
    auto other = solid(10, 10, 0xFF00FF00u);
    // Two pictures are open but only one is pending. The check below shows that in this mode none
    // of the open pictures is listed.
    mainWindowServices().allPictures = [&] { return std::vector<PM::Picture*>{picture.get(), other.get()}; };
    auto w = open([&](TLayoutPrint& p) {
        p.SinglePicture = true;
        p.PendingPicture = picture.get();
    });
    EXPECT_FALSE(w->LeftPanel()->Visible());
    EXPECT_EQ(w->ThumbView()->Count(), 0) << "the open pictures are not listed";
    EXPECT_FALSE(w->DefTextBox()->Visible());
    EXPECT_FALSE(w->Tool(TLayoutPrint::OrderButton)->Visible());
    EXPECT_FALSE(w->MenuItem("RemoveItem")->Visible);
    // The single-picture mode has three pages, while the list mode in the next test has four.
    ASSERT_EQ(w->Pages()->PageCount(), 3) << "no arrangement page";
    for (int i = 0; i < w->Pages()->PageCount(); ++i)
        EXPECT_NE(w->Pages()->Page(i)->Caption, "Arrangement");

    const auto& placed = w->Layout().Placed();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(w->Selected(), placed[0].get());
    EXPECT_EQ(placed[0]->picture, picture.get());
    EXPECT_TRUE(w->Field(TLayoutPrint::XPosEdit)->Enabled());
    EXPECT_TRUE(w->ImgTextEdit()->Enabled());
    // 300 x 200 pixels at 72 dpi are 2500 x 1666 printer pixels, at the picture area's corner.
    const TRect area = w->Layout().PictureArea();
    EXPECT_EQ(placed[0]->rect.Left, area.Left);
    EXPECT_EQ(placed[0]->rect.Top, area.Top);
    // 300 / 72 x 600 = 2500 exactly, and 200 / 72 x 600 = 1666.67, so each size is allowed one
    // pixel either way.
    EXPECT_NEAR(placed[0]->rect.Width(), 2500, 1);
    EXPECT_NEAR(placed[0]->rect.Height(), 1666, 1);

    // The one picture stays on its page.
    pmtest::keyClick(*w->Preview(), Qt::Key_Delete);
    // Delete on the page leaves the only picture in place in this mode.
    EXPECT_EQ(w->Layout().Placed().size(), 1u);
}

TEST_F(LayoutWindow, TheListHoldsTheCallersPicturesThenTheOpenOnesAndFeedsTheArrangement)
{
    const std::string a = dir.file("a.png");
    savePicture(a, 40, 30);
    // A text file and a folder are handed to AddFiles together with the picture file, to show that
    // both are left out of the list.
    std::ofstream(dir.file("notes.txt")) << "no picture";
    std::filesystem::create_directory(dir.file("folder"));
    // The open picture carries a folder in its file name, and the list shows only the last part,
    // open.png.
    auto open1 = solid(20, 10, 0xFF0000FFu, "/somewhere/open.png");
    mainWindowServices().allPictures = [&] { return std::vector<PM::Picture*>{open1.get()}; };
    auto w = open([&](TLayoutPrint& p) { p.AddFiles({a, dir.file("notes.txt"), dir.file("folder")}); });
    TFileListView& list = *w->ThumbView();
    ASSERT_EQ(list.Count(), 2) << "the picture file and the open picture; no other file, no folder";
    EXPECT_EQ(list.DescOf(list.Item(0))->fullPath(), a);
    // The second item is the open picture, described by an EditorFileDesc and listed after the
    // files the caller gave.
    EXPECT_NE(dynamic_cast<EditorFileDesc*>(list.DescOf(list.Item(1))), nullptr);
    EXPECT_EQ(list.DescOf(list.Item(1))->name, "open.png");
    // Four pages here against three in the single-picture mode: the arrangement page is the extra
    // one.
    EXPECT_EQ(w->Pages()->PageCount(), 4);

    // Arranging needs a selection in the list.
    EXPECT_FALSE(w->ButtonOf(TLayoutPrint::ArrangeButton)->isEnabled());
    for (int i = 0; i < 2; ++i) {
        const TRect r = list.Item(i)->DisplayRect(drLabel);
        // Clicks the middle of each item's label. The second click holds Control, so both items
        // end up selected.
        pmtest::mouseClick(list, TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), Qt::LeftButton,
                           i ? Qt::ControlModifier : Qt::NoModifier);
    }
    ASSERT_TRUE(w->ButtonOf(TLayoutPrint::ArrangeButton)->isEnabled());
    click(w->ButtonOf(TLayoutPrint::ArrangeButton));
    const auto& placed = w->Layout().Placed();
    ASSERT_EQ(placed.size(), 2u);
    // The placed pictures keep the list's order: first the file, which is not an open picture,
    // then the open picture itself.
    EXPECT_FALSE(placed[0]->isOpenPicture);
    EXPECT_EQ(placed[1]->picture, open1.get());
    EXPECT_EQ(w->Selected(), placed[1].get()) << "the last one placed";
    // In the grid of 2 x 2: the second picture right of the first.
    EXPECT_GT(placed[1]->rect.Left, placed[0]->rect.Right);

    // Delete in a text field edits the text; on the page it takes the selected picture off.
    w->Pages()->SetActivePageIndex(1);
    typeInto(*w->HeaderEdit(), "ab");
    pmtest::keyClick(*w->HeaderEdit(), Qt::Key_Home);
    // Home puts the caret before 'a', so Delete removes the 'a' from "ab" and leaves the placed
    // pictures alone.
    pmtest::keyClick(*w->HeaderEdit(), Qt::Key_Delete);
    EXPECT_EQ(w->HeaderEdit()->Text(), "b");
    ASSERT_EQ(placed.size(), 2u);
    w->Preview()->SetFocus();
    // With the focus on the preview, the same key removes the selected picture and clears the
    // selection.
    pmtest::keyClick(*w->Preview(), Qt::Key_Delete);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(w->Selected(), nullptr);
}

TEST_F(LayoutWindow, ReopeningKeepsThePageSettingsButNotTheTextsOrPictures)
{
    auto picture = solid(30, 20, 0xFFFF0000u);
    {
        // Answers the font dialog with Courier at -32 pixels in blue. The layout keeps this as 32
        // x 72 / 96 = 24 points, which is the -24 checked after reopening.
        FontAnswer font([](CHOOSEFONT& c) {
            std::strcpy(c.lpLogFont->lfFaceName, "Courier");
            c.lpLogFont->lfHeight = -32;
            c.rgbColors = 0x0000FF;
            return true;
        });
        auto w = open();
        // Page 2 holds the raster and margin fields, and page 3 holds the arrangement order.
        w->Pages()->SetActivePageIndex(2);
        pmtest::typeAndLeave(*w->Field(TLayoutPrint::RasterWidthEdit), "5");
        pmtest::typeAndLeave(*w->Field(TLayoutPrint::LeftBorderEdit), "12");
        w->Pages()->SetActivePageIndex(3);
        pmtest::typeAndLeave(*w->Field(TLayoutPrint::OrderHorzEdit), "3");
        w->Pages()->SetActivePageIndex(1);
        typeInto(*w->DefaultImgText(), "<name>");
        typeInto(*w->HeaderEdit(), "Head");
        typeInto(*w->FooterEdit(), "Foot");
        click(w->ButtonOf(TLayoutPrint::HeaderFontButton));
        // AlignButton(1, 2) sets the header alignment to 2. This is the value checked right below
        // and again after reopening.
        click(*w->AlignButton(1, 2));
        EXPECT_EQ(w->Layout().HeaderText, "Head");
        EXPECT_EQ(w->Layout().HeaderAlign, 2);
        // A placed picture is added to show that pictures do not come back when the window opens
        // again.
        ASSERT_NE(w->Layout().PlaceOpenPicture(picture.get(), TPoint(0, 0)), nullptr);
    }
    // The first window was destroyed at the closing brace, before this one opens.
    auto w = open();
    const PrintLayout& l = w->Layout();
    EXPECT_DOUBLE_EQ(l.RasterWidth, 5);
    // The restored raster width shows in its field too, not only in the layout.
    EXPECT_FLOAT_EQ(w->Field(TLayoutPrint::RasterWidthEdit)->Position(), 5);
    EXPECT_DOUBLE_EQ(l.BorderLeft, 12);
    EXPECT_DOUBLE_EQ(l.OrderHorz, 3);
    EXPECT_EQ(l.DefaultText, "<name>");
    EXPECT_EQ(w->DefaultImgText()->Text(), "<name>");
    EXPECT_STREQ(l.HeaderLogFont.lfFaceName, "Courier");
    EXPECT_EQ(l.HeaderLogFont.lfHeight, -24);
    EXPECT_EQ(l.HeaderColor, 0x0000FFu);
    EXPECT_EQ(l.HeaderAlign, 2);
    EXPECT_TRUE(w->AlignButton(1, 2)->Down());
    EXPECT_EQ(l.HeaderText, "");
    EXPECT_EQ(l.FooterText, "");
    EXPECT_EQ(w->HeaderEdit()->Text(), "");
    EXPECT_TRUE(l.Placed().empty());
}

// The font dialog measures in 96-dpi screen pixels while the layout keeps points: a 12-point
// caption opens as 16 pixels, and 24 pixels chosen come back as 18 points (read as points, they
// printed a third larger).
TEST_F(LayoutWindow, TheFontDialogWorksInScreenPixelsAndTheLayoutKeepsPoints)
{
    // Heights are negative LOGFONT values. Points become pixels by x 96 / 72, and pixels become
    // points by x 72 / 96. The footer case picks -13 pixels, which is -9.75 points and is kept as
    // -10: the value is rounded, since cutting off the fraction would give -9.
    const struct {
        TLayoutPrint::ButtonId button;
        int points;       // before
        int shown;        // what the dialog gets
        int chosen;       // what the dialog answers
        int kept;         // points after
    } cases[] = {
        {TLayoutPrint::CaptionFontButton, -12, -16, -24, -18},
        {TLayoutPrint::HeaderFontButton, -18, -24, -16, -12},
        {TLayoutPrint::FooterFontButton, -18, -24, -13, -10},
    };
    auto w = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        // A reference into the layout's own font for this button, so the change made by the click
        // can be read here afterwards.
        LOGFONT& font = c.button == TLayoutPrint::CaptionFontButton ? w->Layout().SubLogFont
                        : c.button == TLayoutPrint::HeaderFontButton ? w->Layout().HeaderLogFont
                                                                     : w->Layout().FooterLogFont;
        ASSERT_EQ(font.lfHeight, c.points);
        int seen = 0;
        // Installed anew on each pass and removed at the end of that pass. It records the height
        // the dialog was given and answers with the chosen height.
        FontAnswer answer([&](CHOOSEFONT& request) {
            seen = request.lpLogFont->lfHeight;
            request.lpLogFont->lfHeight = c.chosen;
            return true;
        });
        // The caption's font button sits on page 0, and the header and footer buttons on page 1.
        // The button's page is made active before the click.
        w->Pages()->SetActivePageIndex(c.button == TLayoutPrint::CaptionFontButton ? 0 : 1);
        click(w->ButtonOf(c.button));
        EXPECT_EQ(seen, c.shown);
        EXPECT_EQ(font.lfHeight, c.kept);
    }
    // A cancelled dialog changes nothing.
    FontAnswer cancel([](CHOOSEFONT& request) {
        request.lpLogFont->lfHeight = -99;
        return false;
    });
    w->FontButtonClick(0);
    EXPECT_EQ(w->Layout().SubLogFont.lfHeight, -18);
}

TEST_F(LayoutWindow, PlaceholdersGoToTheCaretAndTheCaptionFollowsAtOnce)
{
    auto picture = solid(640, 480, 0xFFFF0000u, "/pics/a.jpg");
    auto w = open([&](TLayoutPrint& p) {
        p.SinglePicture = true;
        p.PendingPicture = picture.get();
    });
    PrintImgDef* record = w->Selected();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(w->ButtonOf(TLayoutPrint::TagButton)->isEnabled());
    // Types x, then moves the caret back before it. The name placeholder is inserted there, ", "
    // is typed after it, and then the size placeholder, so the x stays at the end.
    typeInto(*w->ImgTextEdit(), "x");
    pmtest::keyClick(*w->ImgTextEdit(), Qt::Key_Left);
    w->MenuItem("ImgNameItem")->Click();
    typeInto(*w->ImgTextEdit(), ", ");
    w->MenuItem("ImgSizeItem")->Click();
    EXPECT_EQ(w->ImgTextEdit()->Text(), "<name>, <size>x");
    EXPECT_EQ(record->captionTemplate, "<name>, <size>x");
    // The caption fills in the placeholders at once: <name> is the file name without its folder,
    // and <size> is 640x480 in pixels.
    EXPECT_EQ(record->caption, "a.jpg, 640x480x");

    // Without a selected picture the caption field is off.
    w->SelectPicture(nullptr);
    EXPECT_FALSE(w->ImgTextEdit()->Enabled());
    EXPECT_FALSE(w->ButtonOf(TLayoutPrint::TagButton)->isEnabled());
    EXPECT_EQ(w->ImgTextEdit()->Text(), "");
}

TEST_F(LayoutWindow, SizeFieldsKeepTheAspectAndUnitsConvertWithTheirLimits)
{
    // 300 x 200 at 72 dpi keeps 3 : 2.
    auto picture = solid(300, 200, 0xFFFF0000u);
    auto w = open([&](TLayoutPrint& p) {
        p.SinglePicture = true;
        p.PendingPicture = picture.get();
    });
    // 60 mm wide at 3 : 2 gives 40 mm high. Typing 20 mm into the height then gives 30 mm of
    // width.
    pmtest::typeAndLeave(*w->Field(TLayoutPrint::WidthEdit), "60");
    EXPECT_NEAR(w->Field(TLayoutPrint::WidthEdit)->Position(), 60, 0.05);
    EXPECT_NEAR(w->Field(TLayoutPrint::HeightEdit)->Position(), 40, 0.1) << "the height follows";
    pmtest::typeAndLeave(*w->Field(TLayoutPrint::HeightEdit), "20");
    EXPECT_NEAR(w->Field(TLayoutPrint::WidthEdit)->Position(), 30, 0.1) << "the width follows";

    // Margins to inches: the values convert and the fields take the inch limits.
    w->Pages()->SetActivePageIndex(2);
    TComboBox& units = *w->BorderUnitBox();
    units.SetFocus();
    // Down moves the margin unit box from millimetres to inches. The left margin of 8 mm becomes 8
    // / 25.4 = 0.315 inch and is shown as 0.31.
    pmtest::keyClick(units, Qt::Key_Down);
    ASSERT_EQ(w->Layout().BorderUnit, PrintLayout::Inches);
    EXPECT_NEAR(w->Layout().BorderLeft, 8 / 25.4, 1e-9);
    EXPECT_FLOAT_EQ(w->Field(TLayoutPrint::LeftBorderEdit)->Max(), 40);
    EXPECT_NEAR(w->Field(TLayoutPrint::LeftBorderEdit)->Position(), 0.31, 0.01);
    EXPECT_FLOAT_EQ(w->Field(TLayoutPrint::RasterWidthEdit)->Min(), 1) << "the raster stays in millimetres";
}

// The field typed into keeps the user's text, though the page pixel it became would show a
// slightly different length; the picture lands on the pixel the text names (600 dpi), and only
// a side that followed is shown anew.
TEST_F(LayoutWindow, ATypedPositionKeepsItsTextAndLandsOnItsPixel)
{
    // 300 x 200 at 72 dpi keeps 3 : 2.
    auto picture = solid(300, 200, 0xFFFF0000u);
    auto w = open([&](TLayoutPrint& p) {
        p.SinglePicture = true;
        p.PendingPicture = picture.get();
    });
    const PrintImgDef& r = *w->Layout().Placed()[0];
    TFloatEdit& x = *w->Field(TLayoutPrint::XPosEdit);
    TFloatEdit& y = *w->Field(TLayoutPrint::YPosEdit);
    TFloatEdit& width = *w->Field(TLayoutPrint::WidthEdit);
    TFloatEdit& height = *w->Field(TLayoutPrint::HeightEdit);

    // 25.4 mm is one inch, which is 600 pixels at 600 dpi.
    pmtest::typeAndLeave(x, "25.4");
    EXPECT_EQ(x.Text(), "25.4");
    EXPECT_EQ(r.rect.Left, 600);
    // 30 / 25.4 x 600 = 708.66, and the edge lands on pixel 708, as the message states.
    pmtest::typeAndLeave(y, "30");
    EXPECT_EQ(y.Text(), "30");
    EXPECT_EQ(r.rect.Top, 708) << "708.66 pixels";
    EXPECT_EQ(x.Text(), "25.4") << "moving down leaves the other fields alone";

    // 50.8 mm is two inches, so the width becomes 1200 pixels. The height keeps 3 : 2 and becomes
    // 800. It is shown as 801 / 600 x 25.4 = 33.909, so "33.91".
    pmtest::typeAndLeave(width, "50.8");
    EXPECT_EQ(width.Text(), "50.8");
    EXPECT_EQ(r.rect.Right - r.rect.Left, 1200);
    EXPECT_EQ(r.rect.Bottom - r.rect.Top, 800);
    EXPECT_EQ(height.Text(), "33.91") << "the height follows: 801 pixels counting both edges";
    EXPECT_EQ(y.Text(), "30");

    // In inches: 0.57 inch is 342 pixels.
    TComboBox& units = *w->UnitBox();
    units.SetFocus();
    pmtest::keyClick(units, Qt::Key_Down);
    ASSERT_EQ(units.ItemIndex(), PrintLayout::Inches);
    // The left edge at 600 pixels is 1 inch, shown with two decimals.
    EXPECT_EQ(x.Text(), "1.00") << "a change of unit shows every field";
    pmtest::typeAndLeave(x, "0.57");
    EXPECT_EQ(x.Text(), "0.57");
    EXPECT_EQ(r.rect.Left, 342);
    EXPECT_EQ(r.rect.Right - r.rect.Left, 1200) << "the width stays";
}

TEST_F(LayoutWindow, PrintingPutsThePictureOnThePageAndCountsOnlyPrintedPages)
{
    auto picture = solid(300, 200, 0xFF0000FFu);
    {
        auto w = open([&](TLayoutPrint& p) {
            p.SinglePicture = true;
            p.PendingPicture = picture.get();
        });
        // Created after the window opens. Any box shown while printing is recorded, so an empty
        // list means no error was reported.
        Boxes boxes;
        click(w->ButtonOf(TLayoutPrint::PrintButton));
        EXPECT_TRUE(boxes.texts.empty());
        const TRect r = w->Layout().Placed()[0]->rect;
        // Rasterises the written PDF. pagePixel maps layout coordinates, on a page of pw x ph
        // printer pixels, onto the rasterised image.
        const QImage page = printtest::rasterisedPage(pdf, dir.path());
        ASSERT_FALSE(page.isNull());
        const int pw = w->Layout().PageWidth, ph = w->Layout().PageHeight;
        const QRgb centre = printtest::pagePixel(page, pw, ph, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        // The centre must be close to pure blue: the distances of the three channels from 0, 0 and
        // 255 may add up to at most 24.
        EXPECT_LE(std::abs(qBlue(centre) - 255) + qRed(centre) + qGreen(centre), 24) << std::hex << centre;
        // 60 printer pixels right of the picture the page is still plain white.
        EXPECT_EQ(printtest::pagePixel(page, pw, ph, r.Right + 60, (r.Top + r.Bottom) / 2), qRgb(255, 255, 255));
        EXPECT_EQ(usage.counted["PrintedSinglePicPages"], 1);
    }
    // A printer that cannot start the job says so, and nothing is counted.
    pmvcl::setPrinterProvider(pmvcl::pdfPrinterProvider(dir.file("missing/folder/x.pdf")));
    auto w = open();
    Boxes boxes;
    click(w->ButtonOf(TLayoutPrint::PrintButton));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"failed StartDoc"});
    // The window was opened without a single picture, so a successful print would be counted under
    // the multi-picture name; no count may appear there.
    EXPECT_EQ(usage.counted.count("PrintedMultiPicPages"), 0u);
}

TEST_F(LayoutWindow, AnotherPaperInTheSetupEmptiesALayoutOfSeveralPicturesAndIsKeptForTheRun)
{
    auto a = solid(30, 20, 0xFFFF0000u), b = solid(30, 20, 0xFF00FF00u);
    // The window starts on A4 (210 x 297 mm). A cancelled dialog keeps both pictures, and so does
    // confirming the same paper. Only confirming another paper empties the layout.
    const struct {
        const char* what;
        bool confirm;
        double width, height;   // the paper chosen
        std::size_t left;       // pictures left
    } cases[] = {
        {"cancelled", false, 148, 210, 2},
        {"the same paper", true, 210, 297, 2},
        {"another paper", true, 148, 210, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = open();
        const int pageWidth = w->Layout().PageWidth;
        w->Layout().PlaceOpenPicture(a.get(), TPoint(0, 0));
        // Selects the second picture, so it can be checked that emptying the layout also clears
        // the selection.
        w->SelectPicture(w->Layout().PlaceOpenPicture(b.get(), TPoint(0, 0)));
        SetupAnswer answer([&](TPrinter& printer) {
            printer.SetPaperSize(c.width, c.height);
            return c.confirm;
        });
        click(w->ButtonOf(TLayoutPrint::SetupButton));
        EXPECT_EQ(w->Layout().Placed().size(), c.left);
        if (c.left == 0) {
            EXPECT_EQ(w->Selected(), nullptr);
            // A5 is narrower than A4, so the page width in printer pixels gets smaller.
            EXPECT_LT(w->Layout().PageWidth, pageWidth);
        } else {
            EXPECT_EQ(w->Layout().PageWidth, pageWidth);
        }
    }
    // The paper chosen last holds for the next window.
    auto next = open();
    // Works out the width that a 600-dpi A5 printer gives, since the last case chose A5 and that
    // paper must hold for the next window.
    TPrinter a5;
    a5.SetResolution(600);
    a5.SetPaperSize(148, 210);
    EXPECT_EQ(next->Layout().PageWidth, a5.PageRect().Width());
}

// Without a system printer the window lays out for a PDF-file printer, and Print first asks for
// the file in the print dialog, proposing it beside the first picture (a dot in the folder's name
// stays). Cancelled, nothing is written or counted; a print that fails says there is no printer.
TEST_F(LayoutWindow, WithoutAPrinterPrintAsksForAPdfFileBesideThePicture)
{
    pmvcl::setPrinterProvider(pmvcl::noPrinterProvider());
    // The folder's name has a dot in it. The proposed file must keep the whole folder name and
    // take only the picture's extension off.
    std::filesystem::create_directories(dir.file("shots.v2"));
    const std::string expected = dir.file("shots.v2/blue.pdf");
    auto picture = solid(300, 200, 0xFF0000FFu, dir.file("shots.v2/blue.png").c_str());
    auto w = open([&](TLayoutPrint& p) {
        p.SinglePicture = true;
        p.PendingPicture = picture.get();
    });
    // With no system printer the window still has a printer to lay out for: the PDF-file printer.
    ASSERT_NE(w->Printer(), nullptr);
    EXPECT_GT(w->Layout().PageWidth, 0);
    ASSERT_EQ(w->Layout().Placed().size(), 1u);

    std::string proposed;
    bool accept = false;
    // Records the output file proposed in the print dialog. The first print is cancelled because
    // accept is still false.
    SetupAnswer answer([&](TPrinter& printer) {
        proposed = printer.OutputFile();
        return accept;
    });
    Boxes boxes;
    click(w->ButtonOf(TLayoutPrint::PrintButton));
    EXPECT_EQ(proposed, expected);
    EXPECT_FALSE(std::filesystem::exists(expected)) << "cancelled";
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_TRUE(usage.counted.empty());

    accept = true;
    // Now the dialog is confirmed, so the print writes the proposed file and counts one
    // single-picture page.
    click(w->ButtonOf(TLayoutPrint::PrintButton));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(usage.counted["PrintedSinglePicPages"], 1);
    // 300 x 200 pixels at 72 dpi cover about 417 x 278 pixels of the page rasterised at 100 dpi.
    const QImage page = printtest::rasterisedPage(expected, dir.path());
    ASSERT_FALSE(page.isNull());
    int blue = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (const QRgb p = page.pixel(x, y); qBlue(p) > 230 && qRed(p) < 25 && qGreen(p) < 25)
                ++blue;
    // 300 / 72 x 100 = 416.7, so 417, and 200 / 72 x 100 = 277.8, so 278. Counting blue pixels
    // allows five percent either way.
    EXPECT_NEAR(blue, 417 * 278, 417 * 278 / 20);

    // Installed over the first answer and removed before it. It picks a file in a folder that does
    // not exist, so printing fails, a box is shown and the count stays at 1.
    SetupAnswer unwritable([&](TPrinter& printer) {
        printer.SetOutputFile(dir.file("missing/folder/blue.pdf"));
        return true;
    });
    click(w->ButtonOf(TLayoutPrint::PrintButton));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"No default printer installed!"});
    EXPECT_EQ(usage.counted["PrintedSinglePicPages"], 1);
}

// The proposed PDF file: the picture's folder whole, its name without the extension; a picture
// never saved goes to the home folder.
TEST(LayoutPrintPdfFile, IsNamedAfterThePictureInItsFolder)
{
    // The value is copied into a string at once, because setenv may change what the pointer from
    // getenv points to. The original HOME is restored at the end.
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", "/home/someone", 1);
    struct Case {
        const char* picture;
        const char* pdf;
    } cases[] = {
        {"/pics/trip/blue.png", "/pics/trip/blue.pdf"},
        {"/pics/shots.v2/notes", "/pics/shots.v2/notes.pdf"},
        {"/pics/a.b/c.d.jpg", "/pics/a.b/c.d.pdf"},
        {"/pics/.png", "/pics/Picture.pdf"},
        {"blue.png", "/home/someone/blue.pdf"},
        {"", "/home/someone/Picture.pdf"},
    };
    // A name that is only an extension, or an empty one, becomes Picture. A picture with no
    // folder, or with no name at all, goes to HOME. Only the last extension is removed, so c.d.jpg
    // gives c.d.pdf.
    for (const Case& c : cases)
        EXPECT_STREQ(TLayoutPrint::PdfFileFor(GFileName(c.picture)).c_str(), c.pdf) << c.picture;
    // If HOME was unset before the test, it is unset again rather than set to an empty value.
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

} // namespace
