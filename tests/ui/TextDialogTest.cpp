// The text effects dialog driven through its window over a real text object: enabling, typed
// directions, the edge shapes, the colour button and the number fields with their arrows.
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcGradientPicker.h"
#include "libs/GUI/NumberEdit.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/text/TextObject.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "tests/ui/skin/ModalDialogSupport.h"
#include "ui/GammaTables.h"
#include "ui/TextDialog.h"
#include "ui/controls/DirectionControl.h"
#include "ui/controls/MyColorDialog.h"

#include <QImage>

using namespace skinformtest;

namespace {

// The text tool's part: the settings block, applied to a real text object.
struct TextOwner : TextEffectsOwner {
    // The text object starts from default settings, and its resulting settings are then copied
    // into the block, so the dialog opens showing exactly what the text object holds.
    TextOwner() : text(TextEffectSettings(), "Shade", "Liberation Sans", 40, GPoint(10, 10), nullptr)
    {
        settings = text.settings();
    }
    TextEffectSettings& effectSettings() override { return settings; }
    // Counting the calls lets the tests tell when the dialog applies the block, and passing the
    // block to the text object is what makes the pixel checks change.
    void applyEffectSettings() override
    {
        ++applied;
        text.setSettings(settings);
    }
    TextObject text;
    TextEffectSettings settings;
    int applied = 0;
};

// Counts the pixels whose top byte, the alpha of an ARGB32 word, is not zero; for example
// 0x00FFFFFF counts as empty and 0x01000000 as covered. This is how the tests measure how much of
// the layer the text and its shadow cover.
int coveredPixels(const PM::Layer& layer)
{
    const PixMapARGB32* map = layer.pixMap();
    int n = 0;
    for (int y = 0; y < map->height(); ++y)
        for (int x = 0; x < map->width(); ++x)
            n += (map->row(y)[x] >> 24) != 0;
    return n;
}

// Returns false when either bitmap or either image is missing, so two empty glyphs never count as
// alike. Both images are converted to RGB32 first, so a difference in format or alpha alone does
// not count.
bool sameImage(TBitmap* a, TBitmap* b)
{
    return a && b && a->Image() && b->Image() &&
           a->Image()->convertToFormat(QImage::Format_RGB32) == b->Image()->convertToFormat(QImage::Format_RGB32);
}

class TextDialogs : public SkinDialogs {
protected:
    void SetUp() override
    {
        SkinDialogs::SetUp();
        buildGammaTables(displayGammaTables(), false, 1, 1, 1);
    }
    // Both hooks are cleared before the base teardown, so a hook that captured a test's locals,
    // like the popup hook capturing shownAt, is not left set after that test ends.
    void TearDown() override
    {
        setColorPickerHook(nullptr);
        pmvcl::setPopupMenuHook(nullptr);
        SkinDialogs::TearDown();
    }
};

} // namespace

TEST_F(TextDialogs, ShadowControlsFollowTheBoxAndTheTextGainsAShadow)
{
    TextOwner owner;
    owner.settings.shadowOn = 0;
    owner.settings.bevelOn = 1;
    owner.settings.shadowDistance = 10;
    owner.settings.shadowDirection = 135;
    owner.settings.shadowTransparency = 25;
    // With no blur and the shadow off, applying these settings straight to the text gives a
    // shadowless baseline for the pixel count below.
    owner.settings.shadowBlur = 0;
    owner.text.setSettings(owner.settings);
    const int plain = coveredPixels(owner.text);

    TTextDialog d(nullptr, &owner);
    EXPECT_EQ(d.GetCaption(), GString("Text tool"));
    ASSERT_TRUE(pmtest::showActive(d));
    EXPECT_EQ(owner.applied, 0) << "loading the controls applies nothing";
    EXPECT_EQ(d.DistanceEdit()->Position(), 10);
    // The dial holds hundredths of a degree, so 135 degrees reads as 13500.
    EXPECT_EQ(d.ShadowDial()->Direction(), 13500);
    // Requiring at least twelve controls keeps the loops below from passing over an empty group.
    ASSERT_GE(d.GroupControls(0).size(), 12u);
    for (TWinControl* c : d.GroupControls(0))
        EXPECT_FALSE(c->Enabled());
    for (TWinControl* c : d.GroupControls(1))
        EXPECT_TRUE(c->Enabled());

    pmtest::mouseClick(*d.ShadowBox(), TPoint(6, 8));
    EXPECT_EQ(owner.settings.shadowOn, 1);
    for (TWinControl* c : d.GroupControls(0))
        EXPECT_TRUE(c->Enabled());
    EXPECT_GE(owner.applied, 1);
    // Once the shadow is ticked, the applied settings draw the shadow 10 pixels from the letters,
    // so more pixels have a nonzero alpha than in the baseline.
    EXPECT_GT(coveredPixels(owner.text), plain) << "the shadow adds pixels beside the letters";

    // Unticking the bevel disables its controls.
    pmtest::mouseClick(*d.BevelBox(), TPoint(6, 8));
    EXPECT_EQ(owner.settings.bevelOn, 0);
    for (TWinControl* c : d.GroupControls(1))
        EXPECT_FALSE(c->Enabled());
    EXPECT_TRUE(d.ShadowBox()->Enabled()) << "the boxes themselves stay";
    EXPECT_TRUE(d.BevelBox()->Enabled());
}

