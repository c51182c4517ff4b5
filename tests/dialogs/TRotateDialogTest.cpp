// The free-rotation dialog: where its preview shows the turned picture, the dashed cut lines, the
// angle kept in step between the edit and the dial, and what it remembers.
#include "dialogs/picture/TRotateDialog.h"
#include "libs/GCL/GParallel.h"
#include "libs/GUI/GcEdit.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/ui/controls/ControlGrab.h"
#include "ui/Config.h"
#include "ui/GammaTables.h"
#include "ui/controls/CallbackPreview.h"
#include "ui/controls/DirectionControl.h"

#include <QImage>

#include <memory>
#include <string>

namespace {

// Every opaque test picture uses this colour, with alpha 0xFF added where it is used.
constexpr std::uint32_t kPictureColour = 0x20C040;   // 0x00RRGGBB

// Fixture that builds the display gamma tables before any preview is drawn. It clears the dialog's
// remembered state and the stored window size on both sides of each test, so one test's crop
// choice or size cannot leak into another.
class TRotateDialogTest : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        buildGammaTables(displayGammaTables(), false, 1, 1, 1);
        TRotateDialog::ResetRemembered();
        savedSize = theConfig.rotDlgSize;
        theConfig.rotDlgSize = GSize(0, 0);
    }
    void TearDown() override
    {
        theConfig.rotDlgSize = savedSize;
        TRotateDialog::ResetRemembered();
    }

    // Fills the whole background, alpha included. A zero alpha gives a fully transparent picture.
    static std::unique_ptr<PM::Picture> picture(int width, int height, std::uint32_t argb)
    {
        auto p = std::make_unique<PM::Picture>(GSize(width, height));
        p->background()->pixMap(false)->fill(argb);
        return p;
    }
    // Sizes the window so that its preview is width x height.
    static void fitPreview(TRotateDialog& dialog, int width, int height)
    {
        const TCallbackPreview& preview = *dialog.Preview();
        // Grows or shrinks the window by exactly the amount the preview is short of width x
        // height. The asserts confirm that the preview follows the window one for one.
        dialog.SetFormSize(GSize(dialog.Width() + width - preview.Width(), dialog.Height() + height - preview.Height()));
        ASSERT_EQ(preview.Width(), width);
        ASSERT_EQ(preview.Height(), height);
    }
    // The preview as shown, 0x00RRGGBB.
    static QImage shown(TRotateDialog& dialog)
    {
        return pmtest::grabControl(dialog.Preview());
    }
    static std::uint32_t rgb(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
    // Swaps bytes 0 and 2, so a system colour stored with red low compares with QImage pixels, for
    // example 0x00112233 becomes 0x00332211.
    static std::uint32_t colorRefToRgb(std::uint32_t bgr)
    {
        return (bgr & 0xFFu) << 16 | (bgr & 0xFF00u) | (bgr >> 16 & 0xFFu);
    }
    // Where a colour runs in a row or a column: first position and count.
    struct Run {
        int first = -1, count = 0;
        bool operator==(const Run&) const = default;
    };
    // The count covers every matching pixel in the row, not only a contiguous stretch, so one
    // Run{x, 1} means exactly one such pixel.
    static Run runInRow(const QImage& img, int y, std::uint32_t colour)
    {
        Run run;
        for (int x = 0; x < img.width(); ++x)
            if (rgb(img, x, y) == colour) {
                if (run.first < 0)
                    run.first = x;
                ++run.count;
            }
        return run;
    }
    static Run runInColumn(const QImage& img, int x, std::uint32_t colour)
    {
        Run run;
        for (int y = 0; y < img.height(); ++y)
            if (rgb(img, x, y) == colour) {
                if (run.first < 0)
                    run.first = y;
                ++run.count;
            }
        return run;
    }
    static int countColour(const QImage& img, std::uint32_t colour)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += rgb(img, x, y) == colour;
        return n;
    }
    static bool closeIfOpen(TRotateDialog& dialog)
    {
        const bool open = dialog.Modal() && dialog.ModalResult() == mrNone;
        if (open)
            dialog.SetModalResult(mrCancel);
        return open;
    }
    // A click on the check box's square.
    static void tick(TRotateDialog& dialog) { pmtest::mouseClick(*dialog.CropBox(), TPoint(7, 8)); }
    // The double-click selects the field's text, so the typed digits replace it instead of being
    // appended.
    static void retype(GcNumEdit* field, const std::string& digits)
    {
        TWinControl& edit = *field->getEdit();
        pmtest::mouseDoubleClick(edit, TPoint(edit.Width() / 2, edit.Height() / 2));
        type(edit, digits);
    }

    GSize savedSize;
};

