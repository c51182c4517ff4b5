// The text-entry dialog and the capture status dialog, driven through their windows.
#include "libs/GUI/GcButton.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/ui/skin/ModalDialogSupport.h"
#include "ui/skin/CaptureStatusDialog.h"
#include "ui/skin/EditDlg.h"

using namespace skinformtest;

namespace {

// Subtracts the non-client width and height from the dialog's outer size, leaving the client area
// the layout checks below measure against.
GSize clientOf(const SkinForm& d)
{
    return GSize(d.GetWidth() - d.GetNcWidth(false), d.GetHeight() - d.GetNcHeight(false));
}

} // namespace

TEST_F(SkinDialogs, EditDialogTypesIntoItsFieldAndAnswersOkOrCancel)
{
    TEditDlg d(nullptr, "Rename", "Name:");
    // The client area is a fixed 205 by 85.
    EXPECT_EQ(clientOf(d), GSize(205, 85));
    EXPECT_EQ(d.GetCaption(), GString("Rename"));
    EXPECT_EQ(d.GetLabel()->Caption(), "Name:");
    EXPECT_EQ(d.GetLabel()->Left(), 8);
    // The label must end at or above y 28 so that it cannot overlap the field below it.
    EXPECT_LE(d.GetLabel()->Top() + d.GetLabel()->Height(), 28) << "above the field";
    {
        TEditDlg longer(nullptr, "Album", "Name of the new album:");
        // The label is sized to its text, so a long label grows well past 100 pixels rather than
        // keeping a fixed width.
        EXPECT_GT(longer.GetLabel()->Width(), 100) << "a longer label is not cut at 57 pixels";
    }
    d.SetText("Holiday");
    EXPECT_EQ(d.GetText(), GString("Holiday"));

    // The label stands on the dialog's background: below its text's baseline, the panel colour.
    d.Show();
    const QImage shown = grab(d);
    d.Hide();
    const TWinControl* label = d.GetLabel();
    // The label's bottom-right pixel lies below its text's baseline. It is offset by the insets
    // because the grab covers the whole window, frame included.
    const QRgb beside = shown.pixel(d.GetInsets().left + label->Left() + label->Width() - 1,
                                    d.GetInsets().top + label->Top() + label->Height() - 1);
    const auto panel = guiContext().panelColor.toColorRef();
    // The panel colour is a 0x00BBGGRR value, so its low byte is red. Rebuilding the grabbed pixel
    // with qRgb drops its alpha, so only the colour is compared.
    EXPECT_EQ(qRgb(qRed(beside), qGreen(beside), qBlue(beside)), qRgb(panel & 0xFF, (panel >> 8) & 0xFF, (panel >> 16) & 0xFF));

    // The field has the focus from the start: keys typed into the window land in it.
    ModalDriver driver;
    driver.whenModal(d, [&] {
        // End moves the caret behind "Holiday", so the typed " 2026" is appended wherever the
        // caret started.
        pmtest::keyClick(d, Qt::Key_End);
        for (Qt::Key k : {Qt::Key_Space, Qt::Key_2, Qt::Key_0, Qt::Key_2, Qt::Key_6})
            pmtest::keyClick(d, k);
        // Clicking OK from inside the modal run ends it; without a click ShowModal would not
        // return.
        pmtest::mouseClick(*d.GetOkButton()->getHost(), TPoint(30, 12));
    });
    EXPECT_EQ(d.ShowModal(), mrOk);
    EXPECT_EQ(d.GetText(), GString("Holiday 2026"));

    struct Case {
        const char* what;
        std::function<void(TEditDlg&)> input;
        TModalResult expected;
    };
    // Both Enter keys answer OK, while Cancel, the close button and Escape all answer Cancel.
    const Case cases[] = {
        {"Cancel", [](TEditDlg& e) { pmtest::mouseClick(*e.GetCancelButton()->getHost(), TPoint(30, 12)); }, mrCancel},
        {"the close button", [](TEditDlg& e) { clickCloseButton(e); }, mrCancel},
        {"OK", [](TEditDlg& e) { pmtest::mouseClick(*e.GetOkButton()->getHost(), TPoint(30, 12)); }, mrOk},
        {"Enter in the field", [](TEditDlg& e) { pmtest::keyClick(e, Qt::Key_Return); }, mrOk},
        {"Enter on the keypad", [](TEditDlg& e) { pmtest::keyClick(e, Qt::Key_Enter, Qt::KeypadModifier); }, mrOk},
        {"Escape in the field", [](TEditDlg& e) { pmtest::keyClick(e, Qt::Key_Escape); }, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh dialog, so one case's ending cannot affect the next.
        TEditDlg e(nullptr, "Rename", "Name:");
        ModalDriver run;
        run.whenModal(e, [&] { c.input(e); });
        EXPECT_EQ(e.ShowModal(), c.expected);
    }
}

TEST_F(SkinDialogs, EditDialogTakesAtMost48Characters)
{
    TEditDlg d(nullptr, "Rename", "Name:");
    ModalDriver driver;
    driver.whenModal(d, [&] {
        // i % 26 runs a to z and then a to x, 50 unshifted keys that arrive as lowercase letters.
        for (int i = 0; i < 50; ++i)
            pmtest::keyClick(d, Qt::Key(Qt::Key_A + i % 26));
        pmtest::mouseClick(*d.GetOkButton()->getHost(), TPoint(30, 12));
    });
    EXPECT_EQ(d.ShowModal(), mrOk);
    // 26 + 22 = 48 characters are kept; the 49th and 50th keys, w and x, are refused.
    EXPECT_EQ(d.GetText(), GString("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuv"));
}

TEST_F(SkinDialogs, CaptureStatusButtonFillsTheClientAreaAndEndsTheMode)
{
    TForm main;
    main.SetBounds(50, 40, 600, 400);
    guiContext().mainWindow = &main;
    // Points near the top-left corner, near the bottom-right corner and at the middle each have to
    // hit the one button.
    for (TPoint at : {TPoint(1, 1), TPoint(320, 62), TPoint(160, 30)}) {
        SCOPED_TRACE(at.X);
        TCaptureStatusDialog d(&main);
        EXPECT_EQ(clientOf(d), GSize(322, 64));
        EXPECT_EQ(d.GetCaption(), guiContext().productTitle(true, true));
        // The button's bounds equal the whole 322 by 64 client area.
        EXPECT_EQ(d.GetEndButton()->getBoundsRect(), GRect(0, 0, 322, 64));
        EXPECT_EQ(d.GetEndButton()->getText(), GString("Screenshot-Modus beenden"));
        ModalDriver driver;
        driver.whenModal(d, [&] { pmtest::mouseClick(*d.GetEndButton()->getHost(), at); });
        EXPECT_EQ(d.ShowModal(), mrOk);
    }
}
