// Image widget, message boxes, the folder chooser and the gradient picker.
#include "libs/GUI/GBitmap.h"
#include "libs/GUI/GcGradientPicker.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "platform/win32/MessageBox.h"
#include "tests/gui/WidgetTestSupport.h"

#include <optional>
#include <string>

using namespace widgettest;

namespace {
class GcSmallWidgetsTest : public WidgetTest {};

// Answers every box with a fixed button and keeps what was asked.
class AnsweringBoxes {
public:
    // Installs a hook that answers every box and keeps the previous hook for the destructor, so
    // the override lasts only as long as this object.
    explicit AnsweringBoxes(int answer)
    {
        // The lambda captures this, so each request is appended to the asked list of this object.
        previous = pmwin32::setMessageBoxHook([this, answer](const pmwin32::MessageBoxRequest& r) {
            asked.push_back(r);
            return answer;
        });
    }
    ~AnsweringBoxes() { pmwin32::setMessageBoxHook(previous); }
    // Holds one entry per box shown while the hook is installed, in order.
    std::vector<pmwin32::MessageBoxRequest> asked;

private:
    pmwin32::MessageBoxHook previous;
};
} // namespace

TEST_F(GcSmallWidgetsTest, ImageTakesItsGraphicsSize)
{
    GBitmap big(32, 32), small(16, 16);
    GcImage image(nullptr, &big);
    // The widget's size follows the graphic: 32 x 32 at first, then 16 x 16 as preferred size and
    // as fixed min and max after setImage.
    EXPECT_EQ(image.getSize(), GSize(32, 32));
    image.setImage(&small);
    EXPECT_EQ(image.getPreferredSize(), GSize(16, 16));
    EXPECT_EQ(image.getConstraints(), GSizeConstraints(16, 16, 16, 16));
    // Clearing the image keeps the last preferred size, 16 x 16, instead of falling to zero.
    image.setImage(nullptr);
    EXPECT_EQ(image.getPreferredSize(), GSize(16, 16));
    EXPECT_EQ(image.getImage(), nullptr);
}

TEST_F(GcSmallWidgetsTest, ImageShowsItsPictureAndNothingWithout)
{
    GBitmap red(8, 8);
    // Opaque red in ARGB, so rgb() reads 0xFF0000.
    for (int i = 0; i < 64; ++i)
        red.getBits()[i] = 0xFFFF0000;
    GcImage image(nullptr, &red);
    // A blue background, so reading red at the centre shows the picture is drawn over it.
    image.setBackgroundColor(GColor(0, 0, 255, 255));
    image.setFixedSize(GSize(8, 8));
    place(image, 10, 10, 8, 8);
    EXPECT_EQ(rgb(grab(image), 4, 4), 0xFF0000u);
    GcImage missing(nullptr);
    // A file that cannot be loaded leaves no image, but the name is still kept.
    missing.loadFile(GFileName("/no/such/picture.png"));
    EXPECT_EQ(missing.getImage(), nullptr);
    EXPECT_EQ(std::string(missing.getFileName().c_str()), "/no/such/picture.png");
}

TEST_F(GcSmallWidgetsTest, MessageBoxMapsButtonsIconsAndAnswers)
{
    struct Case {
        int buttons, icon;
        bool help;
        int answer;
        unsigned flags;
        int result;
    };
    using namespace pmwin32;
    // Each row gives the widget's button and icon codes, the help flag, the button id the hook
    // returns, the flags the box must be asked with, and the mapped result; codes outside the
    // table (icon 9, buttons 17 or 0, answer 99) are expected to give no icon, MB_OK and result 1.
    const Case cases[] = {
        {4, 0, false, IDNO, MB_YESNOCANCEL, 4},
        {4, 2, false, IDCANCEL, MB_YESNOCANCEL | MB_ICONWARNING, 1}, // closed with the close button
        {3, 1, true, IDYES, MB_YESNO | MB_ICONINFORMATION | MB_HELP, 3},
        {2, 3, false, IDRETRY, MB_RETRYCANCEL | MB_ICONERROR, 7},
        {5, 0, false, IDTRYAGAIN, MB_CANCELTRYCONTINUE, 8},
        {5, 0, false, IDCONTINUE, MB_CANCELTRYCONTINUE, 5},
        {1, 9, false, IDOK, MB_OKCANCEL, 0},
        {17, 0, false, IDABORT, MB_OK, 2},
        {0, 0, false, IDIGNORE, MB_OK, 6},
        {0, 0, false, 99, MB_OK, 1},
    };
    // Set once, the title is expected as the caption of every box that follows.
    setMessageBoxTitle("PictoMender");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buttons << " " << c.answer);
        // A fresh hook for each row, so asked holds just that row's single request.
        AnsweringBoxes boxes(c.answer);
        EXPECT_EQ(messageBox("Save?", c.buttons, c.icon, c.help), c.result);
        ASSERT_EQ(boxes.asked.size(), 1u);
        EXPECT_EQ(boxes.asked[0].flags, c.flags);
        EXPECT_EQ(boxes.asked[0].caption, "PictoMender");
        EXPECT_EQ(boxes.asked[0].text, "Save?");
    }
    // errorBox asks with OK and the error icon, and IDOK maps to 0.
    AnsweringBoxes ok(IDOK);
    EXPECT_EQ(errorBox("Broken"), 0);
    EXPECT_EQ(ok.asked[0].flags, MB_OK | MB_ICONERROR);
}

