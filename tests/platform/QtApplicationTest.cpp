// The process's one Qt application and the C library's conventions for numbers.
#include "platform/win32/QtApplication.h"

#include <gtest/gtest.h>

#include <clocale>

#include "tests/support/TestSupport.h"

TEST(QtApplication, NumbersKeepTheCConventionsOnceTheApplicationExists) {
    // Qt hands the user's locale to the C library as it starts. Settings, templates and texts are
    // written and read with printf and strtod, so a user whose locale writes "0,5" would write
    // files that read back as 0 elsewhere (and read "0.5" as 0 himself): numbers must keep the C
    // conventions, while the character set stays the user's.
    const pmtest::ScopedEnv locale("LC_ALL", "C.UTF-8");
    ASSERT_TRUE(ensureQtApplication());
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
}

#include "platform/win32/QtPlatformChoice.h"

TEST(QtApplication, TheX11BackEndIsPreferredWheneverADisplayOffersIt) {
    struct Case {
        const char* qpa;
        const char* display;
        const char* expected;
    } cases[] = {
        {nullptr, ":0", "xcb"},        // an X server, or XWayland on a Wayland desktop
        {"", ":1", "xcb"},
        {"wayland", ":0", nullptr},    // the user's own choice stands
        {"offscreen", nullptr, nullptr},
        {nullptr, nullptr, nullptr},   // only Wayland, or no display: Qt's own choice
        {nullptr, "", nullptr},
    };
    for (const Case& c : cases) {
        const char* got = preferredQtPlatform(c.qpa, c.display);
        EXPECT_STREQ(got, c.expected) << (c.qpa ? c.qpa : "(unset)") << " / " << (c.display ? c.display : "(unset)");
    }
}

#include <QCoreApplication>
#include <QThread>

#include <thread>

TEST(QtApplication, ThePlatformFallsBackToOffscreenWhereNoDisplayCanBeReached) {
    struct Case {
        const char* qpa;
        const char* display;
        const char* wayland;
        const char* expected;
    } cases[] = {
        {"", "", "", "offscreen"},                    // a headless run or a tool
        {"", ":0", "", "xcb;offscreen"},              // X11, and offscreen should it not answer
        {"", ":0", "wayland-0", "xcb;offscreen"},     // XWayland beats native Wayland
        {"", "", "wayland-0", "wayland;offscreen"},   // only Wayland
        {"xcb", "", "", "xcb;offscreen"},             // the user's choice, with the fallback
        {"offscreen", ":0", "", "offscreen"},
    };
    for (const Case& c : cases) {
        const pmtest::ScopedEnv qpa("QT_QPA_PLATFORM", c.qpa), display("DISPLAY", c.display),
            wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_STREQ(qtPlatformChoice(), c.expected) << c.qpa << " / " << c.display << " / " << c.wayland;
    }
}

TEST(QtApplication, MadeOnceOnTheMainThreadAndNeverByAWorker) {
    ASSERT_TRUE(onMainThread());
    QCoreApplication* app = QCoreApplication::instance();
    ASSERT_NE(app, nullptr) << "made at start-up, before any test";
    EXPECT_TRUE(startQtApplication());
    EXPECT_EQ(QCoreApplication::instance(), app) << "made once";
    bool workerMain = true, workerStart = true, workerEnsure = true;
    std::thread worker([&] {
        workerMain = onMainThread();
        workerStart = startQtApplication();
        workerEnsure = ensureQtApplication();
    });
    worker.join();
    EXPECT_FALSE(workerMain);
    EXPECT_FALSE(workerStart);
    EXPECT_FALSE(workerEnsure);
    EXPECT_EQ(app->thread(), QThread::currentThread());
}
