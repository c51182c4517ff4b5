// Tests of the screen, mouse and wait-cursor stand-ins with the GUI application on the offscreen
// platform, and without any.
#include "platform/win32/SystemFacts.h"

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"

#include <QCursor>
#include <QGuiApplication>

TEST(SystemFacts, ScreenMetricsAndWaitCursorWithAnApplication) {
    ASSERT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr) << "made at start-up";
    int w = -1, h = -1, aw = -1, ah = -1, x = -99999, y = -99999;
    ASSERT_TRUE(pmwin32::screenSize(w, h));
    ASSERT_TRUE(pmwin32::workAreaSize(aw, ah));
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_GT(aw, 0);
    EXPECT_LE(aw, w);
    EXPECT_LE(ah, h);
    ASSERT_TRUE(pmwin32::cursorPosition(x, y));
    EXPECT_NE(x, -99999);

    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(pmwin32::pushWaitCursor());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Nested scopes restore the cursor of the scope around them.
    ASSERT_TRUE(pmwin32::pushWaitCursor());
    pmwin32::popWaitCursor();
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    pmwin32::popWaitCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Run by the test below in a child process that makes no application object.
TEST(SystemFacts, DISABLED_WithoutAnApplication) {
    int w = 7, h = 7;
    EXPECT_FALSE(pmwin32::screenSize(w, h));
    EXPECT_FALSE(pmwin32::workAreaSize(w, h));
    EXPECT_FALSE(pmwin32::cursorPosition(w, h));
    EXPECT_EQ(w, 7);
    EXPECT_FALSE(pmwin32::pushWaitCursor());
    pmwin32::popWaitCursor();
}

TEST(SystemFacts, WithoutAnApplicationEverythingAnswersFalse) {
    const pmtest::ChildRun run =
        pmtest::runTestInChild("SystemFacts.DISABLED_WithoutAnApplication", {std::string(pmtest::kWithoutApplication) + "=1"});
    EXPECT_TRUE(run.passed()) << run.output;
}