TEST_F(TRotateDialogTest, ThePreviewShowsTheTurnedPictureFittedAndCentred)
{
    struct Case {
        int width, height, degrees;
        int left, shownWidth, top, shownHeight;   // the box inside the sunken frame
    };
    // In a 250 x 266 preview. 90 degrees of 400 x 200: shrunk by 400 / 264 to 132 x 264.
    const Case cases[] = {
        {400, 200, 90, 59, 132, 1, 264},
        {400, 200, 0, 1, 248, 71, 124},
        {40, 30, 0, 105, 40, 118, 30},   // never enlarged
        {30, 40, 180, 110, 30, 113, 40},
    };
    const std::uint32_t shadow = colorRefToRgb(GetSysColor(COLOR_BTNSHADOW));
    const std::uint32_t highlight = colorRefToRgb(GetSysColor(COLOR_BTNHIGHLIGHT));
    for (const Case& c : cases) {
        auto p = picture(c.width, c.height, 0xFF000000u | kPictureColour);
        TRotateDialog dialog(nullptr, p.get());
        fitPreview(dialog, 250, 266);
        dialog.Angle = c.degrees;
        dialog.ShowAngle();
        const QImage img = shown(dialog);
        const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.degrees);
        // Shadow left and above, highlight right and below, the margin beyond.
        const Run leftEdge = runInRow(img, 133, shadow);
        const Run rightEdge = runInRow(img, 133, highlight);
        const Run topEdge = runInColumn(img, 125, shadow);
        const Run bottomEdge = runInColumn(img, 125, highlight);
        EXPECT_EQ(leftEdge, (Run{c.left - 1, 1})) << at;
        EXPECT_EQ(rightEdge, (Run{c.left + c.shownWidth, 1})) << at;
        EXPECT_EQ(topEdge, (Run{c.top - 1, 1})) << at;
        EXPECT_EQ(bottomEdge, (Run{c.top + c.shownHeight, 1})) << at;
        // The picture fills the box; a column or row that samples its far edge may fall outside.
        EXPECT_GE(runInRow(img, 133, kPictureColour).count, c.shownWidth - 1) << at;
        EXPECT_GE(runInColumn(img, 125, kPictureColour).count, c.shownHeight - 1) << at;
        EXPECT_EQ(rgb(img, 0, 0), theConfig.panelColor.toRGB()) << at;
    }
}

TEST_F(TRotateDialogTest, TransparentBackgroundAndTinyPreviewsShowNoStaleContent)
{
    // A background without any opaque pixel shows black inside the frame.
    auto clear = picture(40, 30, 0x0000FF00u);
    {
        TRotateDialog dialog(nullptr, clear.get());
        fitPreview(dialog, 250, 266);
        dialog.Angle = 30;
        dialog.ShowAngle();
        const QImage img = shown(dialog);
        // The preview's centre lies inside the picture, and it shows black there.
        EXPECT_EQ(rgb(img, 125, 133), 0u);
        EXPECT_EQ(countColour(img, 0x00FF00), 0) << "nothing of the transparent green shows";
    }
    // A layer over it shows alone where it lies.
    auto layered = picture(40, 30, 0x00000000u);
    // A 20 x 30 opaque layer at the origin, over a fully transparent 40 x 30 background. The
    // picture is shown unscaled from x 105, so the layer covers columns 105 to 124, and x 135
    // shows black.
    auto* object = new PM::Object(GPoint(0, 0), GSize(20, 30), layered.get());
    object->pixMap(false)->fill(0xFF000000u | kPictureColour);
    ASSERT_TRUE(layered->insertLayer(object, 1));
    {
        TRotateDialog dialog(nullptr, layered.get());
        fitPreview(dialog, 250, 266);
        const QImage img = shown(dialog);
        EXPECT_EQ(runInRow(img, 133, kPictureColour), (Run{105, 20}));
        EXPECT_EQ(rgb(img, 135, 133), 0u);
    }
    // Previews with no room inside their frame show the margin only.
    auto p = picture(400, 200, 0xFF000000u | kPictureColour);
    for (int side : {1, 2}) {
        TRotateDialog dialog(nullptr, p.get());
        // 1 or 2 pixels leave no room inside the frame. Every pixel must show the panel colour,
        // which also proves that no earlier content stays behind.
        dialog.Preview()->SetBounds(7, 15, side, side);
        dialog.ShowAngle();
        const QImage img = shown(dialog);
        ASSERT_EQ(img.width(), side);
        EXPECT_EQ(countColour(img, theConfig.panelColor.toRGB()), side * side) << side;
    }
}

