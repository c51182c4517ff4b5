// The colour dialog and the colour button, driven through their windows: the user colours, the
// number fields, dragging swatches, what Cancel keeps, and the gamma-mapped preview.
#include "libs/GUI/GcButton.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/EditRoom.h"
#include "platform/vcl/ExtCtrls.h"
#include "tests/ui/controls/ControlGrab.h"
#include "tests/ui/skin/ModalDialogSupport.h"
#include "ui/GammaTables.h"
#include "ui/controls/CtColorChooser.h"
#include "ui/controls/HSBRGBPanel.h"
#include "ui/controls/MyColorDialog.h"

#include <QFontMetrics>
#include <QLineEdit>

using namespace skinformtest;

namespace {

class ColorDialogs : public SkinDialogs {
protected:
    void SetUp() override
    {
        SkinDialogs::SetUp();
        initColorSwatches();
        buildGammaTables(displayGammaTables(), false, 1, 1, 1);
    }
    void TearDown() override
    {
        buildGammaTables(displayGammaTables(), false, 1, 1, 1);
        SkinDialogs::TearDown();
    }
};

void click(GcButton* button)
{
    pmtest::mouseClick(*button->getHost(), TPoint(30, 12));
}

// Drags swatch from onto swatch to: a press, a move and the release over the other.
void dragSwatch(TMyColorDialog& d, int from, int to)
{
    TShape* source = d.Swatch(from);
    const TShape* target = d.Swatch(to);
    const TPoint over(target->Left() - source->Left() + 8, target->Top() - source->Top() + 8);
    pmtest::mousePress(*source, TPoint(8, 8));
    pmtest::mouseMove(*source, TPoint(9, 9));
    pmtest::mouseMove(*source, over);
    pmtest::mouseRelease(*source, over);
}

// Runs input once a colour dialog made by the code under test runs modally.
void whenColorDialogRuns(std::function<void(TMyColorDialog&)> input)
{
    QTimer::singleShot(0, [input = std::move(input)] {
        TMyColorDialog* d = TMyColorDialog::current();
        if (!d)
            return;
        input(*d);
        QTimer::singleShot(0, [d] {
            if (TMyColorDialog::current() == d && d->Modal())
                d->SetModalResult(mrAbort);
        });
    });
}

} // namespace

TEST_F(ColorDialogs, UserColoursAreHueRowsOfDarkAndPaleShades)
{
    struct Case {
        int swatch;
        std::uint32_t vcl;
    } cases[] = {{0, 0}, {8, 0}, {4, 0x0000FF}, {7, 0xBFBFFF}, {12, 0x00FFFF}, {2, 0x000080}, {20, 0x00FF00}};
    for (const Case& c : cases)
        EXPECT_EQ(userColor(c.swatch), c.vcl) << c.swatch;
    TMyColorDialog d(nullptr);
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(std::uint32_t(d.Swatch(i)->Tag), userColor(i));
}

