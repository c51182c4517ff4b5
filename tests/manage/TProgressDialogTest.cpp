// The progress window: no way to close it, its bar's fill by position, and an empty bar for work
// of no size.
#include "manage/print/TProgressDialog.h"

#include "platform/vcl/ComCtrls.h"
#include "tests/ui/skin/ModalDialogSupport.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace skinformtest;

namespace {

// The bar as shown, cut out of the grabbed window.
QImage barPixels(TProgressDialog& d)
{
    const TProgressBar* bar = d.ProgressBar();
    return grab(d).copy(d.GetInsets().left + bar->Left(), d.GetInsets().top + bar->Top(), bar->Width(),
                        bar->Height());
}

TEST_F(SkinDialogs, ProgressDialogHasNoCloseButtonAndItsSize)
{
    TProgressDialog d(nullptr);
    EXPECT_EQ(d.GetCloseButton(), nullptr);
    EXPECT_EQ(d.GetSkinClientWidth(), 322);
    EXPECT_EQ(d.GetSkinClientHeight(), 64);
    const TProgressBar* bar = d.ProgressBar();
    EXPECT_EQ(TRect(bar->Left(), bar->Top(), bar->Left() + bar->Width(), bar->Top() + bar->Height()),
              TRect(16, 19, 16 + 281, 19 + 22));
    EXPECT_EQ(d.Position(), 0);
}

TEST_F(SkinDialogs, ProgressDialogFillsItsBarByPosition)
{
    TProgressDialog d(nullptr);
    d.SetCaption("Print...");
    d.Show();
    d.SetMaximum(300);
    const QImage empty = barPixels(d);
    d.SetPosition(150);
    const QImage half = barPixels(d);
    d.StepBy(150);
    const QImage full = barPixels(d);
    d.StepBy(5);
    EXPECT_EQ(d.Position(), 305);
    const QImage beyond = barPixels(d);
    EXPECT_NE(empty, half);
    EXPECT_NE(half, full);
    EXPECT_EQ(beyond, full) << "past the end the bar stays full";

    // Nothing to do (a layout without pictures): an empty bar, not a busy one.
    d.SetMaximum(0);
    d.SetPosition(0);
    EXPECT_EQ(barPixels(d), empty);
    d.SetPosition(3);
    EXPECT_EQ(barPixels(d), empty);
    d.Hide();
}

} // namespace
