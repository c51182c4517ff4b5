// Check box widget on a real window: its start, callbacks from code and clicks, a bound setting
// both ways, and the setting after the box is gone.
#include "libs/GUI/GcCheckBox.h"

#include "libs/GCL/GObsBool.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/gui/WidgetTestSupport.h"

#include <memory>

using widgettest::Counter;

namespace {

class GcCheckBoxTest : public widgettest::WidgetTest {
protected:
    // The box's indicator, at its left, is where a click toggles it.
    void clickBox(GcCheckBox& c) { pmtest::mouseClick(*c.getBox(), TPoint(6, c.getHeight() / 2)); }
};

TEST_F(GcCheckBoxTest, NewBoxIsUncheckedInItsOwnColourAndCallsOnceForOneChange)
{
    GcCheckBox c(nullptr);
    EXPECT_FALSE(c.isChecked());
    EXPECT_FALSE(c.getBox()->Checked());
    EXPECT_EQ(c.getBox()->Color(), 0xE3D1CA);
    EXPECT_EQ(c.getBox()->Text(), "");
    Counter<GcCheckBox*> clicks;
    c.setOnClick(clicks.make());
    c.setChecked(true);
    c.setChecked(true);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(c.getBox()->Checked());
}

TEST_F(GcCheckBoxTest, TakesTheBackgroundAtItsFirstResize)
{
    GcCheckBox c(nullptr);
    c.setBackgroundColor(GColor(1, 2, 3, 255));
    EXPECT_EQ(c.getBox()->Color(), 0x030201);
    c.setSize(80, 20);
    EXPECT_EQ(c.getBox()->Width(), 80);
}

TEST_F(GcCheckBoxTest, BoundSettingAndBoxFollowEachOther)
{
    GObsBool setting;
    setting.set(true);
    Counter<GcCheckBox*> clicks;
    auto c = std::make_unique<GcCheckBox>(nullptr);
    c->setOnClick(clicks.make());
    c->bindValue(&setting);
    EXPECT_TRUE(c->isChecked());
    clicks.calls.clear();
    place(*c, 10, 10, 100, 20);
    clickBox(*c);
    EXPECT_FALSE(setting.get());
    EXPECT_FALSE(c->isChecked());
    EXPECT_EQ(clicks.count(), 1);

    setting.set(false);   // the value the box shows: nothing happens
    EXPECT_EQ(clicks.count(), 1);
    setting.set(true);    // changed elsewhere: the box follows and reports it
    EXPECT_TRUE(c->getBox()->Checked());
    EXPECT_EQ(clicks.count(), 2);

    // Gone: the setting calls nothing (ASan reports a call into the freed box otherwise).
    c.reset();
    setting.set(false);
    setting.set(true);
    EXPECT_EQ(clicks.count(), 2);
}

} // namespace
