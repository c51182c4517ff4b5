// The warp window driven through its top-level window: the fitted start, zoom by bar, buttons
// and wheel, dabs and strokes from the mouse, the corner clamp, restoring with the right button,
// undo and redo buttons, the direction switches, the checkerboard under transparent pixels,
// Reset, and Apply into the layer.
#include "dialogs/picture/TWarpForm.h"
#include "libs/GUI/GcButton.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/ui/controls/ControlGrab.h"

#include <QCoreApplication>

#include <cstring>
#include <memory>
#include <string>

namespace {

class TWarpFormTest : public dialogtest::DialogTest {
protected:
    // A picture whose background has a pattern (and the given alpha).
    static std::unique_ptr<PM::Picture> picture(int w, int h, std::uint32_t alpha = 255)
    {
        auto p = std::make_unique<PM::Picture>(GSize(w, h));
        PixMapARGB32* map = p->layer(0)->pixMap();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                map->row(y)[x] = alpha << 24 | std::uint32_t((x * 7) & 255) << 16 | std::uint32_t((y * 5) & 255) << 8 | 0x40;
        return p;
    }
    static std::unique_ptr<TWarpForm> open(PM::Picture& p)
    {
        auto f = std::make_unique<TWarpForm>(nullptr, &p, p.layer(0));
        EXPECT_TRUE(pmtest::showActive(*f));
        return f;
    }
    // Moves the zoom bar with the keyboard: Home, then steps to the right.
    static void zoomBarTo(TWarpForm& f, int position)
    {
        f.ZoomBar()->SetFocus();
        pmtest::keyClick(*f.ZoomBar(), Qt::Key_Home);
        for (int i = 0; i < position; ++i)
            pmtest::keyClick(*f.ZoomBar(), Qt::Key_Right);
        ASSERT_EQ(f.ZoomBar()->Position(), position);
    }
    static std::string zoomText(TWarpForm& f) { return f.ZoomLabel()->Caption(); }
    static void drag(TWarpForm& f, TPoint from, TPoint to, Qt::MouseButton button = Qt::LeftButton)
    {
        pmtest::mousePress(*f.Preview(), from, button);
        pmtest::mouseMove(*f.Preview(), to);
        pmtest::mouseRelease(*f.Preview(), to, button);
    }
};

TEST_F(TWarpFormTest, OpensFittedAndZoomsByBarButtonsAndWheel)
{
    const struct {
        int w, h;
        const char* label;
    } fits[] = {{20, 10, "1000%"}, {4000, 100, nullptr}};
    for (const auto& c : fits) {
        auto p = picture(c.w, c.h);
        auto f = open(*p);
        EXPECT_EQ(f->GetCaption(), "Liquid color");
        const double z = std::max(double(c.w) / f->Preview()->Width(), double(c.h) / f->Preview()->Height());
        EXPECT_DOUBLE_EQ(f->Zoom(), std::max(z, 0.1));
        if (c.label)
            EXPECT_EQ(zoomText(*f), c.label);
        else
            EXPECT_EQ(zoomText(*f), std::to_string(int(100 / z)) + "%");
    }
    auto p = picture(400, 300);
    auto f = open(*p);
    const struct {
        int position;
        const char* label;
        double zoom;
    } bar[] = {{0, "10%", 10}, {50, "100%", 1}, {100, "1000%", 0.1}};
    for (const auto& c : bar) {
        zoomBarTo(*f, c.position);
        EXPECT_EQ(zoomText(*f), c.label);
        EXPECT_NEAR(f->Zoom(), c.zoom, 1e-9);
    }
    zoomBarTo(*f, 50);
    dialogtest::DialogTest::click(*f->ZoomInButton());
    EXPECT_NEAR(f->Zoom(), 1 / 1.5, 1e-9);
    EXPECT_EQ(zoomText(*f), "150%");
    dialogtest::DialogTest::click(*f->ZoomOutButton());
    dialogtest::DialogTest::click(*f->ZoomOutButton());
    EXPECT_NEAR(f->Zoom(), 1.5, 1e-9);
    EXPECT_EQ(f->ZoomBar()->Position(), int((std::log10(1 / 1.5) + 1) * 50));
    // The wheel: away from the user magnifies, towards the user shrinks.
    const TPoint middle(f->Preview()->Width() / 2, f->Preview()->Height() / 2);
    pmtest::wheel(*f->Preview(), middle, 120);
    EXPECT_NEAR(f->Zoom(), 1.0, 1e-6);
    pmtest::wheel(*f->Preview(), middle, -120);
    EXPECT_NEAR(f->Zoom(), 1.5, 1e-6);
    // Zoomed in far enough, the scroll bars take over.
    zoomBarTo(*f, 100);
    EXPECT_TRUE(f->HorzScrollBar()->Enabled());
    EXPECT_EQ(f->HorzScrollBar()->Max(), 4000);

    // The preview grows with the window and shows the layer at the same zoom; the window does
    // not shrink below its first size.
    const int previewWidth = f->Preview()->Width(), previewHeight = f->Preview()->Height();
    f->SetFormSize(GSize(f->Width() + 100, f->Height() + 40));
    QCoreApplication::processEvents();
    EXPECT_EQ(f->Preview()->Width(), previewWidth + 100);
    EXPECT_EQ(f->Preview()->Height(), previewHeight + 40);
    EXPECT_NEAR(f->Zoom(), 0.1, 1e-9);
    EXPECT_NE(f->PreviewPixel(previewWidth + 90, previewHeight + 30), 0x777777u) << "the new part shows the layer";
    const GSizeConstraints limits = f->GetSizeLimits();
    EXPECT_EQ(limits.minWidth, f->Width() - 100);
    EXPECT_EQ(limits.minHeight, f->Height() - 40);

    // Docked, the host gives OK and Cancel.
    f->PrepareDocked();
    EXPECT_FALSE(f->OkButton()->isVisible());
    EXPECT_FALSE(f->CancelButton()->isVisible());
}

TEST_F(TWarpFormTest, ADrawMoveOf200PixelsPlacesFiveDabsAndFilesOneStep)
{
    auto p = picture(1000, 800);
    auto f = open(*p);
    zoomBarTo(*f, 50);   // 100 %: the brush radius is its size, 50
    EXPECT_DOUBLE_EQ(f->Mesh().radius(), 50);
    EXPECT_FALSE(f->UndoButton()->isEnabled());
    const TPoint from(100, 150), to(300, 150);
    const TPoint start = f->PreviewToLayer(from.X, from.Y);
    drag(*f, from, to);
    EXPECT_EQ(f->Mesh().dabs(), 5);
    EXPECT_EQ(f->Mesh().lastDabX(), start.X + 200);
    EXPECT_TRUE(f->UndoButton()->isEnabled());
    EXPECT_FALSE(f->RedoButton()->isEnabled());
    // Draw drags the pixels along: the cell at the end now points back along the path.
    EXPECT_LT(f->Mesh().mapX(start.X + 200, start.Y), float(start.X + 200));
}

TEST_F(TWarpFormTest, APressAtTheCornerActsAQuarterRadiusInside)
{
    auto p = picture(300, 200);
    auto f = open(*p);
    zoomBarTo(*f, 50);
    dialogtest::DialogTest::click(f->ModeButton(2));   // "Grow": a dab where the pointer is
    EXPECT_EQ(f->Mode(), 2);
    // At 100 % the 300 x 200 layer lies inside the preview: points above and left of it are
    // taken to its corner.
    ASSERT_EQ(f->PreviewToLayer(2, 2), TPoint(0, 0));
    ASSERT_EQ(f->PreviewToLayer(0, 0), TPoint(0, 0));
    drag(*f, TPoint(2, 2), TPoint(0, 0));
    EXPECT_EQ(f->Mesh().lastDabX(), 12);
    EXPECT_EQ(f->Mesh().lastDabY(), 12);
}

// The right button restores in every mode: a fifth of the way back at the brush centre per dab
// at amount 100.
TEST_F(TWarpFormTest, TheRightButtonRestores)
{
    auto p = picture(300, 200);
    auto f = open(*p);
    zoomBarTo(*f, 50);
    f->AmountBar()->SetFocus();
    pmtest::keyClick(*f->AmountBar(), Qt::Key_End);
    ASSERT_EQ(f->AmountBar()->Position(), 100);
    const TPoint centre(f->Preview()->Width() / 2, f->Preview()->Height() / 2);
    const TPoint cell = f->PreviewToLayer(centre.X, centre.Y);
    dialogtest::DialogTest::click(f->ModeButton(4));   // "Right-rotate"
    drag(*f, TPoint(centre.X - 21, centre.Y), TPoint(centre.X - 20, centre.Y));
    const float before = f->Mesh().mapY(cell.X, cell.Y);
    ASSERT_GT(std::abs(before - float(cell.Y)), 0.5f);
    drag(*f, TPoint(centre.X + 1, centre.Y), centre, Qt::RightButton);
    EXPECT_NEAR(f->Mesh().mapY(cell.X, cell.Y) - float(cell.Y), (before - float(cell.Y)) * 0.8f, 1e-3);
}

TEST_F(TWarpFormTest, UndoTwoThenAStrokeLeavesNothingToRedo)
{
    auto p = picture(300, 200);
    auto f = open(*p);
    zoomBarTo(*f, 50);
    const int y = f->Preview()->Height() / 2;
    for (int x : {150, 200, 250})
        drag(*f, TPoint(x, y), TPoint(x + 40, y));
    EXPECT_EQ(f->Mesh().stepCount(), 3);
    click(f->UndoButton());
    click(f->UndoButton());
    EXPECT_TRUE(f->RedoButton()->isEnabled());
    EXPECT_EQ(f->Mesh().currentStep(), 0);
    drag(*f, TPoint(180, y + 30), TPoint(220, y + 30));
    EXPECT_FALSE(f->RedoButton()->isEnabled());
    EXPECT_EQ(f->Mesh().stepCount(), 2);
    click(f->UndoButton());
    click(f->UndoButton());
    EXPECT_FALSE(f->UndoButton()->isEnabled());
    // Back at the start: Reset has nothing to do, and the preview shows the layer unwarped.
    const TPoint c = f->PreviewToLayer(200, y);
    EXPECT_EQ(f->Mesh().mapX(c.X, c.Y), float(c.X));
}

TEST_F(TWarpFormTest, ReleasingTheOnlyDirectionPressesTheOther)
{
    auto p = picture(100, 100);
    auto f = open(*p);
    const struct {
        TSpeedButton* button;
        bool horzDown, vertDown;
    } clicks[] = {{f->HorzButton(), false, true}, {f->VertButton(), true, false}, {f->HorzButton(), false, true},
                  {f->HorzButton(), true, true}};
    for (const auto& c : clicks) {
        click(*c.button);
        EXPECT_EQ(f->HorzButton()->Down(), c.horzDown);
        EXPECT_EQ(f->VertButton()->Down(), c.vertDown);
        EXPECT_EQ(f->Mesh().horizontal, c.horzDown);
        EXPECT_EQ(f->Mesh().vertical, c.vertDown);
    }
}

// Transparent pixels show over a checkerboard of 8-pixel squares in 255 and 144.
TEST_F(TWarpFormTest, TransparentPixelsShowOverTheChecker)
{
    auto p = picture(400, 300, 0);
    auto f = open(*p);
    const QImage shown = pmtest::grabControl(f->Preview());
    const struct {
        int x, y;
        unsigned grey;
    } cases[] = {{100, 100, 144}, {108, 100, 255}, {100, 108, 255}, {108, 108, 144}, {3, 200, 255}};
    for (const auto& c : cases) {
        EXPECT_EQ(pmtest::colourAt(shown, c.x, c.y), c.grey * 0x010101u) << c.x << "," << c.y;
        EXPECT_EQ(f->PreviewPixel(c.x, c.y), c.grey * 0x010101u) << c.x << "," << c.y;
    }
}

TEST_F(TWarpFormTest, ResetAndApply)
{
    auto p = picture(300, 200);
    const PixMapARGB32 before(*p->layer(0)->pixMap());
    auto f = open(*p);
    zoomBarTo(*f, 50);
    const int y = f->Preview()->Height() / 2;
    drag(*f, TPoint(200, y), TPoint(260, y));
    EXPECT_EQ(std::memcmp(before.data(), p->layer(0)->pixMap()->data(), 300 * 200 * 4), 0)
        << "the layer is untouched while the form works";
    click(f->ResetButton());
    const TPoint c = f->PreviewToLayer(260, y);
    EXPECT_EQ(f->Mesh().mapX(c.X, c.Y), float(c.X));
    drag(*f, TPoint(200, y), TPoint(260, y));
    p->setModified(false);
    ASSERT_TRUE(f->Apply());
    EXPECT_TRUE(p->isModified());
    EXPECT_NE(std::memcmp(before.data(), p->layer(0)->pixMap()->data(), 300 * 200 * 4), 0);

    // A form without a usable map edits nothing and applies nothing: the picture's warp step
    // fails and files no undo step.
    TWarpForm none(nullptr, p.get(), nullptr);
    EXPECT_FALSE(none.Usable());
    EXPECT_FALSE(none.Apply());
    TWarpForm::installWarpApply(true);
    ASSERT_TRUE(p->startDefaultSession());
    EXPECT_FALSE(p->warp(&none, 0));
    EXPECT_FALSE(p->canUndo());
    EXPECT_TRUE(p->warp(f.get(), 0));
    EXPECT_TRUE(p->canUndo());
    TWarpForm::installWarpApply(false);
}

} // namespace
