// Program cursors by resource name, shown over the mouse window with their own picture and hot spot.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Resources.h"

#include "tests/support/WindowInput.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <sys/stat.h>

TEST(ProgramCursors, LoadedByNameAndShownWithTheirHotSpot)
{
    pmtest::ScratchDir dir;
    mkdir(dir.file("cursor").c_str(), 0700);
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixelColor(7, 9, Qt::black);
    picture.setText("HotSpotX", "7");
    picture.setText("HotSpotY", "9");
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.file("cursor/CUR_TESTPROGRAM.png")), "PNG"));
    const std::string before = pmwin32::setResourceFolder(dir.path());

    EXPECT_EQ(LoadCursor(nullptr, "CUR_NOSUCHCURSOR"), nullptr);
    HCURSOR cursor = LoadCursor(nullptr, "CUR_TESTPROGRAM");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(LoadCursor(nullptr, "cur_testprogram"), cursor) << "loaded once, names without regard to case";
    EXPECT_EQ(CursorId(cursor), 0u);

    TForm form;
    form.SetBounds(0, 0, 100, 100);
    TCustomControl c;
    c.SetBounds(0, 0, 50, 50);
    c.SetParent(&form);
    ASSERT_TRUE(pmtest::showActive(form));
    // A point no earlier test left the pointer on: Qt drops a move to where the pointer is.
    pmtest::mouseMove(c, TPoint{11, 13});
    SetCursor(cursor);
    const QCursor shown = c.Widget()->cursor();
    EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
    EXPECT_EQ(shown.hotSpot(), QPoint(7, 9));
    EXPECT_EQ(shown.pixmap().toImage().pixelColor(7, 9), QColor(Qt::black));
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    pmwin32::setResourceFolder(before);
}
