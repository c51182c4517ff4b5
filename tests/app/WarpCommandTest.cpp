// The effects bar's "Warp": the warp window on the active picture's current layer, the warp
// applied as one undoable step after OK, nothing after Cancel; what the brush did not reach keeps
// its bytes.
#include "dialogs/picture/TWarpForm.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "tests/app/DialogAnswers.h"
#include "tests/app/MainWindowFixture.h"

#include <cstring>
#include <string>
#include <vector>

using namespace mainwintest;

namespace {

// Clicks the centre of the button inside the host control that draws it.
void clickButton(GcButton* b) { pmtest::mouseClick(*b->getHost(), TPoint(b->getWidth() / 2, b->getHeight() / 2)); }

// Copies width × height words from the layer's pixel data, row after row, so the copy can be
// compared with later states.
std::vector<std::uint32_t> pixelsOf(const PM::Layer& layer)
{
    const PixMapARGB32* map = layer.pixMap(false);
    return std::vector<std::uint32_t>(map->data(), map->data() + std::size_t(map->width()) * map->height());
}

} // namespace

TEST_F(MainWindowTest, TheWarpButtonWarpsTheCurrentLayerAsOneStep)
{
    const struct {
        const char* what;
        bool ok, stroke;
    } cases[] = {{"a stroke, OK", true, true}, {"a stroke, Cancel", false, true}, {"nothing changed, OK", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The usage counts are shared by the fixture and would pile up across the cases unless
        // cleared.
        usage.counts.clear();
        auto w = makeWindow();
        auto* picture = new PM::Picture(GSize(240, 160));
        PixMapARGB32* map = picture->background()->pixMap(false);
        // Red and green rise by one a pixel, so that a pixel taken from a hair beside its place shows.
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 240; ++x)
                map->row(y)[x] = 0xFF000000u | std::uint32_t(x) << 16 | std::uint32_t(y) << 8 | ((x / 10 + y / 10) % 2 ? 0xFF : 0);
        // The blue byte holds a checkerboard of 10-pixel squares on top of the red and green
        // gradients.
        ASSERT_NE(w->AddPictureWindow(picture), nullptr);
        // Taken before the window is shown, so anything done by showing or warping counts as a
        // change.
        const std::vector<std::uint32_t> before = pixelsOf(*picture->background());
        ASSERT_TRUE(pmtest::showActive(*w));
        GcButton* warp = w->button(Bt::Warp);
        ASSERT_NE(warp, nullptr);
        ASSERT_TRUE(warp->isEnabled());
        bool sawLayer = false;
        // The layer pixels the brush could reach along the stroke (left, top, right, bottom inclusive).
        int reach[4] = {0, 0, -1, -1};
        ModalScript script({[&](TForm& f) {
            auto* form = dynamic_cast<TWarpForm*>(&f);
            ASSERT_NE(form, nullptr);
            // The mesh must have the layer's 240 × 160 size, not the preview's.
            sawLayer = form->Mesh().width() == 240 && form->Mesh().height() == 160;
            TWinControl& preview = *form->Preview();
            const int y = preview.Height() / 2;
            // The stroke runs 120 preview pixels across the middle of the preview.
            const int from = preview.Width() / 2 - 60, to = preview.Width() / 2 + 60;
            if (c.stroke) {
                pmtest::mousePress(preview, TPoint(from, y));
                pmtest::mouseMove(preview, TPoint(to, y));
                pmtest::mouseRelease(preview, TPoint(to, y));
            }
            const TPoint a = form->PreviewToLayer(from, y), b = form->PreviewToLayer(to, y);
            // With a radius of 20, r is 22, and the box spans a.X−22 to b.X+22 and a.Y−22 to
            // b.Y+22 in layer pixels.
            const int r = int(form->Mesh().radius()) + 2;
            reach[0] = a.X - r;
            reach[1] = a.Y - r;
            reach[2] = b.X + r;
            reach[3] = b.Y + r;
            // Closing the form ends the modal loop that the Warp click opened.
            clickButton(c.ok ? form->OkButton() : form->CancelButton());
        }});
        clickButton(warp);
        EXPECT_EQ(script.ran(), 1);
        EXPECT_TRUE(sawLayer);
        EXPECT_EQ(usage.counts["FxIconWarp"], 1);
        // A stroke counts the warp mode even when the dialog is cancelled afterwards.
        EXPECT_EQ(usage.counts["WarpModeApplied001"], c.stroke ? 1 : 0);
        EXPECT_EQ(usage.counts["WarpApplied"], c.ok ? 1 : 0);
        const std::vector<std::uint32_t> after = pixelsOf(*picture->background());
        EXPECT_EQ(after != before, c.ok && c.stroke);
        ASSERT_LT(reach[0], reach[2]);
        int far = 0, farChanged = 0;
        std::string firstChanged;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 240; ++x) {
                if (x >= reach[0] && x <= reach[2] && y >= reach[1] && y <= reach[3])
                    continue;
                ++far;
                const std::size_t i = std::size_t(y) * 240 + std::size_t(x);
                // Counts every changed pixel outside the box, but records only the first one for
                // the message.
                if (after[i] != before[i] && farChanged++ == 0)
                    firstChanged = std::to_string(x) + "," + std::to_string(y);
            }
        // Of the 38400 pixels, more than 12800 must lie outside the box, so the check covers most
        // of the layer.
        EXPECT_GT(far, 240 * 160 / 3) << "most of the layer lies beyond the brush's reach";
        EXPECT_EQ(farChanged, 0) << "pixels far from the brush changed, the first at " << firstChanged;
        if (!c.ok || !c.stroke)
            continue;
        EXPECT_TRUE(picture->canUndo());
        // A single undo must restore every byte, which shows the warp was recorded as one step.
        w->UndoItemClick();
        EXPECT_TRUE(pixelsOf(*picture->background()) == before) << "one undo takes the warp back";
    }
}
