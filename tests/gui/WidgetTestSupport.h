// Shared set-up of the widget tests: the shipped skins and toolkit bitmaps, a parking window, an
// active form to place widgets on, and small callback counters.
#pragma once
#include "libs/GCL/GFunctor.h"
#include "libs/GUI/GcComponent.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinSrv.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Resources.h"
#include "tests/gui/SkinTestSupport.h"
#include "tests/support/WindowInput.h"

#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace widgettest {

// The built skins for a whole test suite, and a form per test.
class WidgetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setup = new skintest::SkinsInContext();
    }
    static void TearDownTestSuite()
    {
        delete setup;
        setup = nullptr;
    }

    WidgetTest() { form.SetBounds(0, 0, 400, 300); }

    // Puts the widget on the form at the bounds and shows the form active.
    void place(GcComponent& c, int left, int top, int w, int h)
    {
        c.setBounds(left, top, w, h);
        c.setParentWindow(&form);
        pmtest::showActive(form);
        // A button an earlier test left held would make every move a drag.
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (QGuiApplication::mouseButtons() & b)
                pmtest::mouseRelease(form, TPoint(399, 299), b);
    }
    static QImage grab(GcComponent& c) { return c.getHost()->Widget()->grab().toImage(); }
    static unsigned rgb(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

    TForm form;
    static inline skintest::SkinsInContext* setup = nullptr;
};

// Counts the calls of a one-argument callback and keeps the arguments.
template <class A>
struct Counter {
    std::vector<A> calls;
    void call(A a) { calls.push_back(a); }
    GFunctorBase1_void<A>* make() { return new GFunctor1_void<Counter, A>(this, &Counter::call); }
    int count() const { return int(calls.size()); }
};

} // namespace widgettest