TEST_F(ColorDialogs, FieldsPagesAndPreviewFollowTheColour)
{
    TMyColorDialog d(nullptr);
    EXPECT_EQ(d.Color, 0xAA33FFu);
    d.Show();
    const int start[6] = {255, 51, 170, 325, 80, 100};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(d.Field(i)->Position(), start[i]) << i;
    EXPECT_NE(d.HTMLLabel()->Caption().find("#FF33AA"), std::string::npos) << d.HTMLLabel()->Caption();
    EXPECT_EQ(pmtest::colourAt(pmtest::grabControl(d.Color1()), 40, 16), 0xAA33FFu);
    pmtest::showActive(d);

    // saturation typed: 37 stays 37 through the HSB round trip
    pmtest::typeAndLeave(*d.Field(4), "37");
    EXPECT_EQ(d.Field(4)->Position(), 37);
    float h, s, b;
    d.GetHSB(h, s, b);
    EXPECT_FLOAT_EQ(s, 0.375f);
    // red typed: the colour's red byte, its HSB computed again
    pmtest::typeAndLeave(*d.Field(0), "0");
    EXPECT_EQ(d.Color & 0xFF, 0u);
    d.GetHSB(h, s, b);
    EXPECT_GT(h, 180);
    // saturation 0 is a grey, brightness 0 black whatever else
    pmtest::typeAndLeave(*d.Field(4), "0");
    EXPECT_EQ(d.Color & 0xFF, (d.Color >> 8) & 0xFF);
    EXPECT_EQ(d.Color & 0xFF, (d.Color >> 16) & 0xFF);
    pmtest::typeAndLeave(*d.Field(5), "0");
    EXPECT_EQ(d.Color, 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d.Field(i)->Position(), 0);

    // a swatch pressed becomes the colour; dragged onto another, copies itself there
    dragSwatch(d, 4, 9);
    EXPECT_EQ(d.Color, 0x0000FFu);
    EXPECT_EQ(std::uint32_t(d.Swatch(9)->Tag), 0x0000FFu);
    EXPECT_EQ(std::uint32_t(d.Swatch(4)->Tag), 0x0000FFu);
    EXPECT_EQ(d.Field(3)->Position(), 0);
    EXPECT_EQ(pmtest::colourAt(pmtest::grabControl(d.Swatch(9)), 8, 8), 0x0000FFu);
    // the current colour dragged onto a swatch stores it there
    pmtest::typeAndLeave(*d.Field(1), "200");
    const std::uint32_t chosen = d.Color;
    TShape* preview = d.Color1();
    const TShape* target = d.Swatch(47);
    TPoint over(0, 0);
    {
        const QPoint a = preview->Widget()->mapTo(d.Widget(), QPoint(0, 0));
        const QPoint t = target->Widget()->mapTo(d.Widget(), QPoint(8, 8));
        over = TPoint(t.x() - a.x(), t.y() - a.y());
    }
    pmtest::mousePress(*preview, TPoint(10, 10));
    pmtest::mouseMove(*preview, over);
    pmtest::mouseRelease(*preview, over);
    EXPECT_EQ(std::uint32_t(d.Swatch(47)->Tag), chosen);

    // the slider page's change reaches the fields
    d.ColorPageControl()->SetActivePageIndex(0);
    d.SliderPanel()->OnChange(nullptr);
    EXPECT_EQ(d.Field(1)->Position(), int((d.Color >> 8) & 0xFF));
}

TEST_F(ColorDialogs, CancelKeepsSwatchesAndThePageAndOkAnswersTheColour)
{
    {
        TMyColorDialog d(nullptr);
        ModalDriver driver;
        driver.whenModal(d, [&] {
            d.ColorPageControl()->SetActivePageIndex(2);
            dragSwatch(d, 12, 40);
            click(d.CancelButton());
        });
        EXPECT_EQ(d.ShowModal(), mrCancel);
    }
    TMyColorDialog next(nullptr);
    EXPECT_EQ(next.ColorPageControl()->ActivePageIndex(), 2);
    EXPECT_EQ(std::uint32_t(next.Swatch(40)->Tag), 0x00FFFFu);
    EXPECT_EQ(userColor(40), 0x00FFFFu);
    next.Color = 0x123456;
    ModalDriver driver;
    driver.whenModal(next, [&] { click(next.OkButton()); });
    EXPECT_EQ(next.ShowModal(), mrOk);
    EXPECT_EQ(next.Color, 0x123456u);
    EXPECT_EQ(next.Field(0)->Position(), 0x56);
}

