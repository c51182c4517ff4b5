// The effects bar's "Warp": the warp window on the active picture's current layer, the warp
// applied as one undoable step after OK, nothing after Cancel.
#include "dialogs/picture/TWarpForm.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "tests/app/DialogAnswers.h"
#include "tests/app/MainWindowFixture.h"

#include <cstring>
#include <vector>

using namespace mainwintest;

namespace {

void clickButton(GcButton* b) { pmtest::mouseClick(*b->getHost(), TPoint(b->getWidth() / 2, b->getHeight() / 2)); }

std::vector<std::uint32_t> pixelsOf(const PM::Layer& layer)
{
    const PixMapARGB32* map = layer.pixMap(false);
    return std::vector<std::uint32_t>(map->data(), map->data() + std::size_t(map->width()) * map->height());
}

} // namespace

TEST_F(MainWindowTest, TheWarpButtonWarpsTheCurrentLayerAsOneStep)
{
    for (bool ok : {true, false}) {
        usage.counts.clear();
        auto w = makeWindow();
        auto* picture = new PM::Picture(GSize(240, 160));
        PixMapARGB32* map = picture->background()->pixMap(false);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 240; ++x)
                map->row(y)[x] = 0xFF000000u | std::uint32_t(x) << 16 | std::uint32_t(y) << 8 | ((x / 10 + y / 10) % 2 ? 0xFF : 0);
        ASSERT_NE(w->AddPictureWindow(picture), nullptr);
        const std::vector<std::uint32_t> before = pixelsOf(*picture->background());
        ASSERT_TRUE(pmtest::showActive(*w));
        GcButton* warp = w->button(Bt::Warp);
        ASSERT_NE(warp, nullptr);
        ASSERT_TRUE(warp->isEnabled());
        bool sawLayer = false;
        ModalScript script({[&](TForm& f) {
            auto* form = dynamic_cast<TWarpForm*>(&f);
            ASSERT_NE(form, nullptr);
            sawLayer = form->Mesh().width() == 240 && form->Mesh().height() == 160;
            TWinControl& preview = *form->Preview();
            const int y = preview.Height() / 2;
            pmtest::mousePress(preview, TPoint(preview.Width() / 2 - 60, y));
            pmtest::mouseMove(preview, TPoint(preview.Width() / 2 + 60, y));
            pmtest::mouseRelease(preview, TPoint(preview.Width() / 2 + 60, y));
            clickButton(ok ? form->OkButton() : form->CancelButton());
        }});
        clickButton(warp);
        EXPECT_EQ(script.ran(), 1);
        EXPECT_TRUE(sawLayer);
        EXPECT_EQ(usage.counts["FxIconWarp"], 1);
        EXPECT_EQ(usage.counts["WarpModeApplied001"], 1);
        EXPECT_EQ(usage.counts["WarpApplied"], ok ? 1 : 0);
        EXPECT_EQ(pixelsOf(*picture->background()) != before, ok);
        if (!ok)
            continue;
        EXPECT_TRUE(picture->canUndo());
        w->UndoItemClick();
        EXPECT_TRUE(pixelsOf(*picture->background()) == before) << "one undo takes the warp back";
    }
}