TEST_F(TRotateDialogTest, AutoCutShowsDashedLinesUntilUnticked)
{
    auto p = picture(400, 200, 0xFF000000u | kPictureColour);
    // The dashes use the picture colour with every RGB bit inverted, so they can be counted
    // against it.
    constexpr std::uint32_t dash = kPictureColour ^ 0xFFFFFF;
    TRotateDialog dialog(nullptr, p.get());
    fitPreview(dialog, 250, 266);
    // -1 marks a value the modal callback never set.
    int dashedBefore = -1, dashedTicked = -1, dashedAfter = -1, dashedAtZero = -1;
    Run topLine;
    whenModal([&] {
        dashedBefore = countColour(shown(dialog), dash);
        tick(dialog);
        EXPECT_TRUE(dialog.CropBox()->Checked());
        retype(dialog.AngleEdit(), "0");
        const QImage straight = shown(dialog);
        dashedAtZero = countColour(straight, dash);
        // At 0 degrees the kept rectangle is the whole picture: the top line lies on its first row.
        topLine = runInRow(straight, 71, dash);
        retype(dialog.AngleEdit(), "30");
        dashedTicked = countColour(shown(dialog), dash);
        tick(dialog);
        dashedAfter = countColour(shown(dialog), dash);
        click(dialog.CancelButton());
    }, [&] { return closeIfOpen(dialog); });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(dashedBefore, 0);
    EXPECT_GT(dashedAtZero, 0);
    EXPECT_GT(topLine.count, 100) << "every other run of four pixels along the top edge";
    EXPECT_LT(topLine.count, 160);
    EXPECT_GT(dashedTicked, 0);
    EXPECT_EQ(dashedAfter, 0);
}

TEST_F(TRotateDialogTest, TheEditAndTheDialKeepTheAngleInStep)
{
    auto p = picture(60, 40, 0xFF000000u | kPictureColour);
    TRotateDialog dialog(nullptr, p.get());
    struct Seen {
        double angle = -1;
        int direction = -1;
        std::string text;
    };
    Seen typed45, typed370, dialRight, dialNearTop;
    const auto seen = [&dialog] {
        return Seen{dialog.Angle, dialog.Picker()->Direction(), dialog.AngleEdit()->getText().c_str()};
    };
    whenModal([&] {
        retype(dialog.AngleEdit(), "45");
        typed45 = seen();
        // 370 is capped at 360. A full turn leaves the dial pointing up, at direction 0.
        retype(dialog.AngleEdit(), "370");
        typed370 = seen();
        TDirectionControl& dial = *dialog.Picker();
        // The dial's direction is in hundredths of a degree. A click right of centre gives 9000,
        // which is 90 degrees. The click at (18, 0), just left of the top, gives 35698, which is
        // 356.98 degrees.
        pmtest::mouseClick(dial, TPoint(38, 19));
        dialRight = seen();
        pmtest::mouseClick(dial, TPoint(18, 0));
        dialNearTop = seen();
        click(dialog.OkButton());
    }, [&] { return closeIfOpen(dialog); });
    ASSERT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(typed45.angle, 45);
    EXPECT_EQ(typed45.direction, 4500);
    EXPECT_EQ(typed370.angle, 360) << "the edit's maximum";
    EXPECT_EQ(typed370.text, "360");
    EXPECT_EQ(typed370.direction, 0) << "a full turn points up";
    EXPECT_EQ(dialRight.direction, 9000);
    EXPECT_EQ(dialRight.angle, 90);
    EXPECT_EQ(dialRight.text, "90");
    EXPECT_EQ(dialNearTop.direction, 35698);
    EXPECT_DOUBLE_EQ(dialNearTop.angle, 356.98);
    EXPECT_EQ(dialNearTop.text, "356.98");
    EXPECT_DOUBLE_EQ(dialog.Angle, 356.98);
}