TEST_F(GcSmallWidgetsTest, FolderChooserAnswersWithATrailingSeparatorOrLeavesTheFolder)
{
    struct Case {
        std::optional<std::string> chosen;
        bool answer;
        const char* folder;
    };
    // A chosen folder gains a trailing separator unless it already ends in one; no choice or a
    // 300-character path returns false and leaves "/before/" unchanged.
    const Case cases[] = {
        {"/home/x", true, "/home/x/"},
        {"/home/x/", true, "/home/x/"},
        {"/", true, "/"},
        {std::nullopt, false, "/before/"},
        {std::string(300, 'a'), false, "/before/"}, // longer than a path may be
    };
    for (const Case& c : cases) {
        std::string title;
        // Records the dialog title and checks the flag word passed on every call; the returned
        // optional stands for the user's choice, empty when cancelled.
        auto previous = pmwin32::setFolderChooserHook([&](const pmwin32::BROWSEINFOA& info) {
            title = info.lpszTitle;
            EXPECT_EQ(info.ulFlags, 0x41u);
            return c.chosen;
        });
        GcFolderBrowser browser(0, "Target folder");
        GString folder = "/before/";
        EXPECT_EQ(browser.browse(folder), c.answer);
        EXPECT_EQ(std::string(folder.c_str()), c.folder);
        EXPECT_EQ(title, "Target folder");
        // Restores the previous hook on every iteration, since each row installs its own.
        pmwin32::setFolderChooserHook(previous);
    }
}

TEST_F(GcSmallWidgetsTest, CancelledGradientChooserKeepsTheCurrentGradient)
{
    // The stand-in gradient module: a current index, drawn as a solid colour, and a chooser
    // that the test answers.
    int current = 2;
    bool acceptChoice = false;
    int chooserShown = 0;
    const unsigned colours[] = {0x00FF00, 0x0000FF, 0xFF0000, 0xFFFF00};
    // The draw hook fills the given rectangle with colours[current]; the chooser hook counts calls
    // and switches current to 1 only when acceptChoice is set.
    auto previous = setGradientPickerHooks(
        {[&](HDC dc, int l, int t, int r, int b) {
             TCanvas* canvas = static_cast<TCanvas*>(dc);
             canvas->Brush->Style = bsSolid;
             const unsigned c = colours[current];
             // Splits 0xRRGGBB into its bytes for RGB(), so index 2 draws 0xFF0000.
             canvas->Brush->Color = TColor(RGB((c >> 16) & 255, (c >> 8) & 255, c & 255));
             canvas->FillRect(TRect(l, t, r, b));
         },
         [&] {
             ++chooserShown;
             if (acceptChoice)
                 current = 1;
             return acceptChoice;
         }});
    GcGradientPicker picker(nullptr);
    place(picker, 10, 10, 60, 20);
    // The corner pixel reads black while the middle shows the drawn gradient, red for index 2.
    EXPECT_EQ(rgb(grab(picker), 0, 0), 0x000000u);
    EXPECT_EQ(rgb(grab(picker), 30, 10), 0xFF0000u);
    // A refused choice leaves index 2, so the middle stays red and the mouse capture is released
    // after the click.
    pmtest::mouseClick(*picker.getHost(), TPoint(30, 10));
    EXPECT_EQ(chooserShown, 1);
    EXPECT_EQ(current, 2);
    EXPECT_EQ(rgb(grab(picker), 30, 10), 0xFF0000u);
    EXPECT_FALSE(picker.isMouseCaptured());
    acceptChoice = true;
    // An accepted choice sets index 1, and the next grab shows 0x0000FF.
    pmtest::mouseClick(*picker.getHost(), TPoint(30, 10));
    EXPECT_EQ(rgb(grab(picker), 30, 10), 0x0000FFu);
    // Puts back the hooks that were in place before the test.
    setGradientPickerHooks(previous);
}