TEST_F(TextDialogs, TypedDirectionsAreKeptInRangeAndTurnTheDial)
{
    TextOwner owner;
    owner.settings.shadowOn = 1;
    owner.settings.bevelOn = 1;
    TTextDialog d(nullptr, &owner);
    ASSERT_TRUE(pmtest::showActive(d));
    struct Case {
        const char* what;
        TIntEdit* edit;
        TDirectionControl* dial;
        // A pointer to a member lets each case name the settings field it should find changed.
        int32_t TextEffectSettings::*field;
        const char* typed;
        int expected;
    };
    // A typed 400 is clamped to 359 rather than wrapped round to 40, and the dial then shows
    // 35900.
    const Case cases[] = {
        {"shadow", d.ShadowDirEdit(), d.ShadowDial(), &TextEffectSettings::shadowDirection, "400", 359},
        {"light", d.LightDirEdit(), d.LightDial(), &TextEffectSettings::lightDirection, "400", 359},
        {"light in range", d.LightDirEdit(), d.LightDial(), &TextEffectSettings::lightDirection, "90", 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count is taken before each case, so every case has to apply the block at least once
        // more.
        const int applied = owner.applied;
        pmtest::typeAndLeave(*c.edit, c.typed);
        EXPECT_EQ(c.edit->Position(), c.expected);
        EXPECT_EQ(c.dial->Direction(), c.expected * 100);
        EXPECT_EQ(owner.settings.*c.field, c.expected);
        EXPECT_GT(owner.applied, applied);
    }
}

TEST_F(TextDialogs, EdgeShapesShowTheirImagesAndStoreTheirIndex)
{
    TextOwner owner;
    owner.settings.bevelOn = 1;
    owner.settings.edgeForm = 0;
    TTextDialog d(nullptr, &owner);
    ASSERT_TRUE(pmtest::showActive(d));

    // Seven 32 x 32 images, drawn from the seven profiles: no two alike.
    TImageList* images = d.EdgeShapes();
    ASSERT_EQ(images->Count(), 7);
    EXPECT_EQ(images->Width(), 32);
    for (int i = 0; i < 7; ++i)
        for (int j = i + 1; j < 7; ++j)
            EXPECT_FALSE(sameImage(images->Image(i), images->Image(j))) << i << " " << j;
    TMenuItem* items = d.EdgeShapeMenu()->Items();
    ASSERT_EQ(items->Count(), 7);
    // Captions count from 1 while image indexes count from 0, so item 3 reads "4" and shows image
    // 3.
    EXPECT_EQ(items->Items(3)->Caption, "4");
    EXPECT_EQ(items->Items(3)->ImageIndex, 3);
    // The button's glyph starts as image 0 because edgeForm was set to 0.
    EXPECT_TRUE(sameImage(d.BevelButton()->Glyph(), images->Image(0)));

    TPoint shownAt(-1, -1);
    // The hook stands in for the popup menu. It records where the menu would appear and returns
    // item 3, as if the user had picked that item.
    pmvcl::setPopupMenuHook([&](TMenuItem& menu, TPoint at) {
        shownAt = at;
        return menu.Items(3);
    });
    pmtest::mouseClick(*d.BevelButton(), TPoint(20, 20));
    EXPECT_EQ(shownAt, d.BevelButton()->ClientToScreen(TPoint(0, 0))) << "at the button's top-left corner";
    EXPECT_EQ(owner.settings.edgeForm, 3);
    EXPECT_EQ(owner.text.settings().edgeForm, 3) << "applied to the text object";
    EXPECT_TRUE(sameImage(d.BevelButton()->Glyph(), images->Image(3)));
}

TEST_F(TextDialogs, ColourButtonStoresTheChosenColourAndAlwaysReapplies)
{
    struct Case {
        const char* what;
        ColorPickerHook hook;
        uint32_t expected; // 0x00RRGGBB in the block
    };
    const Case cases[] = {
        {"no colour dialog", nullptr, 0x00102030},
        {"the colour dialog cancelled",
         [](uint32_t& ref) {
             // The zero timer fires once the colour dialog's modal loop is running, and it cancels
             // that dialog, so pickColorRef returns without a new colour.
             QTimer::singleShot(0, [] {
                 if (TMyColorDialog* dialog = TMyColorDialog::current())
                     dialog->SetModalResult(mrCancel);
             });
             return pickColorRef(ref);
         },
         0x00102030},
        {"a colour chosen",
         [](uint32_t& ref) {
             // The block holds 0x00RRGGBB, while the picker receives the bytes swapped, so
             // 0x00102030 arrives as 0x00302010.
             EXPECT_EQ(ref, 0x00302010u) << "the dialog starts from the block's colour, red in the low byte";
             // Red in the low byte comes back into the block as 0x00FF0000.
             ref = 0x000000FF; // red
             return true;
         },
         0x00FF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextOwner owner;
        owner.settings.shadowOn = 1;
        owner.settings.shadowColour = 0x00102030;
        TTextDialog d(nullptr, &owner);
        ASSERT_TRUE(pmtest::showActive(d));
        setColorPickerHook(c.hook);
        pmtest::mouseClick(*d.ColorButton(), TPoint(5, 5));
        EXPECT_EQ(owner.settings.shadowColour, c.expected);
        // Exactly one apply happens whether the colour dialog was absent, cancelled or used.
        EXPECT_EQ(owner.applied, 1);
        const QImage swatch = d.ColorButton()->Glyph()->Image()->convertToFormat(QImage::Format_RGB32);
        // Alpha is masked off so that only the swatch's RGB is compared with the block's colour.
        EXPECT_EQ(swatch.pixel(10, 8) & 0xFFFFFFu, c.expected);
        setColorPickerHook(nullptr);
    }
}

TEST_F(TextDialogs, ArrowsAndBarsStoreTheirValues)
{
    TextOwner owner;
    owner.settings.shadowOn = 1;
    owner.settings.bevelOn = 1;
    owner.settings.shadowDistance = 100;
    owner.settings.depth = 60;
    TTextDialog d(nullptr, &owner);
    ASSERT_TRUE(pmtest::showActive(d));

    // The arrows step the number without wrapping at the ends.
    pmtest::mouseClick(*d.DistanceUpDown(), TPoint(8, 3));
    EXPECT_EQ(owner.settings.shadowDistance, 100);
    // The click lands in the lower half, the down arrow, so the distance steps from 100 to 99.
    pmtest::mouseClick(*d.DistanceUpDown(), TPoint(8, 17));
    EXPECT_EQ(d.DistanceEdit()->Position(), 99);
    EXPECT_EQ(owner.settings.shadowDistance, 99);
    // A typed 150 is stored as 99, the field's top value.
    pmtest::typeAndLeave(*d.TransparencyEdit(), "150");
    EXPECT_EQ(owner.settings.shadowTransparency, 99);
    EXPECT_EQ(owner.text.settings().shadowTransparency, 99);

    // A typed value moves the bar, whose change stores it; a moved bar shows in its edit.
    pmtest::typeAndLeave(*d.BarEdit(2), "75");
    EXPECT_EQ(d.Bar(2)->Position(), 75);
    EXPECT_EQ(owner.settings.depth, 75);
    // The bar must have focus for the End key to reach it. End moves the bar to 1000, and that
    // change shows in the bar's edit and is stored in the block.
    d.Bar(3)->SetFocus();
    pmtest::keyClick(*d.Bar(3), Qt::Key_End);
    EXPECT_EQ(d.BarEdit(3)->Position(), 1000);
    EXPECT_EQ(owner.settings.shine, 1000);
    // None of the five bars may carry the selection-range style bit.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.Bar(i)->WindowStyle() & TTrackBar::kSelRangeStyle, 0u) << i;

    // OK closes the window.
    pmtest::mouseClick(*d.OkButton()->getHost(), TPoint(30, 12));
    EXPECT_FALSE(d.Visible());
}