TEST_F(TRotateDialogTest, TheCropChoiceIsKeptAfterOkOnlyAndTheSizeAlways)
{
    auto p = picture(60, 40, 0xFF000000u | kPictureColour);
    GSize lastSize;
    // Cancel comes first and OK second, with different widths. The size seen after the OK round
    // identifies which size the config holds.
    for (bool ok : {false, true}) {
        TRotateDialog dialog(nullptr, p.get());
        // This holds in both rounds: the tick made before Cancel is not remembered.
        EXPECT_FALSE(dialog.CropBox()->Checked());
        dialog.SetFormSize(GSize(dialog.Width() + (ok ? 40 : 20), dialog.Height() + 30));
        lastSize = GSize(dialog.Width(), dialog.Height());
        whenModal([&] {
            tick(dialog);
            click(ok ? dialog.OkButton() : dialog.CancelButton());
        }, [&] { return closeIfOpen(dialog); });
        EXPECT_EQ(dialog.ShowModal(), ok ? mrOk : mrCancel);
    }
    EXPECT_EQ(theConfig.rotDlgSize, lastSize);
    // A fresh dialog picks up the crop tick from the OK round and the stored window size.
    TRotateDialog dialog(nullptr, p.get());
    EXPECT_TRUE(dialog.CropBox()->Checked());
    EXPECT_EQ(GSize(dialog.Width(), dialog.Height()), lastSize);
}

// The preview is rendered in bands on the worker threads: pixel for pixel what one thread renders,
// for random pictures with a blended second layer, at several angles, with the cut lines on.
TEST_F(TRotateDialogTest, Threads_ThePreviewRenderedInBandsMatchesOneThread)
{
    std::uint32_t seed = 99;
    // A linear congruential generator with a fixed seed, so the random pixels are the same on
    // every run.
    const auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    auto p = picture(530, 370, 0xFF000000u);
    PixMapARGB32& back = *p->background()->pixMap(false);
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x)
            back.row(y)[x] = 0xFF000000u | (random() >> 8);
    auto* object = new PM::Object(GPoint(0, 0), GSize(200, 150), p.get());
    PixMapARGB32& top = *object->pixMap(false);
    for (int y = 0; y < top.height(); ++y)
        for (int x = 0; x < top.width(); ++x)
            top.row(y)[x] = random();   // random alpha too
    ASSERT_TRUE(p->insertLayer(object, 1));
    // Moved after insertion, so the layer lies inside the 530 x 370 picture but away from its
    // origin.
    object->setPosition(GPoint(170, 90), false);

    TRotateDialog dialog(nullptr, p.get());
    fitPreview(dialog, 300, 280);
    // Shown without a modal loop, so ShowAngle can be called directly for each thread count.
    dialog.Show();
    tick(dialog);
    ASSERT_TRUE(dialog.CropBox()->Checked());
    const int64_t savedThreshold = GParallel::oneThreadThreshold();
    // A threshold of 0 makes even this preview's work split into bands instead of running on one
    // thread.
    GParallel::setOneThreadThreshold(0);
    for (const int angle : {0, 17, 90, 135, 211, 359}) {
        dialog.Angle = angle;
        // The same angle is rendered with one thread and then with four, and the two whole images
        // must be equal.
        GParallel::setThreadCount(1);
        dialog.ShowAngle();
        const QImage one = shown(dialog);
        GParallel::setThreadCount(4);
        dialog.ShowAngle();
        const QImage bands = shown(dialog);
        EXPECT_EQ(one, bands) << angle << " degrees";
        // The centre must differ from the margin colour, so the comparison covers picture content
        // and not two empty previews.
        EXPECT_NE(rgb(bands, 150, 140), rgb(bands, 0, 0)) << "the picture is in the middle at " << angle;
    }
    GParallel::setThreadCount(0);
    GParallel::setOneThreadThreshold(savedThreshold);
}

} // namespace