TEST_F(ColorDialogs, ThePreviewGoesThroughTheDisplayGamma)
{
    buildGammaTables(displayGammaTables(), true, 2.2, 2.2, 2.2);
    TMyColorDialog d(nullptr);
    d.Color = 0x7F7F7F;
    d.Show();
    EXPECT_EQ(pmtest::colourAt(pmtest::grabControl(d.Color1()), 40, 16), 0xB9B9B9u) << "127 shows as 185";
    EXPECT_NE(d.HTMLLabel()->Caption().find("#7F7F7F"), std::string::npos) << "the code is the colour itself";
}

TEST_F(ColorDialogs, TheColourButtonOpensTheDialogAndTellsItsListenerEitherWay)
{
    TForm host;
    host.SetBounds(0, 0, 100, 60);
    CtColorChooser button(nullptr, guiContext().skinSrv->toolsToolBarButtonsSkin);
    button.setParentWindow(&host);
    button.setColor(0x102030);
    std::vector<std::uint32_t> heard;
    struct Listener {
        std::vector<std::uint32_t>* heard;
        void changed(CtColorChooser* c) { heard->push_back(c->getColor()); }
    } listener{&heard};
    button.setListener(new GFunctor1_void<Listener, CtColorChooser*>(&listener, &Listener::changed));

    std::uint32_t opened = 0;
    whenColorDialogRuns([&](TMyColorDialog& d) {
        opened = d.Color;
        click(d.CancelButton());
    });
    button.onClick();
    EXPECT_EQ(opened, 0x302010u) << "the dialog takes red and blue the VCL way round";
    EXPECT_EQ(heard, std::vector<std::uint32_t>{0x102030});

    whenColorDialogRuns([&](TMyColorDialog& d) {
        dragSwatch(d, 4, 5);
        click(d.OkButton());
    });
    button.onClick();
    EXPECT_EQ(button.getColor(), 0xFF0000u) << "pure red, 0x00RRGGBB";
    EXPECT_EQ(heard.back(), 0xFF0000u);
}

TEST(ColorDialogHelpers, RectanglesAndRedBlue)
{
    int to[4] = {};
    const int from[4] = {1, -2, 300, 4};
    copyRect(to, from);
    EXPECT_EQ(std::vector<int>(to, to + 4), std::vector<int>(from, from + 4));
    EXPECT_EQ(swapRedBlue(0xFF123456u), 0x00563412u);
}
// Each number field shows its largest number whole at the dialog's font: the text fits the
// field's text room, and the field does not scroll it when the caret goes to its end.
TEST_F(ColorDialogs, EachNumberFieldShowsItsLargestNumberWhole)
{
    TMyColorDialog d(nullptr);
    pmtest::showActive(d);
    const char* names[6] = {"red", "green", "blue", "hue", "saturation", "brightness"};
    for (int i = 0; i < 6; ++i) {
        TIntEdit& field = *d.Field(i);
        const std::string widest = EditWidestNumber(field, field.Max());
        EXPECT_EQ(widest.size(), std::to_string(field.Max()).size()) << names[i];
        EXPECT_LE(EditTextWidth(field, widest) + 1, EditTextRoom(field)) << names[i] << " " << widest;
        // Independently of the measures above: the line edit scrolls a text it cannot show whole
        // (worked out as it paints), so the caret moves less than the text is wide.
        QLineEdit& line = *field.LineEdit();
        const auto caretAt = [&line](int position) {
            line.setCursorPosition(position);
            (void)line.grab();
            return line.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        };
        line.setText(QString::fromStdString(widest));
        const int start = caretAt(0);
        const int end = caretAt(int(widest.size()));
        EXPECT_NEAR(end - start, QFontMetrics(line.font()).horizontalAdvance(line.text()), 1) << names[i] << " scrolled";
        EXPECT_EQ(caretAt(0), start) << names[i];
    }
    // The fields keep their order and clear of each other, their unit signs and the colour boxes.
    for (int i = 0; i + 1 < 6; ++i)
        EXPECT_LT(d.Field(i)->Left() + d.Field(i)->Width(), d.Field(i + 1)->Left()) << names[i];
    d.Hide();
}
