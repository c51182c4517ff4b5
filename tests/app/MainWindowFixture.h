// The main-window tests: the built skins and string table, a session stack and the tool modes, and
// a scratch folder holding the window's "Install.cfg" and settings file.
#pragma once
#include "tests/support/BuildPaths.h"
#include "app/mainform/MainForm.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/tools/ToolModeSrv.h"
#include "libs/GCL/GIniFile.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GUsageLog.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinSrv.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Resources.h"
#include "tests/gui/SkinTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowInput.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace mainwintest {

// Counts usage events by name.
struct UsageRecorder : GUsageLog {
    void count(const GString& name) override { ++counts[name.c_str()]; }
    std::map<std::string, int> counts;
};

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(loadStringTable(pmtest::binPath("/strings.txt").c_str()));
        setup = new skintest::SkinsInContext();
    }
    static void TearDownTestSuite()
    {
        delete setup;
        setup = nullptr;
    }

    // The services as start-up would hand them over, over this test's files.
    MainServices services()
    {
        MainServices s;
        s.sessions = &sessions;
        s.toolModes = &toolModes;
        s.loader = &setup->loader.loader;
        s.usage = &usage;
        const std::string install = dir.file("Install.cfg");
        const std::string user = dir.file("PictoMender.ini");
        s.openInstallConfig = [install]() -> GIniFile* { return new GIniFile(install.c_str()); };
        s.openUserIni = [user]() -> GIniFile* { return new GIniFile(user.c_str()); };
        s.startCount = [this] { return startCount; };
        return s;
    }
    void SetUp() override { guiContext().userIniPath = GFileName(dir.file("PictoMender.ini").c_str()); }
    void TearDown() override { guiContext().userIniPath = GFileName(); }

    // A main window over this test's files, its default session started.
    std::unique_ptr<TMainForm> makeWindow(bool start = true)
    {
        auto w = std::make_unique<TMainForm>(nullptr, services());
        if (start) {
            EXPECT_TRUE(w->StartDefaultSession());
        }
        return w;
    }
    void writeInstall(const std::string& text) { dir.write("Install.cfg", text); }
    void writeSettings(const std::string& text) { dir.write("PictoMender.ini", text); }
    GIniFile settings() const { return GIniFile(dir.file("PictoMender.ini").c_str()); }

    pmtest::ScratchDir dir;
    PM::SessionSrv sessions;
    ToolModeSrv toolModes;
    UsageRecorder usage;
    int startCount = 1;

    static inline skintest::SkinsInContext* setup = nullptr;
};

} // namespace mainwintest
