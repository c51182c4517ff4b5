// Shared set-up of the dialog tests: the string table, the built skins, a loader service in the
// toolkit context, and helpers that act from inside a modal dialog's loop.
#pragma once
#include "tests/support/BuildPaths.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinSrv.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Resources.h"
#include "tests/gui/SkinTestSupport.h"
#include "tests/support/WindowInput.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace dialogtest {

class DialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
        setup = new skintest::SkinsInContext();
    }
    static void TearDownTestSuite()
    {
        delete setup;
        setup = nullptr;
    }

    static LoaderSrv& loaderSrv() { return setup->loader.loader; }

    // Runs f once the nested loop of a modal window is running; f runs inside that loop and ends
    // it. When f did not (a failed check returned early), stillOpen closes the window and says
    // so, so that a failing test ends instead of waiting for a user.
    static void whenModal(std::function<void()> f, std::function<bool()> stillOpen = {})
    {
        QTimer::singleShot(0, qApp, [f = std::move(f), stillOpen = std::move(stillOpen)] {
            f();
            if (stillOpen) {
                EXPECT_FALSE(stillOpen()) << "the dialog stayed open";
            }
        });
    }

    // A click in the middle of a skinned button, through its top-level window.
    static void click(GcButton* button)
    {
        ASSERT_NE(button, nullptr);
        pmtest::mouseClick(*button->getHost(), TPoint(button->getWidth() / 2, button->getHeight() / 2));
    }
    // A click in the middle of a control, through its top-level window.
    static void click(TWinControl& control)
    {
        pmtest::mouseClick(control, TPoint(control.Width() / 2, control.Height() / 2));
    }
    // Types the text key by key into the window with the focus in the control's top-level window.
    static void type(TWinControl& control, const std::string& text)
    {
        for (char c : text) {
            const Qt::Key key = c >= '0' && c <= '9' ? Qt::Key(Qt::Key_0 + (c - '0'))
                                : c >= 'a' && c <= 'z' ? Qt::Key(Qt::Key_A + (c - 'a'))
                                                       : Qt::Key_Period;
            pmtest::keyClick(control, key);
        }
    }

    static inline skintest::SkinsInContext* setup = nullptr;
};

} // namespace dialogtest
